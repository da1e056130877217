#!/usr/bin/env bash
# Builds the Debian package: a Release build with Debian's hardening flags,
# installed under /usr with the program in /usr/games, packed by CPack with
# its dependencies computed by dpkg-shlibdeps. Prints the package's path,
# BUILD/quizzaro_VERSION_ARCH.deb (BUILD: build/package by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/package}"
bash "$root/tools/deps.sh" >&2
cd "$root"  # dpkg-buildflags maps this folder to "." in the debug paths

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DQUIZZARO_TESTS=OFF -DQUIZZARO_BENCH=OFF -DQUIZZARO_JNI=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >&2
cmake --build "$build" -j "$(nproc)" >&2
rm -f "$build"/quizzaro_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/quizzaro_*.deb
