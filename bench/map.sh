#!/usr/bin/env bash
# quorvel-sky map's benchmark: the world map of 2012 drawn whole (the transit
# fitted, 16,471 sites' contacts on the grid, the lines placed by the
# site-contact search, the SVG written), with Delisle's leverage (three times
# the contacts), and as PNG through the renderer. Target: each under 2 s.
# In the same run, the floor (contacts of the transit at one site: finding
# the transit, which every map does first) and a peer (plot's figure of the
# same transit for two sites). Wall-clock seconds, median of 5, and the
# processor seconds (user + system) of that run: on the project's two shared
# cores the wall clock measures the other work as much as this (the load
# average is shown), so the verdict is on the processor's seconds, which
# are what the map costs; on an idle machine both agree.
# Environment: QUORVEL_BENCH_SKIP_BUILD=1 to measure the program already built;
# QUORVEL_BENCH_PRESET (default release) the build to measure.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sky-common.sh
source bench/sky-common.sh
sky_bench_setup "${QUORVEL_BENCH_PRESET:-release}" quorvel-sky quorvel-sky-render

# median NAME COMMAND...: runs the command 5 times, prints the median wall
# time and its user time.
median() {
  local name=$1
  shift
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%e %U %S" "$@" 2>&1 >/dev/null | tail -n 1
  done | sort -n | sed -n 3p | {
    read -r wall user system
    cpu=$(python3 -c "print(round($user + $system, 2))")
    printf '%-34s %6.2f s wall  %6.2f s processor\n' "$name" "$wall" "$cpu"
    echo "$cpu" >"$work/$(echo "$name" | tr ' ' _)"
  }
}

echo "== quorvel-sky map 2012-06-05, against a floor and a peer (load: $(cut -d' ' -f1-3 /proc/loadavg))"
median "floor: contacts --site Sydney" "$sky" contacts 2012-06-05 --site Sydney
median "peer: plot, two sites" "$sky" plot 2012-06-05 --site Sydney --site Anchorage -o "$work/p.svg"
median "map (isochrones)" "$sky" map 2012-06-05 --site Sydney -o "$work/m.svg"
median "map --leverage delisle" "$sky" map 2012-06-05 --leverage delisle -o "$work/d.svg"
median "map -o PNG" "$sky" map 2012-06-05 -o "$work/m.png"
for name in "map (isochrones)" "map --leverage delisle" "map -o PNG"; do
  cpu=$(cat "$work/$(echo "$name" | tr ' ' _)")
  verdict=$(python3 -c "print('met' if $cpu <= 2 else 'MISSED')")
  echo "$name: $cpu processor seconds, target 2 s: $verdict"
done
