#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: ctest with the arguments given, in the build's
# own prefix (WINEPREFIX set by the caller). The last line says how many tests ran.
#
# The Wine server and the prefix's services (services.exe, winedevice, explorer...) are started
# here, before ctest, with every descriptor on /dev/null. Started by the first test program
# instead, they would inherit the pipe on which ctest reads that program's test list and keep
# it open, and ctest would wait for the end of the list until its discovery timeout.
set -uo pipefail
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver -p || true  # one may be running already
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
"$(dirname "$0")/../run-ctest.sh" "Windows (Wine)" "$@"
status=$?
wineserver -k || true
exit $status
