#!/usr/bin/env bash
# quorvel-sky's benchmark: builds the library's micro-benchmarks and the
# program with the bench preset (optimised as the release program), and
# measures, with the targets of the ephemeris:
#   - one almanac plus one predict instant (two sites) within 50 us, a whole
#     transit's contacts within 10 ms (micro-benchmarks, in-process);
#   - almanac of 10^4 instants of one transit day in one run, within 0.5 s;
#   - contacts of one transit, the whole command;
#   - reduce of 10^5 lines, each its own instant within the transit, at
#     10^5 observations a second or more;
#   - the same almanac and contacts done by a peer, the npm package
#     astronomy-engine, in the same run, when node and npm are at hand (it is
#     installed into a temporary folder, never into the repository).
# Elapsed times are the best of three runs. Environment:
# QUORVEL_BENCH_SKIP_BUILD=1 measures the build already there.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sky-common.sh
source bench/sky-common.sh
sky_bench_setup bench sky_micro quorvel-sky

echo "== quorvel-sky micro-benchmarks"
build/bench/bench/sky_micro --benchmark_min_time=0.5 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep '^BM_'

# Best of three: elapsed seconds of the command, its output to /dev/null
# (the machine is shared: the CPU seconds of that run follow in brackets).
best() {
  local best=""
  for _ in 1 2 3; do
    local t
    t=$( { /usr/bin/time -f "%e %U" "$@" >/dev/null; } 2>&1 | tail -n 1)
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { split(a, x); split(b, y); exit !(x[1] < y[1]) }'; then
      best=$t
    fi
  done
  awk -v t="$best" 'BEGIN { split(t, x); printf "%s (%s)", x[1], x[2] }'
}

# 10^4 instants of 2012-06-05/06, 8.64 s apart from 20:00 UT.
python3 -c '
for i in range(10000):
    t = 20 * 3600 + i * 8.64
    day, t = ("2012-06-05", t) if t < 86400 else ("2012-06-06", t - 86400)
    h, rest = divmod(t, 3600)
    m, s = divmod(rest, 60)
    print(f"{day} {int(h):02d}:{int(m):02d}:{s:06.3f}")' >"$work/instants.txt"
python3 bench/make_log.py --distinct 100000 >"$work/distinct.csv"

echo "== quorvel-sky runs (best of 3, elapsed)"
printf '%-48s %s s  (target 0.5 s)\n' "almanac, 10^4 instants of one day, --venus --csv" \
  "$(best "$sky" almanac --instants "$work/instants.txt" --venus --csv)"
printf '%-48s %s s  (the whole command; 10 ms for the search)\n' \
  "contacts 2012-06-05, from a site" "$(best "$sky" contacts 2012-06-05 --site 21.307,-157.858)"
figures=$(best "$sky" reduce --site1 -33.862,151.205 --site2 61.167,-149.983 "$work/distinct.csv")
printf '%-48s %s s  = %s observations/s (target 100000)\n' \
  "reduce, 10^5 lines, each its own instant" "$figures" \
  "$(awk -v f="$figures" 'BEGIN { split(f, x); printf "%.0f", 100000 / x[1] }')"

echo "== peer: astronomy-engine (npm), the same work"
if command -v node >/dev/null && command -v npm >/dev/null &&
    (cd "$work" && npm install --silent --no-audit --no-fund astronomy-engine >/dev/null 2>&1); then
  node bench/peer_astronomy_engine.cjs "$work"
else
  echo "(node or npm, or the package, not at hand: no peer measured)"
fi
