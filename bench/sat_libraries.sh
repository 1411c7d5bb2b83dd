#!/usr/bin/env bash
# The SAT methods on each SAT library, side by side in one run of the benchmark runner
# (bench/compare.py): the fixed, seeded hard set of planted satisfiable problems at a 20 s limit,
# then, when named, other sets (e.g. the shared ones) at a 10 s limit. The runner checks every
# substitution and reports solved, PAR-2 and the seconds of encoding and of search per library.
#
#   bench/sat_libraries.sh [--kelvane BIN] [--baseline BIN] [--set DIR]... [--hard-count N]
#                          [--hard-seed N] [-j N] [--out DIR]
#
# --baseline adds another kelvane build (its own library) as a third column, e.g. the build before
# a change. Keep -j at 4 or less on a shared machine: the figures are wall-clock times.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
kelvane=$here/../build/kelvane
baseline=""
sets=()
hard_count=100
hard_seed=1
jobs=4
out=out/sat-libraries
while [ $# -gt 0 ]; do
  case $1 in
    --kelvane) kelvane=$2; shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    --set) sets+=("$2"); shift 2 ;;
    --hard-count) hard_count=$2; shift 2 ;;
    --hard-seed) hard_seed=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
  esac
done
if [ ! -f "$here/compare.py" ]; then
  echo "bench/compare.py, the benchmark runner, is missing" >&2
  exit 2
fi

solvers=()
if [ -n "$baseline" ]; then
  solvers+=(--solver "kelvane,label=baseline,bin=$baseline")
fi
for library in minisat cadical; do
  solvers+=(--solver "kelvane,label=$library,bin=$kelvane,flags=--sat-library $library")
done

python3 "$here/compare.py" --hard-set --hard-seed "$hard_seed" --hard-count "$hard_count" \
  "${solvers[@]}" --kelvane "$kelvane" --limit 20 -j "$jobs" --out "$out/hard"
if [ ${#sets[@]} -gt 0 ]; then
  set_args=()
  for s in "${sets[@]}"; do
    set_args+=(--set "$s")
  done
  python3 "$here/compare.py" "${set_args[@]}" "${solvers[@]}" --kelvane "$kelvane" --limit 10 \
    -j "$jobs" --out "$out/sets"
fi
