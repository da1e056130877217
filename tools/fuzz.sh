#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz/*_fuzz.cpp) with clang, ASan and
# UBSan, then runs each one for SECONDS (default 20) on a scratch copy of its
# committed seed corpus, all targets at once. Prints each target's runs,
# coverage and result; exits 1 when any target finds something.
#
#   tools/fuzz.sh            20 s a target, as in CI
#   tools/fuzz.sh 600        10 minutes a target
#   tools/fuzz.sh 600 particles    one target (or several) only
#
# A run's findings land in build/fuzz/runs/<target>/findings/ (cleared by the
# next run); a crashing input belongs in tests/fuzz/corpus/<name>/ as a
# regression seed once the reader is fixed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
[[ "$seconds" =~ ^[0-9]+$ ]] && ((seconds > 0)) || { echo "usage: $0 [SECONDS]" >&2; exit 2; }

bash "$root/tools/deps.sh"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQUIZZARO_FUZZ=ON -DQUIZZARO_TESTS=ON \
  -DQUIZZARO_BENCH=OFF -DQUIZZARO_JNI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=()
shift || true
if (($#)); then
  for name in "$@"; do
    [ -f "$root/tests/fuzz/${name}_fuzz.cpp" ] || { echo "no fuzz target '$name'" >&2; exit 2; }
    targets+=("${name}_fuzz")
  done
else
  for src in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

work="$build/runs"
rm -rf "$work"
mkdir -p "$work"
# Each target gets a share of the cores for its workers.
workers=$(( $(nproc) / ${#targets[@]} ))
((workers >= 1)) || workers=1

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=()
for t in "${targets[@]}"; do
  short="${t%_fuzz}"
  seeds="$root/tests/fuzz/corpus/$short"
  corpus="$work/$t/corpus"
  mkdir -p "$corpus" "$work/$t/findings"
  # The fuzzer writes new inputs into its first corpus folder: a copy, so the
  # committed seeds stay as they are.
  [ -d "$seeds" ] && cp -r "$seeds/." "$corpus/"
  dict=()
  [ -f "$root/tests/fuzz/$short.dict" ] && dict=("-dict=$root/tests/fuzz/$short.dict")
  (
    cd "$work/$t"
    "$build/tests/$t" "$corpus" "${dict[@]}" -max_total_time="$seconds" -fork="$workers" \
      -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$work/$t/findings/" -print_final_stats=1 >"$work/$t/log" 2>&1
  ) &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  log="$work/$t/log"
  # The fork mode's status lines read "#RUNS: cov: N ft: N corp: N ..."; the
  # last one holds the totals.
  last="$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)"
  runs="$(sed -nE 's/^#([0-9]+): .*/\1/p' <<<"$last")"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")"
  corp="$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$last")"
  found="$(find "$work/$t/findings" -type f | head -n 5)"
  if ((status == 0)) && [ -z "$found" ]; then
    result="ok"
  else
    result="FAILED (exit $status)"
    failed=1
  fi
  printf '%-18s runs: %-10s cov: %-6s corpus: %-6s %s\n' "$t" "${runs:-?}" "${cov:-?}" "${corp:-?}" "$result"
  if [ "$result" != ok ]; then
    [ -n "$found" ] && printf '  finding: %s\n' $found
    grep -E 'ERROR: |SUMMARY: |runtime error|deadly signal' "$log" | head -n 10 | sed 's/^/  /'
    echo "  full log: $log"
  fi
done
exit "$failed"
