#!/usr/bin/env bash
# Builds the game for the browser: build/web/ gets plain static files
# (index.html and the page's scripts, styles, offline worker, manifest and
# icons; quizzaro.js, quizzaro.wasm, quizzaro.data, quizzaro-hi.data) that any web server can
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
#
# What only Hindi needs goes into a package of its own, quizzaro-hi.data
# (tools/web/pack-language.py), which the page fetches when Hindi is in
# force, at the start or at the switch: that Hindi font and the Hindi twins
# of the worded images (*_hi.png). The main package keeps a Hindi font cut to
# the menu switch's own words, which the English menu shows ("हिन्दी में
# खेलें"), checked to draw them as the whole font does.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/web-build"
out="$root/build/web"
export NODE_PATH=/usr/share/nodejs

bash "$root/tools/deps.sh" web
prefix="$(bash "$root/tools/web/libs.sh" | tail -1)"

# --- The assets, with subset fonts ----------------------------------------------
# $stage is packed into quizzaro.data, $stage_hi into quizzaro-hi.data.
stage="$build/assets"
stage_hi="$build/assets-hi"
mkdir -p "$stage" "$stage_hi"
text="$build/font-text.txt"
menu_text="$build/menu-hindi.txt"
/usr/bin/python3 - "$root" "$text" "$menu_text" <<'PY'
import pathlib, re, sys
root, out, menu = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
chars = {chr(c) for c in range(0x20, 0x7f)} | {"\u20b9", "\ufffd"}
for f in sorted((root / "game").rglob("*")):
    if f.suffix in (".cpp", ".h", ".inc"):
        chars |= {c for c in f.read_text(encoding="utf-8") if ord(c) > 0x7e}
out.write_text("".join(sorted(chars)), encoding="utf-8")
# The switch's words in the English game: its text table's first column.
m = re.search(r'Twin\{Text::LanguageSwitch,\s*"([^"]+)"', (root / "game/frame/Texts.cpp").read_text(encoding="utf-8"))
if not m:
    sys.exit("build.sh: no Text::LanguageSwitch twin in game/frame/Texts.cpp")
menu.write_text(m.group(1), encoding="utf-8")
PY
hindi_chars="U+0020-007E,U+00A0-00FF,U+0900-097F,U+2000-206F,U+20B9,U+25CC,U+FFFD"
subset() {  # font out options...
  local font="$1" to="$2"; shift 2
  /usr/bin/python3 -m fontTools.subset "$font" "$@" --output-file="$to.tmp" \
    --name-IDs='*' --name-languages='*' --notdef-outline 2>"$build/subset.log" \
    || { cat "$build/subset.log" >&2; exit 1; }
}
fresh() {  # target source: true when the target must be made again
  [ ! -f "$1" ] || [ "$2" -nt "$1" ] || [ "$text" -nt "$1" ] || [ "$menu_text" -nt "$1" ] || [ "$0" -nt "$1" ]
}
for f in "$root"/assets/*; do
  name="$(basename "$f")"
  case "$name" in source | web | README.md | quizzaro.svg) continue ;; esac
  if [ "$name" = hindifont.ttf ]; then
    if fresh "$stage_hi/$name" "$f"; then
      subset "$f" "$stage_hi/$name" --unicodes="$hindi_chars"
      bash "$root/tools/web/check-hindi-subset.sh" "$f" "$stage_hi/$name.tmp" || exit 1
      mv "$stage_hi/$name.tmp" "$stage_hi/$name"
    fi
    if fresh "$stage/$name" "$f"; then
      subset "$f" "$stage/$name" --text-file="$menu_text" --layout-features='*'
      a="$(hb-view --font-file="$f" --font-size=45 -o - -O svg --text-file="$menu_text" | md5sum)"
      b="$(hb-view --font-file="$stage/$name.tmp" --font-size=45 -o - -O svg --text-file="$menu_text" | md5sum)"
      [ "$a" = "$b" ] || { echo "the menu's cut of the Hindi font draws \"$(cat "$menu_text")\" otherwise than the font" >&2; exit 1; }
      mv "$stage/$name.tmp" "$stage/$name"
    fi
  elif [[ "$name" == *.ttf ]]; then
    if fresh "$stage/$name" "$f"; then
      subset "$f" "$stage/$name" --text-file="$text" --layout-features='*'
      mv "$stage/$name.tmp" "$stage/$name"
    fi
  elif [[ "$name" == *_hi.* ]]; then
    cmp -s "$f" "$stage_hi/$name" || cp "$f" "$stage_hi/$name"
  else
    cmp -s "$f" "$stage/$name" || cp "$f" "$stage/$name"
    # The licence goes with the font into both packages.
    if [ "$name" = hindifont.LICENSE.txt ]; then cmp -s "$f" "$stage_hi/$name" || cp "$f" "$stage_hi/$name"; fi
  fi
done
for f in "$stage"/* "$stage_hi"/*; do [ -e "$root/assets/$(basename "$f")" ] || rm -f "$f"; done
for f in "$stage"/*_hi.*; do [ -e "$f" ] && rm -f "$f"; done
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
/usr/bin/python3 "$root/tools/web/pack-language.py" "$stage_hi" "$out/quizzaro-hi.data"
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
