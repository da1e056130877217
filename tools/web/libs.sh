#!/usr/bin/env bash
# Builds the C libraries the game links (SDL2, SDL2_image, SDL2_ttf with
# freetype and HarfBuzz, SDL2_mixer, zlib, libpng, libjpeg-turbo, tinyxml2,
# and libtiff when the engine reads TIFF itself) as static WebAssembly
# libraries from Debian's own source packages, into a prefix keyed by their
# versions and by this script:
#
#   build/web-deps/<key>/prefix/{include,lib}
#
# A later run with the same key finds the prefix and does nothing, so only
# the first build pays the few minutes (most of it SDL2's configure).
# Prints the prefix on its last line of standard output.
#
# The sources come from `apt-get source` with a private source list, state
# and cache under build/web-deps/apt: the machine's apt setup is not touched.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
base="${QUIZZARO_WEB_DEPS:-$root/build/web-deps}"
# libtiff: 1 or 0; by default built when the engine's code includes <tiffio.h>.
tiff="${QUIZZARO_WEB_TIFF:-auto}"
if [ "$tiff" = auto ]; then
  tiff=0
  grep -rqs --include='*.cpp' --include='*.h' 'tiffio.h' "$root/engine" "$root/game" && tiff=1
fi
# QUIZZARO_JOBS caps the parallel jobs in all (default: every core); up to
# three libraries build at once, each with a third of them.
jobs="${QUIZZARO_JOBS:-$(nproc)}"
jobs=$((jobs / 3 > 0 ? jobs / 3 : 1))
export NODE_PATH=/usr/share/nodejs
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# Debian source package names, and the folder name of their unpacked tree.
packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype harfbuzz zlib libpng1.6 libjpeg-turbo tinyxml2)
[ "$tiff" = 1 ] && packages+=(tiff)

log() { echo "web-libs: $*" >&2; }

# --- The private apt setup ----------------------------------------------------
apt_dir="$base/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list.d/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "Dir::State::status=/var/lib/dpkg/status" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
if [ -z "$(ls "$apt_dir/lists" 2>/dev/null | grep -i sources || true)" ]; then
  log "fetching Debian's source index (private list)"
  apt-get "${apt_opts[@]}" -qq update >&2
fi

version_of() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

versions=""
for p in "${packages[@]}"; do
  v="$(version_of "$p")"
  [ -n "$v" ] || { log "no source package $p in the index"; exit 1; }
  versions+="$p=$v;"
done
emcc_version="$(emcc --version | head -1)"
key="$(printf '%s\n%s\n%s\n' "$versions" "$emcc_version" "$(cat "$0")" | sha256sum | cut -c1-16)"
prefix="$base/$key/prefix"
if [ -f "$base/$key/done" ]; then
  echo "$prefix"
  exit 0
fi

log "building into $base/$key ($versions)"
rm -rf "$base/$key"
mkdir -p "$base/$key/src" "$prefix"
src="$base/$key/src"
printf '%s\n' "$versions" | tr ';' '\n' >"$base/$key/versions.txt"

# --- Sources ------------------------------------------------------------------
(
  cd "$src"
  for p in "${packages[@]}"; do
    apt-get "${apt_opts[@]}" -qq source "$p=$(version_of "$p")" >"$src/$p.fetch.log" 2>&1 \
      || { cat "$src/$p.fetch.log" >&2; exit 1; }
  done
)
tree_of() {
  # The unpacked tree of a source package: "<name>-<upstream version>".
  local name
  case "$1" in
    libsdl2) name="libsdl2-[0-9]" ;;
    libsdl2-image) name="libsdl2-image-[0-9]" ;;
    libsdl2-ttf) name="libsdl2-ttf-[0-9]" ;;
    libsdl2-mixer) name="libsdl2-mixer-[0-9]" ;;
    libpng1.6) name="libpng1.6-[0-9]" ;;
    *) name="$1-[0-9]" ;;
  esac
  find "$src" -maxdepth 1 -type d -name "$name*" | head -1
}

