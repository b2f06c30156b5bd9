#!/usr/bin/env bash
# e2e-typical.sh [SCREENSHOT_DIR]
# The typical request, end to end with talve.exe on a virtual X display: two
# directories, F7 hides the equal entries, Tab, a double click opens the
# differing file pair, two left rows are marked and dragged onto the right
# pane, Esc asks to save the right file, Yes writes it with a backup. The
# saved file and its backup are then checked on disk.
# Run by scripts/e2e.sh (which passes its screenshot folder); it also runs on
# its own, starting a display and a Wine prefix of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
exe=${TALVE_EXE:-$top/build/win32/shell/talve.exe}
[ -f "$exe" ] || { echo "e2e-typical: $exe is not built" >&2; exit 1; }
out=${1:-$top/build/e2e}
mkdir -p "$out"

source "$top/scripts/e2e-lib.sh"
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  own_display
fi

# yellow_rows FILE X: the y coordinates of the yellow pixels in column X.
yellow_rows() {
  convert "$1" -crop "1x10000+$2+0" +repage txt:- |
    awk -F'[,:]' '/#FFFF00/ { print $2 }'
}
# band_middles FILE X: the middle y of each run of yellow rows in column X
# (gaps of a few pixels, where a glyph crosses the column, do not end a run).
band_middles() {
  yellow_rows "$1" "$2" | awk 'NR == 1 { start = $1; last = $1; next }
    $1 > last + 4 { print int((start + last) / 2); start = $1 }
    { last = $1 }
    END { if (NR) print int((start + last) / 2) }'
}

work=$out/typical
rm -rf "$work"; mkdir -p "$work/L" "$work/R"
: > "$work/talve.ini"
printf 'same\r\n' > "$work/L/SAME.TXT"
printf 'same\r\n' > "$work/R/SAME.TXT"
printf 'one\r\ntwo\r\nthree\r\nfour\r\n' > "$work/L/DIFF.TXT"
printf 'one\r\n2\r\n3\r\nfour\r\n' > "$work/R/DIFF.TXT"
original=$(cat "$work/R/DIFF.TXT")

if ! start "$work" "$(winpath "$work/L")" "$(winpath "$work/R")"; then
  fail "typical: the window did not appear"
  exit 1
fi

left_x=140  # blank in both views: after the extension, before the size
right_x=700

xdotool key F7; sleep 1
xdotool key Tab; sleep 0.5
s=$(shot typical-1-directories)
rows=($(band_middles "$s" $left_x))
if [ ${#rows[@]} -eq 1 ]; then
  pass "typical: F7 leaves only the differing entry"
else
  fail "typical: ${#rows[@]} differing entry rows shown after F7"
fi

if [ ${#rows[@]} -ge 1 ]; then
  xdotool mousemove $left_x "${rows[0]}" click --repeat 2 --delay 100 1; sleep 2
  s=$(shot typical-2-files)
  rows=($(band_middles "$s" $left_x))
  # Two differing lines, adjacent: one yellow band of two rows.
  bands=${#rows[@]}
  lines=$(yellow_rows "$s" $left_x | wc -l)
  if [ "$bands" -ge 1 ] && [ "$lines" -gt 20 ]; then
    pass "typical: the file pair is open with its differing rows"
    top_y=$(yellow_rows "$s" $left_x | head -1)
    bottom_y=$(yellow_rows "$s" $left_x | tail -1)
    y1=$((top_y + (bottom_y - top_y) / 4))
    y2=$((bottom_y - (bottom_y - top_y) / 4))
    # Mark the two left rows, then drag the mark onto the right pane.
    xdotool mousemove $left_x $y1 mousedown 1 mousemove $left_x $((y1 + 2)) mousemove $left_x $y2 mouseup 1
    sleep 0.5
    xdotool mousemove $left_x $y1 mousedown 1 mousemove $((left_x + 50)) $y1 mousemove $right_x $y1 \
      mousemove $right_x $((y1 + 1)) mouseup 1
    sleep 1
    copied=$(shot typical-3-copied)
    # Undo takes the copy back, redo does it again.
    xdotool key ctrl+z; sleep 1
    undone=$(shot typical-3-undone)
    xdotool key ctrl+y; sleep 1
    redone=$(shot typical-3-redone)
    [ "$(compare -metric AE "$copied" "$undone" null: 2>&1)" != 0 ] && pass "typical: Ctrl+Z undoes the copy" \
      || fail "typical: Ctrl+Z changed nothing"
    [ "$(compare -metric AE "$copied" "$redone" null: 2>&1)" = 0 ] && pass "typical: Ctrl+Y redoes it" \
      || fail "typical: Ctrl+Y did not bring the copy back"
    xdotool key Escape; sleep 1
    shot typical-4-question >/dev/null
    xdotool key Return; sleep 2
    shot typical-5-back >/dev/null
    saved=$(cat "$work/R/DIFF.TXT")
    if [ "$saved" = "$(printf 'one\r\ntwo\r\nthree\r\nfour\r\n')" ]; then
      pass "typical: the right file holds the copied lines"
    else
      fail "typical: the right file is $(printf '%q' "$saved")"
    fi
    if [ -f "$work/R/DIFF.BAK" ] && [ "$(cat "$work/R/DIFF.BAK")" = "$original" ]; then
      pass "typical: the old right file is the backup DIFF.BAK"
    else
      fail "typical: no backup DIFF.BAK with the old text"
    fi
    ls "$work/R/"*.~talve-* >/dev/null 2>&1 && fail "typical: a temporary of the save was left behind"
  else
    fail "typical: the file pair did not open"
  fi
fi

xdotool key alt+F4
wait_gone && pass "typical: the window closes" || fail "typical: the window did not close"
grep -q "RightFile=.*R" "$work/talve.ini" && ! grep -q "RightFile=.*DIFF" "$work/talve.ini" &&
  pass "typical: talve.ini remembers the directories" || fail "typical: talve.ini does not hold the directories"

echo "e2e-typical: $failures failure(s)"
[ $failures -eq 0 ]
