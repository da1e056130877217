#!/usr/bin/env bash
# Builds the page (tools/web/build.sh) and runs the browser tests in the
# system's headless Chromium, driven by playwright-core (tests/web, pinned by
# its lockfile; it downloads no browser). Node's test runner reports them.
# Then the screen reader test: Orca with Chromium on a desktop of its own
# (tests/web/orca/run.sh).
#
#   bash tools/web-test.sh [--no-build] [TEST FILE... | orca]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=1
if [ "${1:-}" = --no-build ]; then
  build=0
  shift
fi
if [ "$build" = 1 ]; then
  bash "$root/tools/web/build.sh"
else
  bash "$root/tools/deps.sh" web
fi

cd "$root/tests/web"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
files=()
orca=0
for f in "$@"; do
  case "$f" in
    orca | orca/*) orca=1 ;;
    *) files+=("$f") ;;
  esac
done
if (($# == 0)); then
  files=(*.test.mjs)
  orca=1
fi
# Two files at a time where there are cores for it: each plays in real time,
# most of it waiting. On two cores two browsers drawing at once stall each
# other's pages for 20 s and more, so there they take turns.
jobs=2
if (($(nproc) < 4)); then jobs=1; fi
status=0
if ((${#files[@]})); then
  node --test --test-concurrency="$jobs" --test-timeout=900000 "${files[@]}" || status=$?
fi
if ((orca)); then
  bash "$root/tests/web/orca/run.sh" || status=$?
fi
exit "$status"
