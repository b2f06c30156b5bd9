#!/usr/bin/env bash
# readme-screenshots.sh: the two pictures of the README, made from the
# examples with talve.exe (build/win32) on a virtual X display: a file
# comparison with inline differences (docs/screenshot-files.png) and a
# directory comparison (docs/screenshot-directories.png).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
exe=$top/build/win32/shell/talve.exe
[ -f "$exe" ] || { echo "readme-screenshots: $exe is not built" >&2; exit 1; }
out=$top/build/readme-screenshots
rm -rf "$out"; mkdir -p "$out"
source "$top/scripts/e2e-lib.sh"
own_display

# picture NAME LEFT RIGHT: Talve on the pair (examples/LEFT, examples/RIGHT)
# with inline differences shown (Options 0x100 on top of the defaults), its
# window filling the desktop, the sides labelled with their names in the
# repository rather than this machine's paths.
picture() {
  local work=$out/$1
  mkdir -p "$work"
  printf '[TALVE]\r\nOptions=358\r\nxLeft=0\r\nyTop=0\r\ncxWidth=1024\r\ncyHeight=740\r\nLongNames=1\r\nDirOptions=16\r\n' \
    >"$work/talve.ini"
  start "$work" --label-left "examples\\$2" --label-right "examples\\$3" \
    "$(winpath "$top/examples/$2")" "$(winpath "$top/examples/$3")" || { fail "no window for $1"; return; }
  sleep 1
  local s
  s=$(shot "$1")
  [ "$(pixels "$s" '#FFFF00')" -gt 500 ] || fail "$1: no differences painted"
  convert "$s" -crop 1024x740+0+0 +repage -strip "$top/docs/screenshot-$1.png"
  xdotool key alt+F4
  wait_gone || fail "$1: the window did not close"
}

picture files left.txt right.txt
picture directories left right
echo "readme-screenshots: $failures failure(s); docs/screenshot-files.png, docs/screenshot-directories.png"
[ $failures -eq 0 ]
