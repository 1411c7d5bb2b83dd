#!/usr/bin/env bash
# Runs an end-to-end case whose files are too big to keep in the repository: MAKER writes the
# case folder (the format of run_case.sh; big inputs are named *.big so that a failure does not
# print them), then run_case.sh runs it. A failure's difference is cut short.
#
# Usage: run_generated.sh PROGRAM MAKER CASE_DIR
set -u
program=$1 maker=$2 case_dir=$3
here=$(dirname "$0")

rm -rf "$case_dir"
mkdir -p "$case_dir"
if ! (cd "$case_dir" && bash "$maker"); then
  echo "FAILED: the maker $maker"
  exit 1
fi
bash "$here/run_case.sh" "$program" "$case_dir" > "$case_dir.log" 2>&1
status=$?
head -c 20000 "$case_dir.log"
[ $status -eq 0 ] && rm -rf "$case_dir" "$case_dir.log"
exit $status
