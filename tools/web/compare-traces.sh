#!/usr/bin/env bash
# The game is the same game on every target: the headless program built to
# WebAssembly and run under node on the real file system gives, for the same
# script, --arc4random and --date, the same trace as the native program,
# byte for byte. Runs every script in tests/web/traces/ with a few random
# sources and dates, and the question bank dump, on both; prints one line per
# comparison and "N passed, N failed" at the end; exit status 1 on any
# difference (the first differing lines are shown).
#
# usage: tools/web/compare-traces.sh [NATIVE_PROGRAM [NODE_PROGRAM_JS]]
#   defaults: build/web-native/hosts/quizzaro (a Release build made here when
#   missing) and build/web-build/hosts/quizzaro.js (tools/web/build.sh when missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="${1:-}"
wasm="${2:-}"
if [ -z "$native" ]; then
  native="$root/build/web-native/hosts/quizzaro"
  if [ ! -x "$native" ]; then
    bash "$root/tools/deps.sh"
    cmake -S "$root" -B "$root/build/web-native" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUIZZARO_TESTS=OFF -DQUIZZARO_BENCH=OFF -DQUIZZARO_JNI=OFF >/dev/null
    cmake --build "$root/build/web-native" -j "$(nproc)" --target quizzaro_app >/dev/null
  fi
fi
if [ -z "$wasm" ]; then
  wasm="$root/build/web-build/hosts/quizzaro.js"
  [ -f "$wasm" ] || bash "$root/tools/web/build.sh" >/dev/null
fi
node=(node --no-experimental-fetch "$wasm")
# Named, not found: under node the program's own path is node's, and a copy
# outside its build tree never falls back to the source tree's assets.
assets=(--assets "$root/assets")

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
compare() {  # name args...
  local name="$1"; shift
  local a="$tmp/native.out" b="$tmp/node.out" sa=0 sb=0
  "$native" "$@" >"$a" 2>"$tmp/native.err" || sa=$?
  "${node[@]}" "$@" >"$b" 2>"$tmp/node.err" || sb=$?
  if [ "$sa" = "$sb" ] && cmp -s "$a" "$b" && cmp -s "$tmp/native.err" "$tmp/node.err"; then
    passed=$((passed + 1))
    printf 'same     %s (%d lines, exit %d)\n' "$name" "$(wc -l <"$a")" "$sa"
  else
    failed=$((failed + 1))
    printf 'DIFFERS  %s (exit %d native, %d node)\n' "$name" "$sa" "$sb"
    diff "$a" "$b" | head -8 || true
    diff "$tmp/native.err" "$tmp/node.err" | head -4 || true
  fi
}

compare "question bank" --dump-questions
settings=("1:2026-12-23" "5,17,99,123456789:2026-01-31" "4294967295,0,77:2024-02-29")
for script in "$root"/tests/web/traces/*.txt; do
  for s in "${settings[@]}"; do
    compare "$(basename "$script") --arc4random ${s%%:*} --date ${s#*:}" \
      --headless --quiet "${assets[@]}" --script "$script" --until 400 --arc4random "${s%%:*}" --date "${s#*:}"
  done
done
# Settings read from and written to a file on the real file system.
printf '{\n  "DayChange": 22,\n  "VideoAdshow_0": true\n}\n' >"$tmp/settings.json"
cp "$tmp/settings.json" "$tmp/settings-node.json"
"$native" --headless --quiet "${assets[@]}" --script "$root/tests/web/traces/mixed_play.txt" --until 120 --arc4random 3 \
  --date 2026-12-23 --settings "$tmp/settings.json" >"$tmp/s-native.out" 2>&1 || true
"${node[@]}" --headless --quiet "${assets[@]}" --script "$root/tests/web/traces/mixed_play.txt" --until 120 --arc4random 3 \
  --date 2026-12-23 --settings "$tmp/settings-node.json" >"$tmp/s-node.out" 2>&1 || true
if cmp -s "$tmp/s-native.out" "$tmp/s-node.out" && cmp -s "$tmp/settings.json" "$tmp/settings-node.json"; then
  passed=$((passed + 1))
  echo "same     a game with a settings file: trace and the file written"
else
  failed=$((failed + 1))
  echo "DIFFERS  a game with a settings file"
  diff "$tmp/s-native.out" "$tmp/s-node.out" | head -8 || true
fi
# A bad script is refused the same way.
printf '1 tap 10\n' >"$tmp/bad.txt"
compare "a bad script" --headless --script "$tmp/bad.txt"

# Settings files that are no plain files, or whose names are too long.
bash "$root/tests/web/settings-files.sh" "$native" "$wasm" || failed=$((failed + 1))

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
