#!/usr/bin/env bash
# The installed and the packaged game, as a player gets them:
#   - `cmake --install` of BUILD (default build/test) into a temporary prefix,
#     and staged with DESTDIR under another prefix, then moved elsewhere;
#   - the Debian package from tools/package.sh, unpacked with dpkg-deb -x;
# each copy is started headless from outside the source tree and played from
# launch into a game and to its end popup and home. It must find its library
# and its assets in its own tree, and nowhere else: with an asset removed
# from that tree, the game reports it missing. The packaged program also
# opens its window (under Xvfb) and keeps its settings under HOME. The
# package's menu entry, metainfo and the package itself are checked with
# desktop-file-validate, appstreamcli and lintian.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/test}"
work="$(realpath "$(mktemp -d)")"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {  # NAME COMMAND...: runs a check, prints its result
  local name="$1"; shift
  local log="$work/log"
  if "$@" >"$log" 2>&1; then
    echo "ok      $name"
    passed=$((passed + 1))
  else
    echo "FAILED  $name"
    sed 's/^/        /' "$log" | tail -n 40
    failed=$((failed + 1))
  fi
}

# Play, quit on question 1, confirm, photograph the end popup, go home.
script="$work/game.txt"
cat >"$script" <<EOF
1.5 tap 940 355
11.5 tap 93 588
13 tap 383 196
14.5 screenshot $work/end.png
15 tap 568 196
EOF

