#!/usr/bin/env bash
# Checks pictures of the settings dialog (docs/win32-settings-*.png): on its tab page, at most
# LIMIT per cent (default 2) of the area may have the dialog's face colour, the grey that
# labels and check boxes show where they do not take the page's own background.
# The page is the largest area of the picture's most frequent colour, from the top to the
# bottom of its right edge (above that lie the tabs); the face colour is the most frequent one
# below it, on the strip with the OK button.
# Usage: check-page-colour.sh PICTURE...
set -euo pipefail
limit=${LIMIT:-2}
status=0
# The most frequent colour of an image (given by convert's arguments), as #RRGGBB.
mode() { convert "$@" -format %c histogram:info:- | sort -rn | sed -n 1p | grep -o '#[0-9A-F]\{6\}'; }
for picture in "$@"; do
  page=$(mode "$picture")
  # The largest area of the page's colour: "id: WxH+X+Y centre pixels colour".
  read -r w h x y < <(convert "$picture" -fill black +opaque "$page" -fill white -opaque "$page" \
      -define connected-components:verbose=true -connected-components 4 null: |
    awk '/srgb\(255,255,255\)|gray\(255\)/ && $4 > best { best = $4; split($2, g, /[x+]/); r = g[1] " " g[2] " " g[3] " " g[4] }
         END { print r }')
  # The rows where its right edge has the page's colour.
  read -r top bottom < <(convert "$picture" -crop "1x${h}+$((x + w - 1))+${y}" +repage txt:- |
    awk -v c="$page" 'index($0, c) { split($1, p, /[,:]/); if (first == "") first = p[2]; last = p[2] }
                      END { print first, last }')
  page_y=$((y + top)) page_h=$((bottom - top + 1))
  below=$((page_y + page_h + 4))
  face=$(mode "$picture" -crop "+0+${below}" +repage)
  fraction=$(convert "$picture" -crop "${w}x${page_h}+${x}+${page_y}" +repage \
      -fill black +opaque "$face" -fill white -opaque "$face" -format '%[fx:mean*100]' info:)
  verdict=ok
  if awk -v f="$fraction" -v l="$limit" 'BEGIN { exit !(f > l) }'; then verdict="more than ${limit} %"; status=1; fi
  printf '%s: page %dx%d+%d+%d (%s), face colour %s on %.2f %% of it: %s\n' \
    "$picture" "$w" "$page_h" "$x" "$page_y" "$page" "$face" "$fraction" "$verdict"
  if [ "$page" = "$face" ]; then echo "$picture: the page has the face colour" >&2; status=1; fi
done
exit $status
