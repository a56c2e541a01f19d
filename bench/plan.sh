#!/usr/bin/env bash
# quorvel-sky plan's benchmark: a plan of 200 sites over the transit of 2012,
# whose 19,900 pairs each get the stretches both sites see. The floor, in the
# same run: the plan of one site, times 200 (what the sites cost without
# their pairs). Target: 200 sites within 10 s, and the pairs costing no more
# than the sites themselves (the run under twice the floor), where each pair
# once sampled the ephemeris anew (1,240 s).
# Environment: QUORVEL_BENCH_SKIP_BUILD=1 to measure the program already built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sky-common.sh
source bench/sky-common.sh
sky_bench_setup release quorvel-sky

# 200 sites spread over the Earth by the golden ratio.
sites=()
for i in $(seq 0 199); do
  sites+=(--site "$(python3 -c "print('%.3f,%.3f' % (-60 + 130 * ($i * 0.618034 % 1), -180 + 360 * ($i * 0.414214 % 1)))")")
done

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  python3 -c "print('%.3f' % ($end - $start))"
}

one=$(seconds "$sky" plan "${sites[@]:0:2}" 2012-06-06)
many=$(seconds "$sky" plan "${sites[@]}" 2012-06-06)
floor=$(python3 -c "print('%.2f' % (200 * $one))")
echo "plan, one site:   $one s (floor for 200 sites: $floor s)"
echo "plan, 200 sites:  $many s"
python3 - "$many" "$floor" <<'PY'
import sys
many, floor = float(sys.argv[1]), float(sys.argv[2])
ok = many <= 10 and many <= 2 * floor
print("target (within 10 s, under twice the floor):", "met" if ok else "MISSED")
sys.exit(0 if ok else 1)
PY
