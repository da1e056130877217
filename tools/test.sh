#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once in a normal build and
# once with AddressSanitizer and UndefinedBehaviorSanitizer; then the game as
# installed and as a Debian package; then the web version: built (the first
# time with its libraries, a few minutes), the same traces under node as
# natively, and the browser tests in headless Chromium.
#
#   tools/test.sh            everything
#   tools/test.sh --native   without the web version
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web=1
case "${1:-}" in
  "") ;;
  --native) web=0 ;;
  *) echo "usage: $0 [--native]" >&2; exit 2 ;;
esac
bash "$root/tools/deps.sh"
jobs="$(nproc)"

run_suite() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== normal build =="
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build (ASan + UBSan) =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQUIZZARO_SANITIZE=ON -DQUIZZARO_BENCH=OFF
echo "== installed and packaged =="
bash "$root/tests/install/run.sh" "$root/build/test"

if ((web)); then
  echo "== web version =="
  bash "$root/tools/web/build.sh"
  bash "$root/tools/web/compare-traces.sh" "$root/build/test/hosts/quizzaro"
  bash "$root/tools/web-test.sh" --no-build
fi
