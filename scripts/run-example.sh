#!/usr/bin/env bash
# Installs what is missing, builds kelvane (Release, warnings on) and solves a shipped example
# (an SMT-LIB script, with the automatic strategy).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF
cmake --build build -j "$(nproc)" --target kelvane kelvane2smt
./build/kelvane "${1:-examples/commuting.smt2}"
