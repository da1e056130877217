#!/usr/bin/env bash
# Settings files that are no plain files, or whose names are too long, are
# handled the same by the headless program under node as natively: a FIFO
# at the path neither hangs it nor is opened, a name too long to save beside
# is refused with the same message, and the folder is left with the same
# files. Each case runs at the same path for both, one after the other.
#
# usage: tests/web/settings-files.sh NATIVE_PROGRAM NODE_PROGRAM_JS
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="$1"
node=(node --no-experimental-fetch "$2")
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

long() { printf "%${1}s" '' | tr ' ' "$2"; }

setup() {  # CASE: a fresh folder with that case's obstacle; prints the settings path
  rm -rf "$tmp/case"
  mkdir "$tmp/case"
  case "$1" in
    fifo) mkfifo "$tmp/case/settings.json"; echo "$tmp/case/settings.json" ;;
    name-238) echo "$tmp/case/$(long 233 s).json" ;;
    name-255) echo "$tmp/case/$(long 250 s).json" ;;
    folder-256) echo "$tmp/case/$(long 256 d)/settings.json" ;;
  esac
}

run() {  # OUT PROGRAM...: runs launch with the case's settings file, records what it left
  local out="$1"; shift
  local file status=0
  file="$(setup "$name")"
  timeout 30 "$@" --headless --quiet --assets "$root/assets" --until 2 --arc4random 1 --date 2026-12-23 \
    --settings "$file" >"$out.trace" 2>"$out.err" || status=$?
  echo "exit $status" >"$out.left"
  (cd "$tmp/case" && find . -printf '%y %s %p\n' | sort) >>"$out.left"
}

for name in fifo name-238 name-255 folder-256; do
  run "$tmp/native" "$native"
  run "$tmp/node" "${node[@]}"
  # Alike is not enough: neither may hang (the timeout's 124) or fail.
  if [ "$(head -n 1 "$tmp/native.left")" = "exit 0" ] &&
    cmp -s "$tmp/native.trace" "$tmp/node.trace" && cmp -s "$tmp/native.err" "$tmp/node.err" &&
    cmp -s "$tmp/native.left" "$tmp/node.left"; then
    passed=$((passed + 1))
    echo "same     a settings file: $name ($(head -n 1 "$tmp/native.left"), $(wc -l <"$tmp/native.err") message(s))"
  else
    failed=$((failed + 1))
    echo "DIFFERS  a settings file: $name ($(head -n 1 "$tmp/native.left") natively, $(head -n 1 "$tmp/node.left") under node)"
    diff "$tmp/native.left" "$tmp/node.left" | head -6
    diff "$tmp/native.err" "$tmp/node.err" | head -4
    diff "$tmp/native.trace" "$tmp/node.trace" | head -4
  fi
done
echo "settings files: $passed passed, $failed failed"
[ "$failed" = 0 ]
