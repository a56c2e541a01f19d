#!/usr/bin/env bash
# Memory over an endless run: streams SMALL and then LARGE passes (default
# 10,000 and 1,000,000) of varied answers through the release build and shows
# the peak resident memory of each run (GNU time's %M). A run that holds on to
# anything per pass grows with the passes; quorvel must not. Fails when the
# large run's peak exceeds the small run's by more than MARGIN_KIB (default
# 256) or when a run does not end normally after all its passes.
# QUORVEL_PROGRAM=PATH checks that program instead of building the release.
#
#   scripts/memory-check.sh              10^4 and 10^6 passes
#   scripts/memory-check.sh 1000 100000  quicker
set -euo pipefail
cd "$(dirname "$0")/.."
small=${1:-10000}
large=${2:-1000000}
margin=${MARGIN_KIB:-256}
time=/usr/bin/time  # GNU time; the shell's keyword cannot report memory

# QUORVEL_PROGRAM names a quorvel built as released (CI gives the dev build's);
# without it the release preset builds one.
program=${QUORVEL_PROGRAM:-}
if [[ -z $program ]]; then
  log=$(mktemp)
  cmake --workflow --preset release >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
  rm -f "$log"
  program=$PWD/build/release/quorvel
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The answers: the Sun and the sites once (Enter keeps each default), then
# passes whose texts change in value and length from pass to pass: decimal
# commas, answers refused with the bell and answered again, Enter for the
# previous pass's value, and now and then a number of thousands of digits.
# The two positions never coincide, so no pass ends the run.
passes() {
  python3 - "$1" <<'PY'
import sys
count = int(sys.argv[1])
def one(k):
    zeros = "0" * (k % 23)
    lines = [
        "1,%02d" % (k % 60) if k % 3 else "1.%02d%s" % (k % 60, zeros),
        "0.2%03d%s1" % (k % 1000, zeros),
        "" if k % 5 == 0 else "0.5%d" % (k % 97),
        ("x%d" % k) + "\n0,2" + "0" * (k % 17) + "3" if k % 7 == 0 else "0.22%d" % (k % 89),
        "0.53%s" % ("0" * (k % 4000) + "7" if k % 1000 == 999 else str(k % 71)),
    ]
    return "\n".join(lines) + "\n"
block = "".join(one(k) for k in range(2000))
out = sys.stdout
out.write("\n" * 10)
full, rest = divmod(count, 2000)
for _ in range(full):
    out.write(block)
out.write("".join(one(k) for k in range(rest)))
PY
}

# Peak resident KiB of one run of the given number of passes; the answers and
# the output stream through pipes (10^6 passes write about 1.5 GB).
peak() {
  local n=$1 reports
  reports=$(passes "$n" | "$time" -f %M -o "$work/peak-$n" "$program" |
    grep -c 'Parallax of the Sun' || true)
  if [[ $reports != "$n" ]]; then
    echo "the run of $n passes wrote $reports results blocks" >&2
    return 1
  fi
  cat "$work/peak-$n"
}

small_kib=$(peak "$small")
large_kib=$(peak "$large")
printf 'peak resident memory: %s KiB after %s passes, %s KiB after %s passes\n' \
  "$small_kib" "$small" "$large_kib" "$large"
if ((large_kib > small_kib + margin)); then
  echo "memory grows with the passes (margin ${margin} KiB)" >&2
  exit 1
fi
