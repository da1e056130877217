#!/usr/bin/env bash
# Sets up, builds and starts the game in a window. Arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIZZARO_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target quizzaro_app
exec "$root/build/release/hosts/quizzaro" "$@"
