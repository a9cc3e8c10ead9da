#!/usr/bin/env bash
# Installs the Debian package with apt, checks the installed programs, man page, desktop entry,
# bash completion and settings place, runs lintian on it, and removes it again: the package,
# and the packages apt installed with it, are purged however the checks end.
# Usage: test-deb.sh PACKAGE.deb DEMO-GEN (a veltrano-demo-gen that writes example drawings)
set -euo pipefail
deb=$(realpath "$1") gen=$(realpath "$2")
[ "$(id -u)" -eq 0 ] || { echo "test-package installs with apt and must run as root"; exit 2; }
if dpkg-query -W -f='${Status}' veltrano 2>/dev/null | grep -q "ok installed"; then
  echo "veltrano is installed on this machine already; remove it first"; exit 2
fi
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
export DEBIAN_FRONTEND=noninteractive
# Waits for the package database when another apt holds it.
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=900)
# What apt would add besides the package: exactly what the removal takes away again.
"${apt[@]}" install -s "$deb" | awk '$1 == "Inst" && $2 != "veltrano" { print $2 }' >"$work/pulled"

cleanup() {
  status=$?
  echo "== removing the package"
  "${apt[@]}" purge veltrano >/dev/null 2>&1 || true
  pulled=$(cat "$work/pulled")
  [ -z "$pulled" ] || "${apt[@]}" purge $pulled >/dev/null 2>&1 || true
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

echo "== lintian"
lintian --fail-on error --info "$deb" || { echo "FAIL lintian reports errors"; failures=$((failures + 1)); }

echo "== installing $(basename "$deb")"
"${apt[@]}" install "$deb" >/dev/null
dpkg -L veltrano | sort >"$work/files"

check "veltrano-cli in /usr/bin" test "$(command -v veltrano-cli)" = /usr/bin/veltrano-cli
check "veltrano-cli --version shows $version" test "$(veltrano-cli --version)" = "veltrano-cli $version"
check "the desktop program in /usr/bin" test -x /usr/bin/veltrano
check "man veltrano-cli is found" test "$(man -w veltrano-cli)" = /usr/share/man/man1/veltrano-cli.1.gz
check "man veltrano-cli describes convert" grep -q -- '--dry-run' <<<"$(MANWIDTH=120 man veltrano-cli 2>/dev/null)"
check "man veltrano is found" test "$(man -w veltrano)" = /usr/share/man/man1/veltrano.1.gz
check "the desktop entry is valid" desktop-file-validate /usr/share/applications/veltrano.desktop
check "the desktop entry's program is on the path" test "$(command -v "$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' /usr/share/applications/veltrano.desktop)")" = /usr/bin/veltrano
check "the desktop entry's icon" test -f /usr/share/icons/hicolor/scalable/apps/veltrano.svg
check "the metainfo file" test -f /usr/share/metainfo/veltrano.metainfo.xml
check "the example names" test -f /usr/share/veltrano/examples/layer-names.csv

complete_words() {  # the completions bash offers for a command line ending in a word
  bash -c 'source /usr/share/bash-completion/bash_completion
           source /usr/share/bash-completion/completions/veltrano-cli
           COMP_WORDS=($1); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE=$1; COMP_POINT=${#1}
           _veltrano_cli veltrano-cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$1"
}
check "bash completes a command" test "$(complete_words 'veltrano-cli con')" = convert
check "bash completes a command's option" test "$(complete_words 'veltrano-cli convert --dr')" = --dry-run
check "bash completes a command under names" grep -qx export <<<"$(complete_words 'veltrano-cli names ex')"

# The installed program, as a user: names from the example file into the user's settings,
# then the example drawings converted with them.
home="$work/home" drawings="$work/drawings"
mkdir -p "$home" "$drawings" "$work/out"
user() { env -u XDG_CONFIG_HOME HOME="$home" "$@"; }
"$gen" "$drawings" >/dev/null
user veltrano-cli names import /usr/share/veltrano/examples/layer-names.csv >/dev/null
check "settings in the user's configuration folder" test -f "$home/.config/veltrano/veltrano.dat"
check "no settings beside the installed program" test ! -e /usr/bin/veltrano.dat
user veltrano-cli convert -d "$work/out" "$drawings"/*.jww "$drawings"/*.jwc >/dev/null
check "the example drawings converted" test "$(ls "$work/out" | wc -l)" -eq "$(ls "$drawings" | wc -l)"
first_name=$(sed -n 2p /usr/share/veltrano/examples/layer-names.csv | cut -d, -f3 | tr -d '\r')
check "a converted drawing has the example names" grep -q "\"$first_name\"" <<<"$(veltrano-cli info "$work/out/plan.jwc")"

echo "== removing"
"${apt[@]}" purge veltrano >/dev/null
left=$(while read -r f; do if [ -f "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done <"$work/files")
check "purge leaves none of its files" test -z "$left"
[ -z "$left" ] || echo "$left"
check "purge keeps the user's settings" test -f "$home/.config/veltrano/veltrano.dat"

if [ $failures -ne 0 ]; then echo "$failures package check(s) failed"; exit 1; fi
echo "all package checks passed"
