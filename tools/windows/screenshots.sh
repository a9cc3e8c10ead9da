#!/usr/bin/env bash
# Pictures of veltrano.exe under Wine for the README: the main window at a first start (the
# user's folder selected, the example drawings lent to it for the picture), the main window
# listing the example drawings, the settings dialog's pages with its set row and rules, the report
# of a batch with converted, skipped and failed files and warnings and a batch under way, the
# preview pane with a layer highlighted and "変換の確認" before a batch, written to docs/win32-*.png.
# Usage: screenshots.sh [LINUX_BUILD [WINDOWS_BUILD]]
# LINUX_BUILD has veltrano-cli and veltrano-demo-gen; WINDOWS_BUILD has veltrano.exe and
# the Wine prefix prepared by `make test-windows`. Needs Xvfb, xdotool and ImageMagick.
# With DPI set (e.g. DPI=144 for a screen scaled to 150 %), the screen has that resolution
# and the pictures are named win32-*-<DPI>dpi.png.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
win_build=$(cd "${2:-build-windows}" && pwd)
docs="$here/docs"
dpi=${DPI:-96}
suffix=
[ "$dpi" != 96 ] && suffix="-${dpi}dpi"
export WINEPREFIX="$win_build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=ja_JP.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-shots-XXXXXX")
# The drawings go to a folder on the prefix's drive C: so that the folder tree shows a
# Windows-like drive rather than the host's /tmp.
drawings_name=図面
drawings="$WINEPREFIX/drive_c/$drawings_name"
mixed_name=一括
mixed="$WINEPREFIX/drive_c/$mixed_name"
converted_name=変換後
converted="$WINEPREFIX/drive_c/$converted_name"
display=
xvfb_pid=
# Wine draws the caption buttons of the windows it frames itself with the Marlett face; the
# prefix has no copy of it, so one is lent for the run.
marlett=/usr/share/wine/fonts/marlett.ttf
lent=
fonts="$WINEPREFIX/drive_c/windows/Fonts"
profile=
many=
lent_drawings=()
cleanup() {
  if [ "$dpi" != 96 ]; then wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true; fi
  wineserver -k 2>/dev/null || true
  [ -n "$lent" ] && rm -f "$lent"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work" "$drawings" "$mixed" "$converted"
  [ -n "$many" ] && rm -rf "$many"
  if [ -n "$profile" ]; then for f in "${lent_drawings[@]}"; do rm -f "$profile/$f"; done; fi
}
trap cleanup EXIT

