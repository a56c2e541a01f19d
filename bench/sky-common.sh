# shellcheck shell=bash
# Sourced by quorvel-sky's benchmarks (sky.sh, reduce.sh, timings.sh), from the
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
