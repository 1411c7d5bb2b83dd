#!/usr/bin/env bash
# Runs one fuzz target: first every input kept in its regression folder, once each, then a
# time-bounded fuzzing run from a seed corpus of the fixture problems and generated problems.
#
# Usage: run_fuzzer.sh FUZZER SECONDS WORK_DIR REGRESSION_DIR PREFIX GENERATOR SOURCE_DIR [SEEDS...]
#   PREFIX     "byte" when the target reads a leading choice byte before the problem, else "none"
#   GENERATOR  the problem generator (kelvane_gen)
#   SEEDS      further folders whose files all join the seed corpus as they are
# A dictionary fuzz/dictionaries/NAME.dict, NAME the fuzzer's file name, is used when present.
# A crash leaves the input in WORK_DIR and prints it, to be kept in REGRESSION_DIR.
set -u
fuzzer=$1 seconds=$2 work=$3 regressions=$4 prefix=$5 generator=$6 source=$7
shift 7
extra_seeds=("$@")

rm -rf "$work"
mkdir -p "$work/corpus" "$work/seeds" "$work/generated"

shopt -s nullglob
kept=("$regressions"/*)
if [ ${#kept[@]} -gt 0 ]; then
  "$fuzzer" -timeout=20 -rss_limit_mb=4096 "${kept[@]}" > "$work/regressions.log" 2>&1 || {
    cat "$work/regressions.log"
    echo "FAILED: a kept input fails again"
    exit 1
  }
  echo "replayed ${#kept[@]} kept inputs"
fi

# The first byte picks the method, so the clause the generator writes only has to parse.
for method in SatGlucose Reachability; do
  mkdir -p "$work/generated/$method"
  "$generator" --seed 17 --count 15 --out "$work/generated/$method" --method "$method"
done
n=0
for seed in "$source"/tests/e2e/*/*/*.eq "$work"/generated/*/*.eq; do
  n=$((n + 1))
  if [ "$prefix" = byte ]; then
    # Every method and number, with and without the simplifiers (the high bit).
    { printf "\\$(printf '%03o' $((n % 64 + (n / 64 % 2) * 128)))"; cat "$seed"; } > "$work/seeds/$n"
  else
    cp "$seed" "$work/seeds/$n"
  fi
done
for folder in "${extra_seeds[@]}"; do
  for seed in "$folder"/*; do
    n=$((n + 1))
    cp "$seed" "$work/seeds/$n"
  done
done
echo "seeded with $n problems"

dictionary=()
if [ -f "$source/fuzz/dictionaries/$(basename "$fuzzer").dict" ]; then
  dictionary=(-dict="$source/fuzz/dictionaries/$(basename "$fuzzer").dict")
fi

# A fixed seed keeps the test's runs alike (FUZZ_SEED picks another for a longer hunt).
"$fuzzer" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
  -max_len=512 -print_final_stats=1 -artifact_prefix="$work/" "${dictionary[@]}" \
  "$work/corpus" "$work/seeds" > "$work/fuzz.log" 2>&1
status=$?
tail -n 20 "$work/fuzz.log"
if [ $status -ne 0 ]; then
  for artifact in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
    echo "--- $artifact (base64)"
    base64 "$artifact"
  done
  echo "FAILED: keep the input above in $regressions"
  exit 1
fi
exit 0