for n in $(seq 91 120); do
  if [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
# The screen grows with the resolution, so that the windows keep their layout at 150 %.
Xvfb "$display" -screen 0 $((1280 * dpi / 96))x$((1024 * dpi / 96))x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
sleep 1

mkdir -p "$drawings" "$work/app"
# Without Debian's fonts-wine, its Marlett alone is taken out of the package: installed, the
# package would also give every Wine prefix a Tahoma of its own, which has no Japanese.
if [ ! -f "$marlett" ] && (cd "$work" && apt-get download fonts-wine >/dev/null 2>&1 &&
                           dpkg-deb -x fonts-wine_*.deb wine-fonts); then
  marlett="$work/wine-fonts/usr/share/wine/fonts/marlett.ttf"
fi
if [ "$dpi" != 96 ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
fi
if [ -f "$marlett" ] && [ ! -e "$fonts/marlett.ttf" ]; then
  mkdir -p "$fonts" && cp "$marlett" "$fonts/" && lent="$fonts/marlett.ttf"
fi
"$build/veltrano-demo-gen" "$drawings" >/dev/null
cp "$win_build/veltrano.exe" "$work/app/"

# A settings file with the example names, then the window's place and size, the reference
# folder (UTF-8 in hex) and the list's column widths on its first lines.
"$build/veltrano-cli" names import "$here/examples/layer-names.csv" -s "$work/names.dat" >/dev/null
hex() { printf '%s' "$1" | xxd -p -u | tr -d '\n'; }
{
  # Columns narrow enough for the whole list, 設定 too, beside the preview pane.
  printf '%s\r\n' 0 0 1270 600 210 "$(hex "C:\\$drawings_name")" "" 0 112 44 172 132 56 44 0 0
  tail -n +17 "$work/names.dat"
} >"$work/app/veltrano.dat"
# Two name sets for the dialog's set row, and rules for its rules page.
"$build/veltrano-cli" sets save office --from "$here/examples/layer-names.csv" --title 事務所標準 --source 例 \
  -s "$work/app/veltrano.dat" >/dev/null
"$build/veltrano-cli" sets save numbered --from "$here/data/sets/example-numbered.csv" --title 番号だけ \
  -s "$work/app/veltrano.dat" >/dev/null
printf 'scope,from,to\r\nlayer,D-*,C-*\r\nall,壁?,壁\r\ngroup,*設備,設備\r\n' >"$work/app/veltrano-rules.csv"
printf 'RulesOn=1\r\nKeepEmpty=0\r\n' >"$work/app/veltrano-names.ini"
printf 'PreviewShown=1\nPreviewWidth=420\nPreviewBackground=light\n' >"$work/app/veltrano-view.ini"

# Waits for a window of the given title; prints its id.
wait_window() {
  local id
  for _ in $(seq 1 120); do  # a minute: a busy machine runs Wine slowly
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return; fi
    sleep 0.5
  done
  echo "screenshots: no window '$1'" >&2
  exit 1
}
shot() {
  local id=$1 out=$2 x y w h
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
  echo "$out"
}

# A first start: no settings file beside the program, so the user's folder is selected and
# listed; it holds the example drawings for the picture.
profile=$(winepath -u "$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
mkdir -p "$work/first" "$work/lent"
cp "$win_build/veltrano.exe" "$work/first/"
"$build/veltrano-demo-gen" "$work/lent" >/dev/null
for f in "$work/lent"/*; do
  name=$(basename "$f")
  if [ -d "$profile" ] && [ ! -e "$profile/$name" ]; then cp "$f" "$profile/" && lent_drawings+=("$name"); fi
done
(cd "$work/first" && exec wine ./veltrano.exe >/dev/null 2>&1) &
first_pid=$!
first=$(wait_window '^Veltrano')
sleep 4  # the folder tree and the list fill in
shot "$first" "$docs/win32-main-first-start$suffix.png"
xdotool windowactivate --sync "$first" 2>/dev/null || xdotool windowfocus "$first"
xdotool key --window "$first" alt+x
wait "$first_pid" || true

(cd "$work/app" && exec wine ./veltrano.exe >/dev/null 2>&1) &
main=$(wait_window '^Veltrano')
sleep 4  # the folder tree and the list fill in
shot "$main" "$docs/win32-main$suffix.png"

# The preview: the first drawing's row takes the focus, then a layer of the overview (its
# fifth row, by its place in the pane) is clicked and its entities stand out.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 500 * dpi / 96)) $((Y + 400 * dpi / 96)) click 1
xdotool key --window "$main" Home
sleep 3
xdotool mousemove $((X + WIDTH - 300 * dpi / 96)) $((Y + ${OVERVIEW_ROW_Y:-380} * dpi / 96)) click 1
xdotool mousemove 0 0
sleep 2
shot "$main" "$docs/win32-preview$suffix.png"

xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool key --window "$main" alt+s
dialog=$(wait_window '変換設定')
sleep 1
shot "$dialog" "$docs/win32-settings-groups$suffix.png"
# The tabs, by their places in the dialog.
click() {
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((X + $1 * dpi / 96)) $((Y + $2 * dpi / 96)) click 1
  xdotool mousemove 0 0
  sleep 1
}
tabs_y=93  # below the set row
click 178 $tabs_y
shot "$dialog" "$docs/win32-settings-layers$suffix.png"
click 253 $tabs_y
shot "$dialog" "$docs/win32-settings-other$suffix.png"
click 330 $tabs_y
shot "$dialog" "$docs/win32-settings-rules$suffix.png"
# Labels and check boxes on the pages take the page's background, not the dialog's face.
"$here/tools/windows/check-page-colour.sh" "$docs"/win32-settings-{groups,layers,other}"$suffix".png

xdotool key --window "$dialog" Escape
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool key --window "$main" alt+x
sleep 2

# The report: a folder as users have them (the drawings, figure files, a backup, a note and a
# drawing cut short; the JWC drawing cannot hold every name whole), converted as a whole.
mkdir -p "$mixed" "$converted" "$work/batch"
"$build/veltrano-demo-gen" "$mixed" >/dev/null
for name in 部品-ドア.jws 部品-窓.jws 部品-便器.jws 記号-方位.jwk plan-600.BAK メモ.txt; do printf x >"$mixed/$name"; done
head -c "$(($(stat -c %s "$mixed/plan-600.jww") / 2))" "$mixed/plan-600.jww" >"$mixed/破損した図面.jww"
cp "$win_build/veltrano.exe" "$work/batch/"
{
  printf '%s\r\n' 0 0 1000 560 210 "$(hex "C:\\$mixed_name")" "$(hex "C:\\$converted_name")" 0 120 50 330 150 60 60 0 0
  tail -n +17 "$work/names.dat"
} >"$work/batch/veltrano.dat"
printf 'PreviewShown=0\n' >"$work/batch/veltrano-view.ini"
(cd "$work/batch" && exec wine ./veltrano.exe >/dev/null 2>&1) &
batch=$(wait_window '^Veltrano')
sleep 4  # the folder tree and the list fill in
# Every row of the list: the focus into it, then the first row and through the last.
eval "$(xdotool getwindowgeometry --shell "$batch")"
xdotool mousemove $((X + 700 * dpi / 96)) $((Y + 480 * dpi / 96)) click 1
xdotool mousemove 0 0
xdotool key --window "$batch" Home shift+End
sleep 1
xdotool key --window "$batch" alt+t
confirm=$(wait_window '変換の確認')
sleep 1
shot "$confirm" "$docs/win32-convert-confirm$suffix.png"
xdotool key --window "$confirm" Return
report=$(wait_window '変換の結果')
sleep 1
shot "$report" "$docs/win32-batch-report$suffix.png"

# A batch under way: progress and Cancel on the status bar, in a window of the first start's
# size. Many copies of a drawing give the picture time; Cancel ends the batch.
xdotool key --window "$report" Escape
sleep 1
xdotool windowactivate --sync "$batch" 2>/dev/null || xdotool windowfocus "$batch"
xdotool key --window "$batch" alt+x
sleep 2
many_name=大量
many="$WINEPREFIX/drive_c/$many_name"
mkdir -p "$many" "$work/running"
for i in $(seq 1000 2499); do cp "$mixed/plan-700.jww" "$many/plan-$i.jww"; done
cp "$win_build/veltrano.exe" "$work/running/"
{
  printf '%s\r\n' 40 40 600 520 200 "$(hex "C:\\$many_name")" "$(hex "C:\\$converted_name")" 0 84 36 64 92 44 36 0 0
  tail -n +17 "$work/names.dat"
} >"$work/running/veltrano.dat"
printf 'ConfirmBeforeConvert=0\nPreviewShown=0\n' >"$work/running/veltrano-view.ini"
(cd "$work/running" && exec wine ./veltrano.exe >/dev/null 2>&1) &
running=$(wait_window '^Veltrano')
sleep 12  # the folder tree and the list of 1,500 drawings fill in
eval "$(xdotool getwindowgeometry --shell "$running")"
xdotool mousemove $((X + 400 * dpi / 96)) $((Y + 300 * dpi / 96)) click 1
xdotool mousemove 0 0
xdotool key --window "$running" ctrl+a
sleep 1
xdotool key --window "$running" alt+t
sleep 2
shot "$running" "$docs/win32-batch-running$suffix.png"
