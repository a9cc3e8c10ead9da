#!/usr/bin/env bash
# Makes what the Windows tests run on: wine64, a Japanese locale for it, and a Wine prefix
# of the build's own, booted and settled before the first test (a fresh prefix races).
# Usage: prepare-wine.sh PREFIX
set -euo pipefail
prefix=$1
here=$(dirname "$0")
"$here/../install-deps.sh" wine64 wine locales
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  LANG=ja_JP.UTF-8 wineboot -i >/dev/null 2>&1 || true
  # Waits until the new prefix has settled and its server has gone.
  wineserver -w
fi
# A program that crashes prints its backtrace and ends, where Wine would otherwise show a
# dialog on the virtual screen and wait for a click that never comes.
if ! grep -q '"ShowCrashDialog"=dword:00000000' "$prefix/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
  wineserver -w
fi
# The desktop program's tests: a Japanese-capable face in place of the windows' fonts, and
# windows the X server does not manage, which close at once instead of after about 2 s.
"$here/../install-deps.sh" fonts-noto-cjk xvfb xauth
if ! grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null; then
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'Noto Sans CJK JP' /f >/dev/null 2>&1 || true
  done
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  wineserver -w
fi
