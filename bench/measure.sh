#!/usr/bin/env bash
# quorvel-sky measure's benchmark: accuracy, honesty of sigma, orientation
# from a path, two sites' series paired by reduce, and speed on a
# 24-megapixel JPEG, on synthetic photographs made from a documented physical
# model (bench/synthetic_sun.py). Goals and parts: bench/measure_bench.py.
# Needs Debian's python3-numpy and python3-pil.
# Environment: QUORVEL_BENCH_SKIP_BUILD=1 to measure the build already there;
# QUORVEL_BENCH_IMAGES (16) and QUORVEL_BENCH_PAIR_IMAGES (14 a site) for
# more or fewer photographs; QUORVEL_BENCH_PARTS to run some parts only;
# QUORVEL_BENCH_CHECK=FILE.png to keep the orientation's check picture;
# QUORVEL_BENCH_WORK=FOLDER to keep the photographs there and reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sky-common.sh
source bench/sky-common.sh
sky_bench_setup bench quorvel-sky quorvel-sky-measure quorvel-sky-render vips_decode
/usr/bin/python3 bench/measure_bench.py "$sky" "${QUORVEL_BENCH_WORK:-$work}"
