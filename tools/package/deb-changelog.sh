#!/usr/bin/env bash
# Writes CHANGELOG.md's released versions ("## [VERSION] - YYYY-MM-DD") as a gzipped Debian changelog.
# Usage: deb-changelog.sh CHANGELOG.md OUTPUT.gz
set -euo pipefail
in=$1 out=$2
maintainer="The Veltrano developers <veltrano@example.org>"
mkdir -p "$(dirname "$out")"
awk -v maint="$maintainer" '
  # An item as Debian writes it: "  * " then lines of at most 80 columns.
  function flush_item(   n, words, line, i) {
    if (item == "") return
    n = split(item, words, " "); line = "  *"
    for (i = 1; i <= n; i++) {
      if (length(line) + 1 + length(words[i]) > 80) { print line; line = "   " }
      line = line " " words[i]
    }
    print line; item = ""; items = 1
  }
  function close_entry() {
    flush_item()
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
  version != "" && /^- / { flush_item(); item = substr($0, 3); next }
  version != "" && /^  [^ ]/ && item != "" { item = item " " substr($0, 3); next }
  version != "" { flush_item() }
  END { close_entry() }
' "$in" | gzip -9n > "$out"
