#!/usr/bin/env bash
# Makes every picture in the docs that the programs draw, so that they can be
# remade whenever the drawing changes (docs/geometry.svg is drawn by hand):
#   scripts/make-pictures.sh [PATH-TO-QUORVEL-SKY]
# Without a path, quorvel-sky is built by the release preset first.
set -euo pipefail
cd "$(dirname "$0")/.."

sky=${1:-}
if [ -z "$sky" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target quorvel-sky quorvel-sky-measure quorvel-sky-render \
    >/dev/null
  sky=build/release/sky/quorvel-sky
fi

# The user guide's walk: the transit of 2012 from Sydney and Anchorage, and a
# made-up observing log of it with one misread position.
sites=(--site1 "-33.862,151.205" --site2 "61.167,-149.983")
log=examples/sydney-anchorage-2012.csv
"$sky" plot "${sites[@]}" 2012-06-05 -o docs/transit-2012.svg
"$sky" plot "${sites[@]}" 2012-06-05 --log "$log" -o docs/transit-2012-log.svg
"$sky" plot "${sites[@]}" --results "$log" -o docs/results-2012.svg
# The picture for one class: the transit of 2012 from Sydney.
"$sky" plot --site Sydney 2012-06-05 -o docs/site-2012-sydney.svg
# Halley's pair of 1769: the chords of Vardo and Tahiti (section 11).
"$sky" plot --site1 70:22,31:06 --site2 -17:29,-149:29 1769-06-03 -o docs/chords-1769.svg
# The simulated campaign of 2004: each timing's residual before and after the fit.
"$sky" plot --timings examples/campaign-2004.csv --contact-offsets -o docs/timings-2004.svg
# The world maps of 2012 and 2117 (section 12), and Delisle's map of 2012.
"$sky" map 2012-06-05 --site Sydney --site Honolulu -o docs/map-2012.svg
"$sky" map 2117-12-11 --projection "+proj=robin +lon_0=100" --site Berlin --site Tehran \
  -o docs/map-2117.svg
"$sky" map 2012-06-05 --leverage delisle -o docs/map-2012-delisle.svg
# quorvel-sky measure's check picture (section 13): four synthetic photographs
# of 2012 from Sydney (bench/synthetic_sun.py: Debian's python3-numpy and
# python3-pil), north 23.4 degrees through a star diagonal, oriented by the path.
photos=$(mktemp -d)
trap 'rm -rf "$photos"' EXIT
images=()
for at in "2012-06-05 23:00" "2012-06-06 00:20" "2012-06-06 01:40" "2012-06-06 03:00"; do
  read -r date time <<<"$at"
  xy=$("$sky" predict --csv --site1 Sydney --site2 Sydney "$date" "$time" | grep -v '^#' |
    tail -1 | cut -d, -f3,4)
  image="$photos/sun-${time/:/}.fits"
  /usr/bin/python3 bench/synthetic_sun.py "$image" --width 1000 --height 1000 --radius 420 \
    --x "${xy%,*}" --y "${xy#*,}" --north-angle 23.4 --mirror --spots 3 --cloud 0.7 \
    --time "${date//-/:} $time:00" --seed "${time/:/}"
  images+=("$image")
done
"$sky" measure --site Sydney --orient path --check docs/measure-check.svg "${images[@]}"
echo "made docs/transit-2012.svg, docs/transit-2012-log.svg, docs/results-2012.svg," \
  "docs/site-2012-sydney.svg, docs/chords-1769.svg, docs/timings-2004.svg, docs/map-2012.svg," \
  "docs/map-2117.svg, docs/map-2012-delisle.svg, docs/measure-check.svg"
