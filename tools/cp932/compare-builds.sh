#!/bin/sh
# Dumps the code page 932 conversion of the Linux build and of the Windows build (under
# Wine) and compares them line by line: both must write and read the same bytes.
#   tools/cp932/compare-builds.sh [LINUX_BUILD] [WINDOWS_BUILD]
set -eu
linux=${1:-build}
windows=${2:-build-windows}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$linux/veltrano-cp932-table" "$out/linux.txt"
WINEPREFIX=${WINEPREFIX:-$(cd "$windows" && pwd)/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  wine "$windows/veltrano-cp932-table.exe" "$(winepath -w "$out/windows.txt" 2>/dev/null || echo "Z:$out/windows.txt")"
if diff "$out/linux.txt" "$out/windows.txt" >"$out/diff.txt"; then
  echo "code page 932: the two builds agree on all $(wc -l <"$out/linux.txt") lines"
else
  echo "code page 932: $(grep -c '^<' "$out/diff.txt") lines differ between the two builds:"
  head -40 "$out/diff.txt"
  exit 1
fi
