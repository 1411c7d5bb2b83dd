#!/usr/bin/env bash
# Runs one end-to-end case and compares standard output, standard error and exit status exactly.
#
# A case is a folder holding:
#   args      the program's arguments, one per line (paths are relative to the case folder)
#   stdout    the expected standard output
#   stderr    the expected standard error (missing means empty)
#   status    the expected exit status
#   *.eq      problem files the arguments name
#   stdin     optional standard input
#   expected.outfile
#             optional: the file the program is expected to write. An args line that is exactly
#             @outfile@ stands for that file's path, which lies in the run's temporary folder, so
#             that no case writes into the source tree.
#   wrapper   optional command prefix on one line, split at blanks, that the program is run under
#             (e.g. "prlimit --cpu=100:100" to start it under a finite hard limit)
#   unsanitized-only  optional; the case limits the address space, which AddressSanitizer's
#             reserved shadow memory cannot live with, so it is skipped (status 77) in such builds
# With KELVANE_E2E_VERDICTS_ONLY=1 only the exit status and the verdict lines of standard output
# are compared: a run whose settings may change the solution printed (KELVANE_THREADS, say) must
# still give every verdict of the table. Progress lines, which a slow run prints before its
# verdict on the same line, are masked first.
# Parts of the output that change from build to build or run to run are masked on both sides:
# the build date and revision of the banner, milliseconds of timings, peak memory and progress
# lines.
set -u
program=$1
case_dir=$2
cd "$case_dir" || exit 2

actual=$(mktemp -d)
trap 'rm -rf "$actual"' EXIT
outfile=$actual/outfile

args=()
if [ -f args ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ "$line" = @outfile@ ] && line=$outfile
    args+=("$line")
  done < args
fi

if [ -f unsanitized-only ] && ldd "$program" 2>/dev/null | grep -q libasan; then
  echo "skipped: $(cat unsanitized-only)"
  exit 77
fi

wrapper=()
if [ -f wrapper ]; then
  read -r -a wrapper < wrapper
fi
if [ -f stdin ]; then
  "${wrapper[@]}" "$program" "${args[@]}" < stdin > "$actual/stdout" 2> "$actual/stderr"
else
  "${wrapper[@]}" "$program" "${args[@]}" < /dev/null > "$actual/stdout" 2> "$actual/stderr"
fi
echo $? > "$actual/status"

mask() {
  sed -E \
    -e 's/^kelvane 0\.2 \([A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}\)$/kelvane 0.2 (DATE)/' \
    -e 's/^Revision: .*/Revision: REV/' \
    -e 's/ : [0-9.e+-]+ milliseconds$/ : N milliseconds/' \
    -e 's/\(peak [0-9]+ MiB\)/(peak N MiB)/g' \
    -e 's#[-/|\\] [0-9]+\r##g' \
    "$1"
}

verdicts() {
  grep -E '^(sat|unsat|unknown|Found a solution|Equation has no solution( due to set bounds)?|Equation might have solution|Ran out of memory)$' "$1"
}

failed=0
streams="stdout stderr status"
if [ "${KELVANE_E2E_VERDICTS_ONLY:-0}" = 1 ]; then
  streams=status
  expected_out=stdout
  [ -f "$expected_out" ] || expected_out=/dev/null
  if ! diff -u --label "expected verdicts" --label "actual verdicts" \
       <(mask "$expected_out" | verdicts /dev/stdin) <(mask "$actual/stdout" | verdicts /dev/stdin) \
       > "$actual/diff.verdicts"; then
    failed=1
  fi
fi
for stream in $streams; do
  expected_file=$stream
  [ -f "$expected_file" ] || expected_file=/dev/null
  if ! diff -u --label "expected $stream" --label "actual $stream" \
       <(mask "$expected_file") <(mask "$actual/$stream") > "$actual/diff.$stream"; then
    failed=1
  fi
done
if [ "${KELVANE_E2E_VERDICTS_ONLY:-0}" != 1 ] && [ -f expected.outfile ] &&
   ! diff -u --label "expected outfile" --label "actual outfile" \
       expected.outfile "$outfile" > "$actual/diff.outfile" 2>&1; then
  failed=1
fi

if [ $failed -ne 0 ]; then
  echo "FAILED: $case_dir"
  echo "command: ${wrapper[*]} $(basename "$program") ${args[*]}"
  for f in *.eq; do
    [ -f "$f" ] || continue
    echo "--- problem $f"
    cat "$f"
  done
  cat "$actual"/diff.* 
  exit 1
fi
exit 0
