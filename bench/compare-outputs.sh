#!/usr/bin/env bash
# Converts the same drawings with two builds of veltrano-cli and compares what they write,
# byte for byte: a change that is meant to make the program faster must not change a byte.
#
#   bench/compare-outputs.sh OLD_CLI NEW_CLI DRAWING_OR_FOLDER...
#
# Each .jww and .jwc file given (or found at the top of a given folder) is converted by both
# programs with the example names, with the names in the Unicode form, and with the SXF user
# colour and line-type names set; the written files, the exit status and the report must be
# the same. So must what `info` shows of every file given or found (figure files too) and
# what `list` shows of every folder given. Prints one line per comparison and exits 1 at the
# first difference.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 OLD_CLI NEW_CLI DRAWING_OR_FOLDER..." >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
names="$here/examples/layer-names.csv"
work=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Each program runs from a folder of its own, so that both use the same (absent) settings file.
mkdir -p "$work/old-bin" "$work/new-bin"
cp "$1" "$work/old-bin/veltrano-cli"
cp "$2" "$work/new-bin/veltrano-cli"
shift 2

drawings=() files=() folders=()
for arg in "$@"; do
  if [ -d "$arg" ]; then
    folders+=("$arg")
    while IFS= read -r -d '' f; do drawings+=("$f"); done \
      < <(find "$arg" -maxdepth 1 -type f \( -iname '*.jww' -o -iname '*.jwc' \) -print0 | sort -z)
    while IFS= read -r -d '' f; do files+=("$f"); done \
      < <(find "$arg" -maxdepth 1 -type f \( -iname '*.jw?' -o -iname '*.bak' -o -iname '*.bk?' \) -print0 | sort -z)
  else
    drawings+=("$arg")
    files+=("$arg")
  fi
done
[ ${#drawings[@]} -gt 0 ] || { echo "no drawings to compare" >&2; exit 2; }

run() {  # run WHICH SETTING ARGS...
  local which=$1 setting=$2
  shift 2
  local dest="$work/$setting/$which"
  mkdir -p "$dest"
  local status=0
  "$work/$which-bin/veltrano-cli" convert -d "$dest" "$@" "${drawings[@]}" \
    > "$work/$setting/$which.out" 2> "$work/$setting/$which.err" || status=$?
  echo "$status" > "$work/$setting/$which.status"
  # The report names the destination folder: compare it with the folder's name taken out.
  sed -i "s#$dest#DEST#g" "$work/$setting/$which.out" "$work/$setting/$which.err"
}

compare() {  # compare SETTING ARGS...
  local setting=$1
  shift
  run old "$setting" "$@"
  run new "$setting" "$@"
  local files
  files=$(cd "$work/$setting/old" && find . -type f | sort | wc -l)
  if ! diff -r "$work/$setting/old" "$work/$setting/new" > "$work/diff.txt" ||
     ! cmp -s "$work/$setting/old.status" "$work/$setting/new.status" ||
     ! cmp -s "$work/$setting/old.out" "$work/$setting/new.out" ||
     ! cmp -s "$work/$setting/old.err" "$work/$setting/new.err"; then
    echo "$setting: the outputs differ" >&2
    head -20 "$work/diff.txt" >&2
    diff "$work/$setting/old.out" "$work/$setting/new.out" | head -20 >&2 || true
    diff "$work/$setting/old.err" "$work/$setting/new.err" | head -20 >&2 || true
    exit 1
  fi
  echo "$setting: ${#drawings[@]} drawings, $files files written, the same bytes (exit status $(cat "$work/$setting/old.status"))"
}

compare names --names "$names"
compare unicode --names "$names" --unicode
compare sxf --names "$names" --sxf-colors "色" --sxf-linetypes "線種"

# What the two programs print, with the exit status: the same for both.
same_output() {  # same_output WHAT ARGS...
  local what=$1
  shift
  local which
  for which in old new; do
    local status=0
    "$work/$which-bin/veltrano-cli" "$@" > "$work/$what.$which.out" 2> "$work/$what.$which.err" || status=$?
    echo "$status" >> "$work/$what.$which.out"
  done
  if ! cmp -s "$work/$what.old.out" "$work/$what.new.out" || ! cmp -s "$work/$what.old.err" "$work/$what.new.err"; then
    echo "$what: the outputs differ" >&2
    diff "$work/$what.old.out" "$work/$what.new.out" | head -20 >&2 || true
    diff "$work/$what.old.err" "$work/$what.new.err" | head -20 >&2 || true
    exit 1
  fi
}

same_output info info --json "${files[@]}"
echo "info: ${#files[@]} files, the same report"
for folder in "${folders[@]}"; do
  for filter in all jww jwc; do same_output list list --json --filter "$filter" "$folder"; done
  echo "list: $folder, the same rows"
done
