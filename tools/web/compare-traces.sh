#!/usr/bin/env bash
# The game is the same game on every target: the headless program built to
# WebAssembly and run under node on the real file system gives, for the same
# script, --arc4random and --date, the same trace as the native program,
# byte for byte. Runs every script in tests/web/traces/ with a few random
# sources and dates, and the question bank dump, on both; the monkey's games
# for a few seeds; and screenshots every two seconds of each script, drawn
# alike within a few colour levels (text to the pixel). Prints one line per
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
native="$(realpath "$native")"
wasm="$(realpath "$wasm")"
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
    printf 'same     %s (%d lines of output, exit %d)\n' "$name" "$(cat "$a" "$tmp/native.err" | wc -l)" "$sa"
  else
    failed=$((failed + 1))
    printf 'DIFFERS  %s (exit %d native, %d node)\n' "$name" "$sa" "$sb"
    diff "$a" "$b" | head -8 || true
    diff "$tmp/native.err" "$tmp/node.err" | head -4 || true
  fi
}

compare "question bank" --dump-questions
compare "question bank in Hindi" --dump-questions hi
settings=("1:2026-12-23" "5,17,99,123456789:2026-01-31" "4294967295,0,77:2024-02-29")
for script in "$root"/tests/web/traces/*.txt; do
  for s in "${settings[@]}"; do
    compare "$(basename "$script") --arc4random ${s%%:*} --date ${s#*:}" \
      --headless --quiet "${assets[@]}" --script "$script" --until 400 --arc4random "${s%%:*}" --date "${s#*:}"
  done
done
# The same games in Hindi.
for script in "$root"/tests/web/traces/*.txt; do
  compare "$(basename "$script") in Hindi --arc4random 5,17,99" \
    --headless --quiet "${assets[@]}" --script "$script" --until 400 --arc4random 5,17,99 --date 2026-12-23 --language hi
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
# The monkey: a seed plays the same games on both, past a relaunch (every 20
# games); each game's end time and depth are on its line.
for seed in 1 5 9; do
  compare "monkey seed $seed, 30 games" --headless "${assets[@]}" --monkey "$seed" --games 30
done
# Pictures: a screenshot every 3 s of each script, until a little after its
# last line. SDL's software blending takes other paths in WebAssembly than in
# the native library (no SIMD), which moves a colour by up to 5 levels in
# 0..255 (the most measured over 7,200 screenshots of these scripts); text,
# shaped by HarfBuzz on both, must land on the same pixels.
tolerance=5
runs=()
for script in "$root"/tests/web/traces/*.txt; do runs+=("en:$script" "hi:$script"); done
for run in "${runs[@]}"; do
  language="${run%%:*}"
  script="${run#*:}"
  name="$(basename "$script" .txt)-$language"
  last="$(grep -v '^#' "$script" | awk 'NF { t = $1 } END { print t + 9 }')"
  { grep -v '^#' "$script"
    awk -v last="$last" 'BEGIN { for (t = 1; t <= last; t += 3) printf "%d screenshot at-%03d.png\n", t, t }'
  } | sort -s -g -k1,1 >"$tmp/$name.pictures.txt"
  mkdir -p "$tmp/native-$name" "$tmp/node-$name"
  (cd "$tmp/native-$name" && "$native" --headless --quiet "${assets[@]}" --script "$tmp/$name.pictures.txt" \
     --until 400 --arc4random 5,17,99 --date 2026-12-23 --language "$language" >trace.out 2>&1) || true
  (cd "$tmp/node-$name" && "${node[@]}" --headless --quiet "${assets[@]}" --script "$tmp/$name.pictures.txt" \
     --until 400 --arc4random 5,17,99 --date 2026-12-23 --language "$language" >trace.out 2>&1) || true
  if cmp -s "$tmp/native-$name/trace.out" "$tmp/node-$name/trace.out" \
     && node "$root/tools/web/compare-pictures.mjs" "$tolerance" "$tmp/native-$name" "$tmp/node-$name" >"$tmp/pictures.out"; then
    passed=$((passed + 1))
    printf 'same     %s screenshots: %s\n' "$name" "$(tail -1 "$tmp/pictures.out")"
  else
    failed=$((failed + 1))
    printf 'DIFFERS  %s screenshots\n' "$name"
    diff "$tmp/native-$name/trace.out" "$tmp/node-$name/trace.out" | head -4 || true
    head -8 "$tmp/pictures.out"
  fi
done
# A bad script is refused the same way.
printf '1 tap 10\n' >"$tmp/bad.txt"
compare "a bad script" --headless --script "$tmp/bad.txt"

# Hindi shaped under node as HarfBuzz's own tool shapes it, each run with its
# script, measured as SDL_ttf measures it (the check program built beside
# the headless one by tools/web/build.sh).
check="$(dirname "$wasm")/../tests/shaping/quizzaro_shaping_check.js"
if [ -f "$check" ] && bash "$root/tests/shaping/check.sh" node --no-experimental-fetch "$check" >"$tmp/shaping.out" 2>&1; then
  passed=$((passed + 1))
  printf 'same     Hindi shaping under node: %s\n' "$(tail -1 "$tmp/shaping.out")"
else
  failed=$((failed + 1))
  printf 'DIFFERS  Hindi shaping under node (%s)\n' "$check"
  grep -v '^run' "$tmp/shaping.out" 2>/dev/null | head -8 || true
fi

# Settings files that are no plain files, or whose names are too long.
bash "$root/tests/web/settings-files.sh" "$native" "$wasm" || failed=$((failed + 1))

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
