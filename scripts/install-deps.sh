#!/usr/bin/env bash
# Installs the Debian packages kelvane builds and tests with, when missing.
# Usage: scripts/install-deps.sh [build|test|bench]
set -euo pipefail

build_packages=(cmake g++ make flex libfl-dev gperf libboost-program-options-dev libboost-dev minisat
                libcadical-dev libisl-dev libgmp-dev libmimalloc-dev
                libtsl-ordered-map-dev)
test_packages=(googletest libgtest-dev z3 cvc5 clang libclang-rt-dev)
bench_packages=(python3-matplotlib z3 cvc5)

wanted=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then
  wanted+=("${test_packages[@]}")
fi
if [ "${1:-build}" = bench ]; then
  wanted+=("${bench_packages[@]}")
fi

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
