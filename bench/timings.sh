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
for i in $(seq 0 49); do
  lat=$(python3 -c "print(round(-25 + 80 * ($i * 0.618034 % 1), 3))")
  lon=$(python3 -c "print(round(-5 + 60 * ($i * 0.414214 % 1), 3))")
  "$sky" contacts 2004-06-08 --site "$lat,$lon" --csv | tail -n +2
done >"$work/contacts.csv"
python3 - "$work/contacts.csv" >"$work/log.csv" <<'PY'
import csv, random, sys
rng = random.Random(10000)
rows = list(csv.reader(open(sys.argv[1])))
print("observer,lat,lon,height,contact,time,sigma")
for site in range(50):
    contacts = rows[4 * site:4 * site + 4]
    for k in range(50):
        dlat, dlon = rng.uniform(-0.03, 0.03), rng.uniform(-0.03, 0.03)
        for row in contacts:
            h, m, s = row[5].split("T")[1].split(":")
            t = int(h) * 3600 + int(m) * 60 + float(s) + rng.gauss(0, 2)
            print("o%d-%d,%.4f,%.4f,0,%s,2004-06-08T%02d:%02d:%04.1f,2" % (
                site, k, float(row[1]) + dlat, float(row[2]) + dlon, row[4],
                t // 3600, t // 60 % 60, round(t % 60, 1) if round(t % 60, 1) < 60 else 59.9))
PY
echo "$(($(wc -l <"$work/log.csv") - 1)) timings"

for method in delisle halley; do
  /usr/bin/time -f "timings --method $method: %e s, %M KiB" \
    "$sky" timings --method "$method" "$work/log.csv" >/dev/null
done
"$sky" timings "$work/log.csv" | sed -n 2,6p
