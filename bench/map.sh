#!/usr/bin/env bash
# quorvel-sky map's benchmark: the world map of 2012 drawn whole (the transit
# fitted, 16,471 sites' contacts on the grid, the lines placed by the
# site-contact search, the SVG written), with Delisle's leverage (three times
# the contacts), and as PNG through the renderer. Target: each under 2 s.
# In the same run, the floor (contacts of the transit at one site: finding
# the transit, which every map does first) and a peer (plot's figure of the
# same transit for two sites). Wall-clock seconds, median of 5, and user
# seconds of that run.
# Environment: QUORVEL_BENCH_SKIP_BUILD=1 to measure the program already built;
# QUORVEL_BENCH_PRESET (default release) the build to measure.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sky-common.sh
source bench/sky-common.sh
sky_bench_setup "${QUORVEL_BENCH_PRESET:-release}" quorvel-sky quorvel-sky-render
export QUORVEL_SKY_RENDER=${sky%/sky/quorvel-sky}/render/quorvel-sky-render

# median NAME COMMAND...: runs the command 5 times, prints the median wall
# time and its user time.
median() {
  local name=$1
  shift
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%e %U" "$@" 2>&1 >/dev/null | tail -n 1
  done | sort -n | sed -n 3p | {
    read -r wall user
    printf '%-34s %6.2f s wall  %6.2f s user\n' "$name" "$wall" "$user"
    echo "$wall" >"$work/$(echo "$name" | tr ' ' _)"
  }
}

echo "== quorvel-sky map 2012-06-05, against a floor and a peer"
median "floor: contacts --site Sydney" "$sky" contacts 2012-06-05 --site Sydney
median "peer: plot, two sites" "$sky" plot 2012-06-05 --site Sydney --site Anchorage -o "$work/p.svg"
median "map (isochrones)" "$sky" map 2012-06-05 --site Sydney -o "$work/m.svg"
median "map --leverage delisle" "$sky" map 2012-06-05 --leverage delisle -o "$work/d.svg"
median "map -o PNG" "$sky" map 2012-06-05 -o "$work/m.png"
for name in "map (isochrones)" "map --leverage delisle" "map -o PNG"; do
  wall=$(cat "$work/$(echo "$name" | tr ' ' _)")
  verdict=$(python3 -c "print('met' if $wall <= 2 else 'MISSED')")
  echo "$name: $wall s, target 2 s: $verdict"
done
