#!/usr/bin/env bash
# The benchmark: builds the release program and the benchmark tools, then
# measures, in one run,
#   - passes per second with a streamed observing log, output to /dev/null and
#     output through a pipe to cat (median of several runs, taking turns), the
#     time the pipe adds to quorvel and to the floor program, and quorvel's
#     passes per second through the pipe as a share of the floor program's
#     through the same pipe,
#   - instructions per pass under callgrind (the difference between two log
#     sizes, so that start-up cancels out),
#   - the same time and instructions for the floor program (bench/floor.cpp),
#     which reads the log line by line and writes as many bytes as quorvel,
#     nothing else, and quorvel's ratio to it,
#   - start-up: time and instructions of quorvel on an empty input against an
#     empty C++ program built with the same options,
#   - peak resident memory at 10^4 and 10^6 passes,
#   - the micro-benchmarks of number entry, the formatter and the parallax.
# Environment: QUORVEL_BENCH_PASSES (passes of the timed log, default 3000000),
# QUORVEL_BENCH_RUNS (timed runs, default 5), QUORVEL_BENCH_SKIP_BUILD=1 to
# measure the programs already built, QUORVEL_BENCH_PROGRAM to measure another
# build of quorvel (an earlier one, say) with the same tools.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

passes=${QUORVEL_BENCH_PASSES:-3000000}
runs=${QUORVEL_BENCH_RUNS:-5}
startRuns=1001

# What a fresh machine may lack.
missing=()
command -v valgrind >/dev/null || missing+=(valgrind)
command -v python3 >/dev/null || missing+=(python3)
[ -x /usr/bin/time ] || missing+=(time)
if command -v dpkg >/dev/null && ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
  missing+=(libbenchmark-dev)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing ${missing[*]}"
  apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if [ "${QUORVEL_BENCH_SKIP_BUILD:-0}" != 1 ]; then
  echo "== build"
  cmake --workflow --preset release >/dev/null
  cmake --workflow --preset bench >/dev/null
fi
program=${QUORVEL_BENCH_PROGRAM:-$root/build/release/quorvel}
empty=$root/build/bench/bench/empty_program
emptyDynamic=$root/build/bench/bench/empty_program_dynamic
timer=$root/build/bench/bench/run_timer
floor=$root/build/bench/bench/floor_program
micro=$root/build/bench/bench/quorvel_micro

# An empty working directory: no header file to show.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "== inputs"
for n in 2000 12000 10000 1000000 "$passes"; do
  [ -f "log$n" ] || python3 "$root/bench/make_input.py" "$n" >"log$n"
done
: >empty-input

# Instructions of one run (callgrind): the command's words, then the file
# that is its standard input.
instructions() {
  local input=${*: -1}
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "${@:1:$#-1}" <"$input" \
    >/dev/null 2>"$work/valgrind.log"
  awk '/^(summary|totals):/ { n = $2 } END { print n }' "$work/callgrind.out"
}

# The floor's arguments for a log: quorvel's output bytes per line of the log,
# and the bytes left over, so that it writes as many bytes as quorvel in all.
floorCommand() {
  local bytes lines
  bytes=$("$program" <"$1" | wc -c)
  lines=$(wc -l <"$1")
  echo "$floor $((bytes / lines)) $((bytes % lines))"
}

echo "== passes per second ($passes passes, median of $runs runs; /dev/null and pipe, quorvel and floor)"
floorTimed=$(floorCommand "log$passes")
timed=$("$timer" "$runs" "log$passes" "$program" "|$program" "$floorTimed" "|$floorTimed")
{ read -r passSeconds _; read -r pipeSeconds _; read -r floorSeconds _; read -r floorPipeSeconds _; } <<<"$timed"
passesPerSecond=$(python3 -c "print(round($passes / $passSeconds))")
pipePassesPerSecond=$(python3 -c "print(round($passes / $pipeSeconds))")

echo "== instructions per pass (callgrind, 12000 - 2000 passes; quorvel and floor)"
small=$(instructions "$program" log2000)
large=$(instructions "$program" log12000)
perPass=$(( (large - small) / 10000 ))
# shellcheck disable=SC2046 # the floor's command is split into its words
floorSmall=$(instructions $(floorCommand log2000) log2000)
# shellcheck disable=SC2046
floorLarge=$(instructions $(floorCommand log12000) log12000)
floorPerPass=$(( (floorLarge - floorSmall) / 10000 ))

echo "== start-up (empty input, median of $startRuns runs)"
timed=$("$timer" "$startRuns" empty-input "$program" "$empty")
{ read -r startProgram _; read -r startEmpty _; } <<<"$timed"
startProgramInstr=$(instructions "$program" empty-input)
startEmptyInstr=$(instructions "$empty" empty-input)
dynamicEmptyInstr=$(instructions "$emptyDynamic" empty-input)

