#!/usr/bin/env bash
# Regenerates the screens' reference pictures from the current build: plays
# the photographed games headless, copies every picture to
# tests/screens/reference/, and refreshes the README's screenshots in
# docs/screenshots/. Look at the pictures before committing them.
#
#   tests/screens/update-references.sh [BUILD_DIR]    (default: build/screens)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/screens}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIZZARO_BENCH=OFF >/dev/null
cmake --build "$build" --target quizzaro_tests quizzaro_app

QUIZZARO_UPDATE_SCREENS=1 "$build/tests/quizzaro_tests" --gtest_filter='Game/Screens.*:Modes/BlendScreens.*' --gtest_brief=1

mkdir -p "$root/docs/screenshots"
for name in main_menu question audience_poll end_top_prize; do
  for language in "" _hi; do
    cp "$root/tests/screens/reference/$name$language.png" "$root/docs/screenshots/$name$language.png"
  done
done
echo "References updated in tests/screens/reference/ ($(ls "$root/tests/screens/reference" | wc -l) pictures);"
echo "docs/screenshots/ refreshed. Review them (git diff --stat) before committing."
