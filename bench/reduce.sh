#!/usr/bin/env bash
# quorvel-sky reduce's benchmark: observations per second through the whole
# command (reading the log, both reductions, the table written to /dev/null)
# and its peak resident memory, for
#   - logs of 10^5 and 10^6 lines from the positions predict gives at 720
#     instants 25 s apart during the 2012 transit, with noise (a class's
#     observers reporting pass after pass): the geometry is computed once per
#     instant, each line costs microseconds;
#   - a log of 10^4 lines at 10^4 different instants, the worst case: the
#     ephemeris and the geometry at every line.
# Target: at least 100,000 observations per second, flat memory for 10^6 lines.
# Environment: QUORVEL_BENCH_SKIP_BUILD=1 to measure the program already built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sky-common.sh
source bench/sky-common.sh
sky_bench_setup release quorvel-sky
sites=(--site1 "-33.862,151.205" --site2 "61.167,-149.983")

echo "== logs"
times=$(python3 -c '
for i in range(720):
    t = 23 * 3600 + i * 25
    print(f"{t // 3600:02d}:{t // 60 % 60:02d}:{t % 60:02d}")')
# shellcheck disable=SC2086
"$sky" predict --csv "${sites[@]}" 2012-06-05 $times >"$work/predicted.csv"
for n in 100000 1000000; do
  python3 bench/make_log.py "$work/predicted.csv" "$n" >"$work/log$n.csv"
done
python3 bench/make_log.py --distinct 10000 >"$work/distinct.csv"

# Best of three runs: elapsed and user seconds, peak resident KiB.
measure() {
  local name=$1 lines=$2 log=$3 best=""
  shift 3
  for _ in 1 2 3; do
    local figures
    figures=$(/usr/bin/time -f "%e %U %M" "$sky" reduce "${sites[@]}" "$@" "$log" 2>&1 >/dev/null)
    if [ -z "$best" ] || awk -v a="$figures" -v b="$best" 'BEGIN { split(a, x); split(b, y); exit !(x[1] < y[1]) }'; then
      best=$figures
    fi
  done
  read -r elapsed user peak <<<"$best"
  awk -v n="$lines" -v e="$elapsed" -v u="$user" -v m="$peak" -v name="$name" 'BEGIN {
    printf "%-34s %9d lines  %6.2f s  %9.0f obs/s  (%9.0f per CPU second)  peak %6.1f MiB\n",
           name, n, e, n / e, n / (u > 0 ? u : 1e-9), m / 1024 }'
}

echo "== reduce"
measure "720 instants, table" 100000 "$work/log100000.csv"
measure "720 instants, table" 1000000 "$work/log1000000.csv"
measure "720 instants, --csv" 1000000 "$work/log1000000.csv" --csv
measure "720 instants, --json" 1000000 "$work/log1000000.csv" --json
measure "every line its own instant, table" 10000 "$work/distinct.csv"