echo "== peak resident memory (median of 5 runs each)"
# The resident set counts the program's own pages that happen to be mapped in
# from the page cache, which a busy machine may have evicted: runs take turns
# and the median of each size is taken.
peak() { /usr/bin/time -f %M "$program" <"$1" 2>&1 >/dev/null | tail -1; }
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
peaks4=() peaks6=()
for _ in 1 2 3 4 5; do
  peaks4+=("$(peak log10000)")
  peaks6+=("$(peak log1000000)")
done
peak4=$(median "${peaks4[@]}")
peak6=$(median "${peaks6[@]}")
echo "   10^4 passes: ${peaks4[*]} KiB; 10^6 passes: ${peaks6[*]} KiB"

echo "== micro-benchmarks"
"$micro" --benchmark_min_time=0.3 2>/dev/null | grep '^BM_'

python3 - "$passesPerSecond" "$passSeconds" "$perPass" "$startProgram" "$startEmpty" \
  "$startProgramInstr" "$startEmptyInstr" "$peak4" "$peak6" "$dynamicEmptyInstr" \
  "$pipePassesPerSecond" "$pipeSeconds" "$floorSeconds" "$floorPerPass" "$floorPipeSeconds" <<'EOF'
import sys
(pps, secs, per_pass, t_prog, t_empty, i_prog, i_empty, peak4, peak6, i_dynamic,
 pipe_pps, pipe_secs, floor_secs, floor_per_pass, floor_pipe_secs) = sys.argv[1:]
pps, per_pass, peak4, peak6 = int(pps), int(per_pass), int(peak4), int(peak6)
pipe_pps, floor_per_pass = int(pipe_pps), int(floor_per_pass)
t_ratio = float(t_prog) / float(t_empty)
i_ratio = int(i_prog) / int(i_empty)
# Through a pipe, quorvel against the floor program through the same pipe in
# the same run: the kernel's copying costs both alike, so this share shows
# what quorvel's own work costs there (a share of /dev/null cannot reach 80 %
# for any writer of this volume; the floor program's own share is far lower).
pipe_share = float(floor_pipe_secs) / float(pipe_secs)
floor_pipe_pps = round(int(pps) * float(secs) / float(floor_pipe_secs))
floor_i_ratio = per_pass / floor_per_pass
floor_t_ratio = float(secs) / float(floor_secs)

def verdict(ok):
    return "met" if ok else "MISSED"

print()
print("| figure | value | target |  |")
print("| --- | --- | --- | --- |")
print(f"| passes per second, output to /dev/null | {pps:,} ({float(secs):.2f} s) | >= 500,000 | {verdict(pps >= 500000)} |")
print(f"| passes per second through a pipe to cat, quorvel / floor program through the same pipe | {pipe_pps:,} / {floor_pipe_pps:,} = {pipe_share:.0%} | kept | |")
print(f"| instructions per pass (callgrind) | {per_pass:,} | <= 3,000 | {verdict(per_pass <= 3000)} |")
print(f"| floor program: instructions per pass, quorvel / floor | {per_pass:,} / {floor_per_pass:,} = {floor_i_ratio:.1f} | <= 8 | {verdict(floor_i_ratio <= 8)} |")
print(f"| floor program: time to /dev/null, quorvel / floor | {float(secs):.2f} s / {float(floor_secs):.2f} s = {floor_t_ratio:.1f} | | |")
# The pipe's own cost: the kernel copies every byte into the pipe in the
# writer's time, whatever the writer computes; the floor shows how much.
print(f"| time the pipe adds, quorvel / floor | {float(pipe_secs) - float(secs):.2f} s / {float(floor_pipe_secs) - float(floor_secs):.2f} s | | |")
print(f"| start-up time, quorvel / empty program | {float(t_prog)*1e6:.0f} us / {float(t_empty)*1e6:.0f} us = {t_ratio:.2f} | <= 1.2 | {verdict(t_ratio <= 1.2)} |")
print(f"| start-up instructions, quorvel / empty program | {int(i_prog):,} / {int(i_empty):,} = {i_ratio:.2f} | <= 1.2 | {verdict(i_ratio <= 1.2)} |")
print(f"| peak resident memory, 10^4 / 10^6 passes | {peak4:,} KiB / {peak6:,} KiB | equal | {verdict(peak4 == peak6)} |")
print(f"| (reference) start-up instructions of the empty program linked dynamically | {int(i_dynamic):,} | | |")
EOF
