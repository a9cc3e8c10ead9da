#!/usr/bin/env bash
# Puts what the zip and the installer hold into one folder: the stripped programs of a Windows
# build, the texts, the example names file and the example name sets. The Japanese guide gets a byte order mark and
# CR LF line ends, so that every Notepad opens it as UTF-8.
# Usage: stage-dist.sh WINDOWS-BUILD-FOLDER DIST-FOLDER
set -euo pipefail
build=$1 dist=$2
src=$(dirname "$0")/../..
rm -rf "$dist"
mkdir -p "$dist/examples" "$dist/sets"
for exe in veltrano-cli.exe veltrano.exe; do
  x86_64-w64-mingw32-strip -o "$dist/$exe" "$build/$exe"
done
cp "$src/README.md" "$src/CHANGELOG.md" "$dist/"
cp "$src/LICENSE" "$dist/LICENSE.txt"
cp "$src/examples/layer-names.csv" "$dist/examples/"
# Copied into the user's sets folder at the first start (a portable copy uses them where they are).
cp "$src"/data/sets/*.csv "$dist/sets/"
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$src/docs/README-ja.txt"; } >"$dist/README-ja.txt"
