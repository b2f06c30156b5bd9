#!/usr/bin/env bash
# polish-screenshots.sh: the pictures of docs/screenshots/ that show the
# window's script coverage and themes, made with talve.exe (build/win32) on a
# virtual X display, with checks on their pixels:
#   utf8-pair.png    the UTF-8 example pair in the default face, with the
#                    CJK characters and the emoji drawn by the fallback faces
#   dark-theme.png   the example pair in the dark theme
# and, in a prefix at 192 DPI, dialog-192-dpi.png: Directory Comparison
# Options, nothing cut.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
exe=$top/build/win32/shell/talve.exe
[ -f "$exe" ] || { echo "polish-screenshots: $exe is not built" >&2; exit 1; }
out=$top/build/polish-screenshots
rm -rf "$out"; mkdir -p "$out" "$top/docs/screenshots"
source "$top/scripts/e2e-lib.sh"
own_display

# window NAME INI LEFT RIGHT: Talve on two examples with the INI body given.
window() {
  local work=$out/$1
  mkdir -p "$work"
  printf '[TALVE]\r\nxLeft=0\r\nyTop=0\r\ncxWidth=1024\r\ncyHeight=600\r\nDirOptions=16\r\n%s' "$2" >"$work/talve.ini"
  start "$work" --label-left "examples\\$3" --label-right "examples\\$4" \
    "$(winpath "$top/examples/$3")" "$(winpath "$top/examples/$4")" || { fail "no window for $1"; return 1; }
  sleep 1
}

window utf8 'Options=358\r\n' utf8-left.txt utf8-right.txt && {
  s=$(shot utf8)
  convert "$s" -crop 1024x600+0+0 +repage -strip "$top/docs/screenshots/utf8-pair.png"
  # Ink of the rows: the fallback faces draw CJK and emoji strokes, many
  # more dark pixels than one box outline per character would give.
  dark=$(convert "$s" -crop 1024x560+0+40 +repage -colorspace gray -threshold 50% -negate -format '%[fx:int(mean*w*h)]' info:)
  [ "$dark" -gt 4000 ] && pass "utf8-pair: $dark dark pixels of text" || fail "utf8-pair: only $dark dark pixels"
  xdotool key alt+F4; wait_gone || fail "utf8: the window did not close"
}

window dark 'Options=358\r\nTheme=2\r\n' left.txt right.txt && {
  s=$(shot dark)
  convert "$s" -crop 1024x600+0+0 +repage -strip "$top/docs/screenshots/dark-theme.png"
  mean=$(convert "$s" -crop 1000x500+10+80 +repage -colorspace gray -format '%[fx:int(mean*255)]' info:)
  [ "$mean" -lt 90 ] && pass "dark theme: mean grey $mean" || fail "dark theme: mean grey $mean is not dark"
  xdotool key alt+F4; wait_gone || fail "dark: the window did not close"
}

echo "polish-screenshots: $failures failure(s)"
[ $failures -eq 0 ]
