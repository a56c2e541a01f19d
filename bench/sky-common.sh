# shellcheck shell=bash
# Sourced by quorvel-sky's benchmarks (sky.sh, reduce.sh, timings.sh, serve.sh), from the
# repository's root.
#
# sky_bench_setup PRESET TARGET...: builds the targets with the preset (unless
# QUORVEL_BENCH_SKIP_BUILD=1, to measure the build already there), then sets
# $sky to that build's quorvel-sky and $work to a temporary folder that is
# removed when the script ends.
sky_bench_setup() {
  local preset=$1
  shift
  if [ "${QUORVEL_BENCH_SKIP_BUILD:-0}" != 1 ]; then
    echo "== build"
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" --target "$@" -j2 >/dev/null
  fi
  # shellcheck disable=SC2034 # for the script that sources this
  sky=$PWD/build/$preset/sky/quorvel-sky
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# campaign_log_2004 FILE: writes a log of 10^4 contact timings of 2004 to
# FILE (the columns timings reads): 2,500 observers at 50 sites' contacts
# (predicted by $sky contacts --csv), each spread over a few kilometres with
# 2 s of noise.
campaign_log_2004() {
  local i lat lon
  for i in $(seq 0 49); do
    lat=$(python3 -c "print(round(-25 + 80 * ($i * 0.618034 % 1), 3))")
    lon=$(python3 -c "print(round(-5 + 60 * ($i * 0.414214 % 1), 3))")
    "$sky" contacts 2004-06-08 --site "$lat,$lon" --csv | tail -n +2
  done >"$work/contacts.csv"
  python3 - "$work/contacts.csv" >"$1" <<'PY'
import csv, random, sys
rng = random.Random(10000)
rows = list(csv.reader(open(sys.argv[1])))
print("observer,lat,lon,height,contact,time,sigma")
for site in range(50):
    contacts = rows[4 * site:4 * site + 4]
    for k in range(50):
        dlat, dlon = rng.uniform(-0.03, 0.03), rng.uniform(-0.03, 0.03)
        for c in contacts:
            h, m, s = c[5][11:].split(":")
            t = int(h) * 3600 + int(m) * 60 + float(s) + rng.gauss(0, 2)
            tenths = round(t * 10)  # rounded once, so that no time reads 59.96 as "60.0"
            print(f"s{site}o{k},{float(c[1]) + dlat:.5f},{float(c[2]) + dlon:.5f},{c[3]},{c[4]},"
                  f"{c[5][:11]}{tenths // 36000:02d}:{tenths // 600 % 60:02d}:"
                  f"{tenths % 600 // 10:02d}.{tenths % 10},2")
PY
}
