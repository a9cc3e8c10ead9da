#!/usr/bin/env bash
# Renders the same drawings with two builds of veltrano-cli and compares the SVGs byte for
# byte: a change that is meant to make the picture faster must not change what it draws.
#
#   bench/compare-svgs.sh OLD_CLI NEW_CLI DRAWING_OR_FOLDER...
#
# Each .jww and .jwc file given (or found at the top of a given folder) is rendered on a
# light and a dark background, with one layer and one group highlighted; the SVG, the exit
# status and the messages must be the same. Prints one line per drawing and exits 1 if any
# differed (each difference is listed with the first differing line).
set -uo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 OLD_CLI NEW_CLI DRAWING_OR_FOLDER..." >&2
  exit 2
fi
old=$1 new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=()
for arg in "$@"; do
  if [ -d "$arg" ]; then
    while IFS= read -r -d '' f; do files+=("$f"); done \
      < <(find "$arg" -maxdepth 1 -type f \( -iname '*.jww' -o -iname '*.jwc' \) -print0 | sort -z)
  else
    files+=("$arg")
  fi
done

status=0
for f in "${files[@]}"; do
  same=1
  for opts in "" "--background dark" "--layer 0-0 --highlight" "--group 1 --highlight --width 300"; do
    # shellcheck disable=SC2086
    "$old" render "$f" $opts -o "$work/old.svg" >"$work/old.out" 2>&1; echo "exit $?" >>"$work/old.out"
    # shellcheck disable=SC2086
    "$new" render "$f" $opts -o "$work/new.svg" >"$work/new.out" 2>&1; echo "exit $?" >>"$work/new.out"
    [ -f "$work/old.svg" ] || : >"$work/old.svg"
    [ -f "$work/new.svg" ] || : >"$work/new.svg"
    if ! cmp -s "$work/old.svg" "$work/new.svg" || ! cmp -s "$work/old.out" "$work/new.out"; then
      same=0
      echo "DIFFERENT: $f [$opts]"
      diff "$work/old.svg" "$work/new.svg" | head -4
      diff "$work/old.out" "$work/new.out" | head -4
    fi
    rm -f "$work/old.svg" "$work/new.svg"
  done
  if [ $same = 1 ]; then echo "same: $f"; else status=1; fi
done
exit $status
