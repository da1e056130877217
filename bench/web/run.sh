#!/usr/bin/env bash
# The web figures beside their targets: builds the page (tools/web/build.sh),
# the busiest-frame page (build/web-bench-build) and the native benchmark
# (build/release), then measures them in the system's headless Chromium.
#
#   bash bench/web/run.sh [--runs N] [--lighthouse-runs N]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export NODE_PATH=/usr/share/nodejs

bash "$root/tools/web/build.sh" >/dev/null
prefix="$(bash "$root/tools/web/libs.sh" | tail -1)"

busy="$root/build/web-bench-build"
if [ ! -f "$busy/build.ninja" ]; then
  cmake -S "$root" -B "$busy" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" \
    -DQUIZZARO_WEB_PREFIX="$prefix" -DQUIZZARO_WEB_ASSETS="$root/build/web-build/assets" \
    -DQUIZZARO_TESTS=OFF -DQUIZZARO_BENCH=ON -DQUIZZARO_JNI=OFF >/dev/null
else
  cmake "$busy" -DQUIZZARO_WEB_PREFIX="$prefix" >/dev/null
fi
cmake --build "$busy" -j "${QUIZZARO_JOBS:-$(nproc)}" --target quizzaro_busy_frame >/dev/null

cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j "${QUIZZARO_JOBS:-$(nproc)}" --target quizzaro_bench >/dev/null

(cd "$root/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
# Lighthouse (pinned by bench/web's lockfile), for its mobile run.
(cd "$root/bench/web" && npm ci --no-audit --no-fund --silent)
QUIZZARO_WEB_BENCH_DIR="$busy/web-bench" QUIZZARO_NATIVE_BENCH="$root/build/release/bench/quizzaro_bench" \
  node "$root/bench/web/bench.mjs" "$@"
