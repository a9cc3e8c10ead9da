#!/usr/bin/env bash
# The demo of `make demo`: writes three example drawings (JWW 6.00, JWW 7.00 with a bound
# image, JWC) into a temporary folder, converts them with examples/layer-names.csv and
# shows the names before and after.
set -euo pipefail

build=${1:-build}
here=$(cd "$(dirname "$0")/../.." && pwd)
cli="$build/veltrano-cli"
gen="$build/veltrano-demo-gen"
names="$here/examples/layer-names.csv"
for program in "$cli" "$gen"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program was not built" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-demo-XXXXXX")
mkdir "$work/drawings" "$work/converted"

if [ -t 1 ]; then bold=$'\033[1m' plain=$'\033[0m'; else bold= plain=; fi
step() { printf '\n%s== %s%s\n' "$bold" "$*" "$plain"; }
run() { printf '$ %s\n' "veltrano-cli ${*//$work/\$DEMO}"; "$cli" "$@"; }
# The facts of a drawing with its group names and the layers of group 0 (the full
# listing has all 256 layer names), in the language the command line speaks here.
brief() {
  run info "$1" | grep -E '^[^ ]|memo:|entities:|block definitions:|bound images:|layer groups|group [0-9A-F]:|layer 0-|メモ：|要素：|ブロック定義：|同梱画像：|レイヤグループ|グループ [0-9A-F]：|レイヤ 0-'
}

step "Example drawings written by veltrano-demo-gen into \$DEMO=$work/drawings"
"$gen" "$work/drawings"
run list "$work/drawings"

step "Names before"
for f in "$work"/drawings/*; do brief "$f"; echo; done

(cd "$work/drawings" && sha256sum -- * >"$work/sources.sha256")

step "The names file examples/layer-names.csv goes into a settings file"
run names import "$names" -s "$work/veltrano.dat"

step "Dry run: what would change in the JWC drawing (first lines)"
run convert -s "$work/veltrano.dat" -d "$work/converted" --dry-run "$work/drawings/plan.jwc" >"$work/dry-run.txt"
head -n 12 "$work/dry-run.txt"
echo "... ($(wc -l <"$work/dry-run.txt") lines in all)"

step "Conversion"
run convert -s "$work/veltrano.dat" --names "$names" -d "$work/converted" -j 2 "$work"/drawings/*

step "Names after"
for f in "$work"/converted/*; do brief "$f"; echo; done

step "The sources are unchanged"
(cd "$work/drawings" && sha256sum -c "$work/sources.sha256")
run list "$work/converted"
echo "Converted drawings: $work/converted (remove $work when done)"
