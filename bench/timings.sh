#!/usr/bin/env bash
# quorvel-sky timings' benchmark: a campaign of 10^4 contact timings, 2,500
# observers at 2,500 different sites (each site's contacts predicted three
# times, for the sensitivity: the worst case), reduced by both methods through
# the whole command (reading the log, the predictions, the fit, the table
# written to /dev/null). Target: under a second.
# The log: the contacts of 50 sites from contacts --csv, each site's
# observers spread over a few kilometres around it, with 2 s of noise.
# Environment: QUORVEL_BENCH_SKIP_BUILD=1 to measure the program already built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sky-common.sh
source bench/sky-common.sh
sky_bench_setup release quorvel-sky

echo "== log"
campaign_log_2004 "$work/log.csv"
echo "$(($(wc -l <"$work/log.csv") - 1)) timings"

for method in delisle halley; do
  /usr/bin/time -f "timings --method $method: %e s, %M KiB" \
    "$sky" timings --method "$method" "$work/log.csv" >/dev/null
done
"$sky" timings "$work/log.csv" | sed -n 2,6p
