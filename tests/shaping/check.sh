#!/usr/bin/env bash
# The engine shapes Hindi as HarfBuzz's own tool does: runs each line of
# lines.txt through the engine's shaping check program (natively, or under
# node when given `node PROGRAM.js`), then compares the glyph ids of every run
# with `hb-shape --font-file=assets/hindifont.ttf --script=deva|Zzzz
# --no-positions --no-clusters --no-glyph-names RUN` (libharfbuzz-bin).
# Prints a line per difference and "N passed, N failed"; exit status 1 on any.
#
# usage: tests/shaping/check.sh PROGRAM [ARGS...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
font="$root/assets/hindifont.ttf"
command -v hb-shape >/dev/null || { echo "hb-shape is missing: apt-get install libharfbuzz-bin" >&2; exit 2; }
[ "$#" -ge 1 ] || { echo "usage: $0 PROGRAM [ARGS...]" >&2; exit 2; }

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
"$@" "$root/assets" hindifont.ttf "$here/lines.txt" >"$out" || status=$?
if [ "$status" -gt 1 ]; then
  cat "$out"
  echo "0 passed, 1 failed"
  exit 1
fi
grep '^FAIL' "$out" || true
read -r _ passed failed < <(grep '^checks' "$out")
runs=0
while IFS=$'\t' read -r kind script text ids; do
  [ "$kind" = run ] || continue
  runs=$((runs + 1))
  expected="$(hb-shape --font-file="$font" --script="$script" --no-positions --no-clusters --no-glyph-names -- "$text")"
  if [ "$expected" = "$ids" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'DIFFERS  "%s" (%s): the engine shapes %s, hb-shape %s\n' "$text" "$script" "$ids" "$expected"
  fi
done <"$out"
[ "$runs" -gt 0 ] || { echo "no run was shaped"; failed=$((failed + 1)); }
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
