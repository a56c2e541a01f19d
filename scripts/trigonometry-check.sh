#!/usr/bin/env bash
# The long check of quorvel's sine, cosine and arc cosine against MPFR's
# correctly rounded ones: the rounding test on millions of seeded arguments
# per range and function (the test suite runs a sample of 10,000), then the
# bounded search for hard arguments whose findings
# tests/compute/trigonometry_hard_cases.inc keeps.
#
#   scripts/trigonometry-check.sh [ARGUMENTS_PER_RANGE [SEARCH_PER_RANGE]]
#
# Defaults: 2,000,000 and 10,000,000 (about ten and five minutes on two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
arguments=${1:-2000000}
search=${2:-10000000}

cmake --preset dev >/dev/null
cmake --build build/dev -j2 --target trigonometry_rounding_tests trigonometry_hard_case_search
echo "== $arguments arguments per range and function against MPFR"
QUORVEL_TRIG_ARGUMENTS=$arguments build/dev/tests/trigonometry_rounding_tests
echo "== the nearest to a midpoint among $search arguments per range"
build/dev/tests/trigonometry_hard_case_search "$search"
