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
  printf '[TALVE]\r\nxLeft=0\r\nyTop=0\r\ncxWidth=1024\r\ncyHeight=600\r\nDirOptions=16\r\n%b' "$2" >"$work/talve.ini"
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


# Directory Comparison Options at 192 DPI, in a prefix of its own whose
# LogPixels says so, on a display of its own.
(
  prefix=$top/build/dpi-prefix-192
  "$top/scripts/wine-prefix.sh" "$prefix" desktop >/dev/null 2>&1 || exit 1
  export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
  exec 4< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xvfb2 <&4
  read -r display2 <&4
  export DISPLAY=:$display2
  trap 'wineserver -k 2>/dev/null; kill "$xvfb2" 2>/dev/null' EXIT
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
  done
  wineserver -w
  work=$out/dpi192; mkdir -p "$work"
  printf '[TALVE]\r\nxLeft=0\r\nyTop=0\r\ncxWidth=1000\r\ncyHeight=700\r\nDirOptions=16\r\n' >"$work/talve.ini"
  (cd "$work" && exec wine "$exe" "$(winepath -w "$top/examples/left")" "$(winepath -w "$top/examples/right")" >/dev/null 2>&1) &
  timeout 60 xdotool search --sync --onlyvisible --name '^Talve$' >/dev/null || { echo "FAIL: no window at 192 DPI"; exit 1; }
  sleep 2
  xdotool key alt+o; sleep 1; xdotool key d
  timeout 30 xdotool search --sync --onlyvisible --name '^Directory Comparison Options$' >/dev/null ||
    { echo "FAIL: no dialog at 192 DPI"; exit 1; }
  sleep 2
  import -window root "$out/dpi192.png"
  convert "$out/dpi192.png" -trim +repage -strip "$top/docs/screenshots/dialog-192-dpi.png"
  xdotool key Escape; sleep 1; xdotool key alt+F4
  echo "ok: dialog at 192 DPI"
) || failures=$((failures + 1))
echo "polish-screenshots: $failures failure(s) "
[ $failures -eq 0 ]
