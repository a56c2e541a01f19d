#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz, clang) and runs each of them for the
# given number of seconds (default 60), one after the other, starting from the
# seed corpus in fuzz/corpus/<target>. New inputs the fuzzer finds are kept in
# build/fuzz/runs/<target>/corpus, so a later run goes on from them; an input
# that fails is written to build/fuzz/runs/<target>/ and its report shown.
# Exits non-zero when any target failed.
#
#   fuzz/run-all.sh 600      ten minutes each
#   build/fuzz/fuzz/fuzz_text_to_real build/fuzz/runs/text_to_real/crash-...   replays one
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# Every fuzz/NAME.cpp is a target (fuzz/CMakeLists.txt builds them all).
targets=()
for source in fuzz/*.cpp; do
  name=${source##*/}
  targets+=("${name%.cpp}")
done
# Options of a target of its own: the dialogue runs in-process, fast enough for
# inputs of some kilobytes (many passes, long lines) from the start.
declare -A options=([dialogue]="-max_len=8192 -len_control=0")

log=$(mktemp)
cmake --workflow --preset fuzz >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
rm -f "$log"

failed=()
for target in "${targets[@]}"; do
  runs=build/fuzz/runs/$target
  mkdir -p "$runs/corpus"
  echo "== fuzz_$target for ${seconds}s"
  # shellcheck disable=SC2086 # the options are words
  if build/fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      ${options[$target]:-} \
      -print_final_stats=1 -artifact_prefix="$runs/" "$runs/corpus" "fuzz/corpus/$target" \
      >"$runs/log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$runs/log" || true
  else
    failed+=("$target")
    tail -n 60 "$runs/log"
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing: every target ran ${seconds}s without a failure"
