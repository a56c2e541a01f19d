#!/usr/bin/env bash
# quorvel-sky's benchmark: builds the library's micro-benchmarks with the bench
# preset (optimised as the release program) and runs them. Targets: one
# almanac plus one predict instant (two sites) within 50 us, a whole transit's
# contacts within 10 ms.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${QUORVEL_BENCH_SKIP_BUILD:-0}" != 1 ]; then
  echo "== build"
  cmake --preset bench >/dev/null
  cmake --build build/bench --target sky_micro -j2 >/dev/null
fi

echo "== quorvel-sky micro-benchmarks"
build/bench/bench/sky_micro --benchmark_min_time=0.5 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep '^BM_'
