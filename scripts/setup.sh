#!/usr/bin/env bash
# Installs the Debian packages a build needs that this machine lacks, then runs
# one of the CMake workflows:
#   scripts/setup.sh release   the programs (quorvel, quorvel-sky), optimised
#   scripts/setup.sh test      the programs and every test, built and run
# Building quorvel alone needs only the compiler and CMake: configure with
# -DQUORVEL_SKY=OFF.
set -euo pipefail
cd "$(dirname "$0")/.."

workflow=${1:-release}
case "$workflow" in
  release) lists=(scripts/packages/program) ;;
  test) lists=(scripts/packages/program scripts/packages/test) ;;
  *) echo "usage: scripts/setup.sh release|test" >&2; exit 2 ;;
esac

# Each list names one Debian package a line; '#' starts a comment.
missing=()
mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "${lists[@]}")
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "== installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --workflow --preset "$workflow"
