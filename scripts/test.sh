#!/usr/bin/env bash
# Installs what is missing, builds kelvane twice and runs every test in both builds:
#   build-sanitize  clang with AddressSanitizer and UndefinedBehaviorSanitizer over the whole
#                   project, plus the libFuzzer targets, which run for a bounded time;
#   build           Release (warnings on), last, so that its summary line ends the output.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVANE_TESTS=ON -DKELVANE_SANITIZE=ON -DKELVANE_FUZZ=ON
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure -j "$jobs")

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=ON
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs"
