#!/usr/bin/env bash
# Instructions per frame of the drawing benchmark, engine and bare SDL2 loop,
# counted by callgrind (stable where times are not): the difference between
# drawing 20 frames and none, divided by 20.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quizzaro_bench quizzaro_app >/dev/null
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)"; exit 1; }
out="$(mktemp -d)"
count() {
  valgrind --tool=callgrind --callgrind-out-file="$out/$1-$2" "$build/bench/quizzaro_bench" --profile-draw "$1" "$2" >/dev/null 2>&1
  grep -m1 '^summary:' "$out/$1-$2" | awk '{print $2}'
}
for way in bare engine; do
  zero=$(count "$way" 0)
  twenty=$(count "$way" 20)
  echo "$way: $(( (twenty - zero) / 20 )) instructions per frame"
done
rm -rf "$out"
