#!/usr/bin/env bash
# Runs ctest with the arguments that follow the system's name and ends with one line for the
# CI log that says how many tests ran there, in all and by kind (the labels the test programs
# carry: core, Qt windows, Win32 windows), for example
#   == tests run on Linux: 598 of 598 (core 553, qt-windows 45); 0 skipped, 0 failed
# The exit status is ctest's.
# Usage: run-ctest.sh SYSTEM CTEST_ARGUMENTS...
set -uo pipefail
system=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest "$@" | tee "$log"
status=${PIPESTATUS[0]}

# "100% tests passed, 0 tests failed out of 598", and one "***Skipped" per skipped test.
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
failed=$(sed -n 's/.* \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -n 1)
skipped=$(grep -c '\*\*\*Skipped' "$log")
# "core   =  45.67 sec*proc (553 tests)" under "Label Time Summary:".
kinds=$(sed -n '/^Label Time Summary:/,/^$/s/^\([A-Za-z0-9-]*\) *=.*(\([0-9]*\) tests\{0,1\}).*/\1 \2/p' "$log" |
        paste -sd, - | sed 's/,/, /g')
if [ -z "$total" ]; then
  echo "== tests run on $system: none (ctest gave no summary)"
else
  echo "== tests run on $system: $((total - skipped)) of $total${kinds:+ ($kinds)}; $skipped skipped, ${failed:-0} failed"
fi
exit "$status"