# PROGRAM TREE: the program's library comes from its own tree, and a
# scripted game reaches the end popup and the main menu again with every
# asset found.
plays() {
  local program="$1" tree="$2"
  [ -x "$program" ] || { echo "no program at $program"; return 1; }
  local lib
  lib="$(ldd "$program" | awk '$1 == "libquizzaro.so" { print $3 }')"
  case "$(realpath -m "$lib")" in
    "$(realpath "$tree")"/*) ;;
    *) echo "libquizzaro.so resolves to '$lib', outside $tree"; ldd "$program"; return 1 ;;
  esac
  rm -f "$work/end.png"
  (cd / && "$program" --headless --quiet --script "$script" --until 22 --trace "$work/trace") 2>"$work/err" || {
    echo "exit status $?"; cat "$work/err"; return 1
  }
  if [ -s "$work/err" ]; then echo "unexpected messages:"; cat "$work/err"; return 1; fi
  local popups menus
  popups=$(grep -c '"ev":"added","class":"WrongAns"' "$work/trace")
  menus=$(grep -c '"ev":"scene","name":"MainScreen"' "$work/trace")
  [ "$popups" -eq 1 ] && [ "$menus" -eq 2 ] || {
    echo "expected one end popup and two main menus, got $popups and $menus"; return 1
  }
  file "$work/end.png" | grep -q 'PNG image data, 1136 x 640' || { echo "no screenshot of the end popup"; return 1; }
}

# PROGRAM ASSETS: with the play button's image gone from the installed
# assets, the game says so; it has no other asset folder to fall back on
# (the source tree's least of all).
reads_only_its_own_assets() {
  local program="$1" assets="$2"
  mv "$assets/MS_play.png" "$work/MS_play.png"
  (cd / && "$program" --headless --quiet --script "$script" --until 22 --trace /dev/null) 2>"$work/err"
  local status=$?
  mv "$work/MS_play.png" "$assets/MS_play.png"
  [ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/err"; return 1; }
  grep -F "asset \"MS_play.png\" is missing (searched: $assets)" "$work/err" || {
    echo "the missing image was not reported as missing from $assets:"; cat "$work/err"; return 1
  }
}

# PROGRAM: in a window (under Xvfb), the installed game keeps its settings
# in ~/.local/share/quizzaro/ when XDG_DATA_HOME is not set.
window_keeps_settings_in_home() {
  local program="$1" home="$work/home"
  rm -rf "$home" "$work/window.png"
  mkdir -p "$home"
  printf '1.45 screenshot %s\n1.5 end\n' "$work/window.png" >"$work/window.txt"
  (cd / && timeout 60 xvfb-run -a -s '-screen 0 1280x800x24' env -u XDG_DATA_HOME HOME="$home" SDL_AUDIODRIVER=dummy \
    "$program" --quiet --script "$work/window.txt") || { echo "exit status $?"; return 1; }
  file "$work/window.png" | grep -q 'PNG image data, 1136 x 640' || { echo "no screenshot of the window"; return 1; }
  [ -f "$home/.local/share/quizzaro/settings.json" ] || { echo "no settings file under HOME:"; find "$home"; return 1; }
}

# PROGRAM: RUNPATH relative to the program.
relative_runpath() {
  readelf -d "$1" | grep -E '\((RUNPATH|RPATH)\)' | tee /dev/stderr | grep -q 'runpath: \[\$ORIGIN/'
}

# TREE: every program and library in it has a RUNPATH (if any) of absolute
# or $ORIGIN-relative folders only. An empty entry (a trailing ':') or a
# relative one makes the loader look in the current directory, where anyone
# can put a library of the same name.
clean_runpaths() {
  local tree="$1" f kind runpath entry e checked=0 bad=0
  local -a entries
  while IFS= read -r -d '' f; do
    kind="$(file -b "$f")"
    [[ "$kind" == ELF* && "$kind" != *relocatable* ]] || continue
    checked=$((checked + 1))
    runpath="$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')"
    [ -n "$runpath" ] || continue
    entry=""
    if [[ ":$runpath:" == *::* ]]; then
      entry="an empty entry"
    else
      IFS=: read -ra entries <<<"$runpath"
      for e in "${entries[@]}"; do
        [[ "$e" == /* || "$e" == '$ORIGIN' || "$e" == '$ORIGIN/'* ]] || entry="the relative entry '$e'"
      done
    fi
    if [ -n "$entry" ]; then echo "${f#"$tree"/}: RUNPATH [$runpath] has $entry"; bad=1; fi
  done < <(find "$tree" -type f \( -name '*.so' -o -name '*.so.*' -o -perm -u+x \) ! -path '*/CMakeFiles/*' -print0)
  echo "$checked programs and libraries checked"
  [ "$checked" -ge 2 ] || { echo "expected at least the program and the game library"; return 1; }
  return $bad
}

cmake --build "$build" --target quizzaro_app quizzaro_install_files >/dev/null || exit 1

echo "== the build tree =="
check "its programs and libraries load nothing from the current directory" clean_runpaths "$build"

echo "== installed with cmake --install =="
prefix="$work/prefix"
check "install into a prefix" cmake --install "$build" --prefix "$prefix"
bindir="$(sed -n 's/^CMAKE_INSTALL_BINDIR:PATH=//p' "$build/CMakeCache.txt")"
check "its program has a RUNPATH relative to itself" relative_runpath "$prefix/$bindir/quizzaro"
check "its RUNPATHs name no current directory" clean_runpaths "$prefix"
check "it plays from launch to the end popup" plays "$prefix/$bindir/quizzaro" "$prefix"
check "it reads only its own assets" reads_only_its_own_assets "$prefix/$bindir/quizzaro" "$prefix/share/quizzaro"

staged="$work/stage/opt/quizzaro"
check "stage with DESTDIR" env DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/quizzaro
check "the staged copy plays" plays "$staged/$bindir/quizzaro" "$staged"
moved="$work/moved"
mv "$staged" "$moved"
check "moved elsewhere, it still plays" plays "$moved/$bindir/quizzaro" "$moved"

echo "== the Debian package =="
deb="$(bash "$root/tools/package.sh" 2>"$work/package.log")"
if [ ! -f "$deb" ]; then
  echo "FAILED  build the package"; tail -n 40 "$work/package.log"; failed=$((failed + 1))
else
  echo "ok      build the package: $(basename "$deb")"; passed=$((passed + 1))
  version="$(dpkg-deb -f "$deb" Version)"
  arch="$(dpkg-deb -f "$deb" Architecture)"
  named() {
    [ "$(basename "$deb")" = "quizzaro_${version}_${arch}.deb" ] && [ "$arch" = "$(dpkg --print-architecture)" ] &&
      [ "$version" = "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$deb")/CMakeCache.txt")" ]
  }
  check "named quizzaro_VERSION_ARCH.deb" named
  depends_on_its_libraries() {
    local depends; depends="$(dpkg-deb -f "$deb" Depends)"; echo "Depends: $depends"
    for lib in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libtiff6 libjpeg62-turbo zlib1g libtinyxml2-9; do
      [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || { echo "no dependency on $lib"; return 1; }
    done
    [[ ", $depends," != *", quizzaro "* && ", $depends," != *", quizzaro,"* ]] || { echo "it depends on itself"; return 1; }
  }
  check "its dependencies come from the binaries" depends_on_its_libraries
  # A new version needs a changelog entry, a release in the metainfo and the
  # manual page's header brought along.
  versions_agree() {
    local u="$work/deb" ok=0
    "$u/usr/games/quizzaro" --version | grep -qxF "quizzaro $version" || { echo "--version differs"; ok=1; }
    zcat "$u/usr/share/doc/quizzaro/changelog.gz" | head -n 1 | grep -qF "quizzaro ($version)" ||
      { echo "the changelog's latest entry is not $version"; ok=1; }
    zcat "$u/usr/share/man/man6/quizzaro.6.gz" | grep -m1 '^\.TH' | grep -qF "\"Quizzaro $version\"" ||
      { echo "the manual page's header is not for $version"; ok=1; }
    grep -m1 '<release ' "$u/usr/share/metainfo/com.quizzaro.game.metainfo.xml" | grep -qF "version=\"$version\"" ||
      { echo "the metainfo's latest release is not $version"; ok=1; }
    return $ok
  }
  unpacked="$work/deb"
  check "unpack with dpkg-deb -x" dpkg-deb -x "$deb" "$unpacked"
  check "the unpacked RUNPATHs name no current directory" clean_runpaths "$unpacked"
  check "the unpacked program plays" plays "$unpacked/usr/games/quizzaro" "$unpacked"
  check "the unpacked program reads only its own assets" reads_only_its_own_assets "$unpacked/usr/games/quizzaro" "$unpacked/usr/share/quizzaro"
  check "in a window it keeps its settings in ~/.local/share/quizzaro" window_keeps_settings_in_home "$unpacked/usr/games/quizzaro"
  check "program, changelog, manual page and metainfo name version $version" versions_agree
  check "desktop-file-validate" desktop-file-validate "$unpacked/usr/share/applications/quizzaro.desktop"
  check "appstreamcli validate" appstreamcli validate --no-net "$unpacked/usr/share/metainfo/com.quizzaro.game.metainfo.xml"
  check "appstreamcli validate-tree" appstreamcli validate-tree --no-net "$unpacked"
  check "lintian: no errors, no warnings" lintian --fail-on error,warning "$deb"
fi

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