common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch"
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
        -DBUILD_SHARED_LIBS=OFF
        # For size. The Release flags come after CMAKE_C_FLAGS on the command
        # line, so an -Oz there would lose to their -O3.
        -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG")

cmake_lib() {  # name source-dir options...
  local name="$1" dir="$2"; shift 2
  local b="$base/$key/build/$name"
  log "$name: configure"
  cmake -S "$dir" -B "$b" "${common[@]}" "$@" >"$b.log" 2>&1 || { tail -40 "$b.log" >&2; return 1; }
  log "$name: build"
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 \
    || { tail -40 "$b.log" >&2; return 1; }
  log "$name: done"
}
mkdir -p "$base/$key/build"

build_sdl2() {
  cmake_lib sdl2 "$(tree_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF \
    -DSDL_SYSTEM_ICONV=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
}

build_zlib() {
  # Its CMake build wants a file the Debian tarball leaves out; its own
  # configure works.
  local dir; dir="$(tree_of zlib)"
  log "zlib: build"
  (cd "$dir" && CFLAGS="-Oz" emconfigure ./configure --static --prefix="$prefix" >"$base/$key/build/zlib.log" 2>&1 \
     && emmake make -j "$jobs" install >>"$base/$key/build/zlib.log" 2>&1) \
    || { tail -40 "$base/$key/build/zlib.log" >&2; return 1; }
  log "zlib: done"
}

build_after_zlib() {
  cmake_lib libpng "$(tree_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$prefix" -DSKIP_INSTALL_PROGRAMS=ON
  # freetype without HarfBuzz (as Debian's own is), then HarfBuzz over it:
  # SDL2_ttf shapes text with it, as the native library does, so that text
  # has the same kerning and width in the browser. Threads, the fallback
  # shaper and HarfBuzz's own font functions are left out (SDL2_ttf gives it
  # freetype's).
  cmake_lib freetype "$(tree_of freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
  cmake_lib harfbuzz "$(tree_of harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF \
    -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_INTROSPECTION=OFF -DHB_HAVE_GRAPHITE2=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="-DHB_NO_MT -DHB_NO_FALLBACK_SHAPE -DHB_NO_OT_FONT"
  if [ "$tiff" = 1 ]; then
    cmake_lib tiff "$(tree_of tiff)" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
      -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF \
      -Dcxx=OFF -Dzlib=ON -DZLIB_ROOT="$prefix"
  fi
}

# libjpeg-turbo as Debian builds it (arithmetic coding in, the libjpeg 6b
# interface), without the SIMD code, which WebAssembly has not: its plain C
# gives the same pixels, so that the page draws the JPEG pictures exactly as
# the desktop does. Its TurboJPEG interface is not used.
build_small() {
  cmake_lib tinyxml2 "$(tree_of tinyxml2)" -Dtinyxml2_BUILD_TESTING=OFF
  cmake_lib libjpeg "$(tree_of libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON -DWITH_JPEG8=OFF
}
build_small &
p_xml=$!
build_sdl2 &
p_sdl=$!
(build_zlib && build_after_zlib) &
p_z=$!
wait $p_xml
wait $p_z
wait $p_sdl

# The SDL2 add-ons find SDL2 (and freetype) in the prefix.
sdl_cmake=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
cmake_lib sdl2_image "$(tree_of libsdl2-image)" "${sdl_cmake[@]}" -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_TIF=OFF &
p1=$!
cmake_lib sdl2_ttf "$(tree_of libsdl2-ttf)" "${sdl_cmake[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
  -DSDL2TTF_SAMPLES=OFF -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" &
p2=$!
cmake_lib sdl2_mixer "$(tree_of libsdl2-mixer)" "${sdl_cmake[@]}" -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF &
p3=$!
wait $p1
wait $p2
wait $p3

rm -rf "$base/$key/build" "$src"
touch "$base/$key/done"
log "libraries ready in $prefix"
echo "$prefix"
