#!/usr/bin/env bash
# Installs the Windows installer silently under Wine in a fresh prefix, for the current user
# and then for all users: checks the files, the Start menu shortcuts and the uninstall entry,
# converts example drawings with the installed veltrano-cli.exe, installs again over it
# (an upgrade keeps the settings), uninstalls silently and checks that only the user's
# settings are left (or nothing, when the uninstall was asked to remove them).
# Usage: test-installer.sh SETUP.EXE WINDOWS-BUILD-FOLDER PREFIX
set -euo pipefail
setup=$(realpath "$1") build=$(realpath "$2") prefix=$3
here=$(dirname "$0")
version=$(sed -n 's/^#define VELTRANO_VERSION "\(.*\)"$/\1/p' "$build/generated/Version.h")
[ -n "$version" ] || { echo "no version in $build/generated/Version.h"; exit 1; }

rm -rf "$prefix"
"$here/prepare-wine.sh" "$prefix" >/dev/null
prefix=$(realpath "$prefix")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
unix() { winepath -u "$1" 2>/dev/null; }
winenv() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
reg_value() {  # reg_value ROOT\KEY NAME: the value's data, empty when there is none
  wine reg query "$1" /v "$2" /reg:64 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
digest() { if [ -f "$1" ]; then sha256sum <"$1"; else echo "no file"; fi; }
same_settings() { test -f "$settings" && test "$(digest "$settings")" = "$before"; }
key_exists() { wine reg query "$1" /reg:64 >/dev/null 2>&1; }

appdata=$(unix "$(winenv APPDATA)")
settings="$appdata/veltrano/veltrano.dat"
drawings="$prefix/drive_c/drawings"
mkdir -p "$drawings"
wine "$build/veltrano-demo-gen.exe" 'C:\drawings' >/dev/null

for scope in current all; do
  echo "== installed for $scope user(s)"
  if [ $scope = current ]; then
    flag=/CurrentUser root=HKCU
    dir=$(unix "$(winenv LOCALAPPDATA)\\Programs\\veltrano")
    menu="$appdata/Microsoft/Windows/Start Menu/Programs/Veltrano"
  else
    flag=/AllUsers root=HKLM
    dir=$(unix "$(winenv ProgramW6432)\\Veltrano")
    menu=$(unix "$(winenv ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs\\Veltrano")
  fi
  key="$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\veltrano"
  rm -rf "$appdata/veltrano"

  wine "$setup" /S $flag
  wineserver -w
  for f in veltrano.exe veltrano-cli.exe uninstall.exe README.md README-ja.txt LICENSE.txt examples/layer-names.csv \
    sets/example-architecture.csv sets/example-numbered.csv; do
    check "installed $f" test -f "$dir/$f"
  done
  check "the mark says $scope" grep -qx "$scope" "$dir/veltrano.installed"
  check "Start menu shortcut of the desktop program" test -f "$menu/Veltrano.lnk"
  check "Start menu shortcut of the command prompt" test -n "$(find "$menu" -name '*.lnk' ! -name Veltrano.lnk -print -quit)"
  check "uninstall entry: version $version" test "$(reg_value "$key" DisplayVersion)" = "$version"
  check "uninstall entry: publisher" test -n "$(reg_value "$key" Publisher)"
  check "uninstall entry: icon" grep -q 'veltrano\.exe,0$' <<<"$(reg_value "$key" DisplayIcon)"
  check "uninstall entry: size" grep -qE '^0x[0-9a-f]*[1-9a-f]' <<<"$(reg_value "$key" EstimatedSize)"
  check "uninstall entry: uninstaller" grep -q 'uninstall\.exe' <<<"$(reg_value "$key" UninstallString)"

  cli() { (cd "$dir" && wine ./veltrano-cli.exe "$@" 2>&1 | tr -d '\r'); }
  check "veltrano-cli.exe --version shows $version" grep -qx "veltrano-cli $version" <<<"$(cli --version)"
  # The installed program's names go into the user's settings, not beside the program.
  cli names import examples\\layer-names.csv >/dev/null
  check "settings in %APPDATA%\\veltrano" test -f "$settings"
  check "no settings beside the program" test ! -e "$dir/veltrano.dat"
  # The example sets go into the user's sets folder at its first use, where both programs find them.
  check "the example sets are listed" grep -q example-numbered <<<"$(cli sets list)"
  check "the example sets in %APPDATA%\\veltrano\\sets" test -f "$appdata/veltrano/sets/example-architecture.csv"
  rm -rf "$drawings/out" && mkdir "$drawings/out"
  cli convert -d 'C:\drawings\out' 'C:\drawings\plan-700.jww' 'C:\drawings\plan.jwc' >/dev/null
  check "converted the example drawings" test -s "$drawings/out/plan-700.jww" -a -s "$drawings/out/plan.jwc"
  check "converted drawing has the example names" grep -q "$(sed -n 2p "$here/../../examples/layer-names.csv" | cut -d, -f3 | tr -d "\r")" \
    <<<"$(cli info 'C:\drawings\out\plan.jwc')"

  before=$(digest "$settings")
  wine "$setup" /S $flag
  wineserver -w
  check "installing again keeps the settings" same_settings
  check "installing again keeps its place" test -f "$dir/veltrano-cli.exe"

  # For all users the uninstall is asked to remove the user's settings as well.
  if [ $scope = current ]; then wine "$dir/uninstall.exe" /S; else wine "$dir/uninstall.exe" /S /RemoveSettings; fi
  wineserver -w  # the uninstaller runs from a copy of itself
  check "uninstall removed the program folder" test ! -e "$dir"
  check "uninstall removed the shortcuts" test ! -e "$menu"
  check "uninstall removed the uninstall entry" eval '! key_exists "$key"'
  if [ $scope = current ]; then
    check "uninstall kept the settings" same_settings
  else
    check "uninstall with /RemoveSettings removed the settings" test ! -e "$appdata/veltrano"
  fi
done

if [ $failures -ne 0 ]; then echo "$failures installer check(s) failed"; exit 1; fi
echo "all installer checks passed"
