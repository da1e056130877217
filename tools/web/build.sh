#!/usr/bin/env bash
# Builds the game for the browser: build/web/ gets plain static files
# (index.html and the page's scripts, styles, offline worker, manifest and
# icons; quizzaro.js, quizzaro.wasm, quizzaro.data) that any web server can
# host; .wasm must be served as application/wasm. The copy is stamped with
# its files' hashes and a version made from them (tools/web/stamp.py). Also builds the
# headless program for node (build/web-build/hosts/quizzaro.js).
#
# On a fresh Debian 12 machine it first installs what it needs
# (tools/deps.sh web) and builds the libraries once (tools/web/libs.sh, a
# few minutes); after that a build takes seconds.
#
# The page packs a copy of assets/ whose two Latin fonts are cut down to the
# characters the game can show (the game's texts and printable ASCII), and
# whose Hindi font keeps the whole Devanagari block, Latin-1, general
# punctuation, ₹ and the dotted circle HarfBuzz shows for a broken cluster,
# so that no later text can meet a missing glyph, with every layout feature
# that shaping applies by default (without them Devanagari is not shaped; the
# optional ones such as small capitals go). A check renders samples with the
# cut and the full font and stops the build if any picture differs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/web-build"
out="$root/build/web"
export NODE_PATH=/usr/share/nodejs

bash "$root/tools/deps.sh" web
prefix="$(bash "$root/tools/web/libs.sh" | tail -1)"

# --- The assets, with subset fonts ----------------------------------------------
stage="$build/assets"
mkdir -p "$stage"
text="$build/font-text.txt"
/usr/bin/python3 - "$root" "$text" <<'PY'
import pathlib, sys
root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
chars = {chr(c) for c in range(0x20, 0x7f)} | {"\u20b9", "\ufffd"}
for f in sorted((root / "game").rglob("*")):
    if f.suffix in (".cpp", ".h", ".inc"):
        chars |= {c for c in f.read_text(encoding="utf-8") if ord(c) > 0x7e}
out.write_text("".join(sorted(chars)), encoding="utf-8")
PY
hindi_chars="U+0020-007E,U+00A0-00FF,U+0900-097F,U+2000-206F,U+20B9,U+25CC,U+FFFD"
for f in "$root"/assets/*; do
  name="$(basename "$f")"
  case "$name" in source | web | README.md | quizzaro.svg) continue ;; esac
  if [[ "$name" == *.ttf ]]; then
    if [ ! -f "$stage/$name" ] || [ "$f" -nt "$stage/$name" ] || [ "$text" -nt "$stage/$name" ] \
       || [ "$0" -nt "$stage/$name" ]; then
      cut=(--text-file="$text" --layout-features='*')
      [ "$name" = hindifont.ttf ] && cut=(--unicodes="$hindi_chars")
      /usr/bin/python3 -m fontTools.subset "$f" "${cut[@]}" --output-file="$stage/$name.tmp" \
        --name-IDs='*' --name-languages='*' --notdef-outline 2>"$build/subset.log" \
        || { cat "$build/subset.log" >&2; exit 1; }
      if [ "$name" = hindifont.ttf ]; then
        bash "$root/tools/web/check-hindi-subset.sh" "$f" "$stage/$name.tmp" || exit 1
      fi
      mv "$stage/$name.tmp" "$stage/$name"
    fi
  else
    cmp -s "$f" "$stage/$name" || cp "$f" "$stage/$name"
  fi
done
for f in "$stage"/*; do [ -e "$root/assets/$(basename "$f")" ] || rm -f "$f"; done
# A stamp that changes with the staged files, so that the page is packed again.
(cd "$stage" && sha256sum -- * | sha256sum) >"$build/assets.sum.new"
cmp -s "$build/assets.sum.new" "$build/assets.sum" || mv "$build/assets.sum.new" "$build/assets.sum"
rm -f "$build/assets.sum.new"

# --- Configure and build ---------------------------------------------------------
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" \
    -DQUIZZARO_WEB_PREFIX="$prefix" -DQUIZZARO_WEB_ASSETS="$stage" -DQUIZZARO_WEB_ASSETS_STAMP="$build/assets.sum" \
    -DQUIZZARO_TESTS=OFF -DQUIZZARO_BENCH=OFF -DQUIZZARO_JNI=OFF >/dev/null
else
  cmake "$build" -DQUIZZARO_WEB_PREFIX="$prefix" >/dev/null
fi
cmake --build "$build" -j "${QUIZZARO_JOBS:-$(nproc)}" --target quizzaro_web quizzaro_app quizzaro_shaping_check

rm -rf "$out"
mkdir -p "$out"
cp "$root"/hosts/web/page/* "$root"/assets/web/* "$out/"
cp "$build/web/quizzaro.js" "$build/web/quizzaro.wasm" "$build/web/quizzaro.data" "$out/"
version="$(/usr/bin/python3 "$root/tools/web/stamp.py" "$out")"

echo "The page (version $version) is in build/web/ (serve .wasm as application/wasm):"
total=0
totalz=0
for f in "$out"/*; do
  raw=$(stat -c %s "$f")
  z=$(gzip -9 -c "$f" | wc -c)
  total=$((total + raw))
  totalz=$((totalz + z))
  printf '  %-22s %9d bytes, %9d gzip\n' "$(basename "$f")" "$raw" "$z"
done
printf '  %-22s %9d bytes, %9d gzip\n' "total" "$total" "$totalz"
