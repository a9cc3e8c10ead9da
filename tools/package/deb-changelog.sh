#!/usr/bin/env bash
# Writes CHANGELOG.md's released versions ("## [VERSION] - YYYY-MM-DD") as a gzipped Debian changelog.
# Usage: deb-changelog.sh CHANGELOG.md OUTPUT.gz
set -euo pipefail
in=$1 out=$2
maintainer="The Veltrano developers <veltrano@example.org>"
mkdir -p "$(dirname "$out")"
awk -v maint="$maintainer" '
  function close_entry() {
    if (version != "") {
      if (!items) print "  * Release."
      cmd = "LC_ALL=C date -u -R -d " date " | sed \"s/00:00:00/12:00:00/\""
      cmd | getline stamp; close(cmd)
      printf "\n -- %s  %s\n\n", maint, stamp
    }
  }
  /^## \[[^]]+\] - [0-9-]+/ {
    close_entry()
    version = $2; gsub(/[][]/, "", version); date = $4; items = 0
    printf "veltrano (%s) unstable; urgency=medium\n\n", version
    next
  }
  /^## / { close_entry(); version = ""; next }
  version != "" && /^- / { sub(/^- /, ""); printf "  * %s\n", $0; items = 1; next }
  version != "" && /^  [^ ]/ && items { sub(/^  /, ""); printf "    %s\n", $0; next }
  END { close_entry() }
' "$in" | gzip -9n > "$out"
