#!/usr/bin/env bash
# e2e-folders.sh [SCREENSHOT_DIR]
# The folder commands end to end with talve.exe on a virtual X display: two
# folders, Alt+Right copies a clicked row's file to the right, then
# Ctrl+Alt+Right opens the synchronisation preview (a screenshot of it is
# taken), Enter starts it, and the two folders are then checked to be alike
# with diff -r. With TALVE_SCREENSHOTS set to a folder the preview's
# screenshot is also put there as sync-preview.png.
# Run by scripts/e2e.sh (which passes its screenshot folder); it also runs on
# its own, starting a display and a Wine prefix of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
exe=${TALVE_EXE:-$top/build/win32/shell/talve.exe}
[ -f "$exe" ] || { echo "e2e-folders: $exe is not built" >&2; exit 1; }
out=${1:-$top/build/e2e}
mkdir -p "$out"

source "$top/scripts/e2e-lib.sh"
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  own_display
fi

work=$out/folders
rm -rf "$work"; mkdir -p "$work/L/src/lib" "$work/R/src" "$work/R/old/cache"
printf '[TALVE]\r\nSortMode=1\r\n' > "$work/talve.ini"
printf 'same\r\n' > "$work/L/README.TXT"
printf 'same\r\n' > "$work/R/README.TXT"
printf 'int main(void) { return 0; }\r\n' > "$work/L/src/main.c"
printf 'int main(void) { return 1; }\r\n' > "$work/R/src/main.c"
printf 'new\r\n' > "$work/L/src/lib/util.c"
printf 'only left\r\n' > "$work/L/ADDED.TXT"
printf 'stale\r\n' > "$work/R/old/cache/x.bin"
printf 'left\r\n' > "$work/L/CHANGES.TXT"
printf 'right, longer\r\n' > "$work/R/CHANGES.TXT"

if ! start "$work" "$(winpath "$work/L")" "$(winpath "$work/R")"; then
  fail "folders: the window did not appear"
  exit 1
fi

# Sorted by name, folders first: old, src, ADDED.TXT, CHANGES.TXT, README.TXT.
# A click on the third row marks ADDED.TXT (left only); Alt+Right copies it.
y=$((94 + 2 * 15))
xdotool mousemove 140 $y click 1; sleep 0.5
xdotool key alt+Right; sleep 1.5
s=$(shot folders-1-after-copy)
cmp -s "$work/L/ADDED.TXT" "$work/R/ADDED.TXT" && pass "folders: Alt+Right copied ADDED.TXT to the right" \
  || fail "folders: Alt+Right did not copy ADDED.TXT"

xdotool key ctrl+alt+Right
if timeout 20 xdotool search --sync --onlyvisible --name '^Synchronise$' >/dev/null; then
  sleep 1
  s=$(shot folders-2-sync-preview)
  pass "folders: the preview opened"
  if [ -n "${TALVE_SCREENSHOTS:-}" ]; then
    dialog=$(xdotool search --onlyvisible --name '^Synchronise$' | head -1)
    import -window root -crop "$(xwininfo -id "$dialog" | awk '/Width/ { w = $2 } /Height/ { h = $2 }
      /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { printf "%dx%d+%d+%d", w, h, x, y }')" \
      "$TALVE_SCREENSHOTS/sync-preview.png" || true
    cp "$s" "$TALVE_SCREENSHOTS/sync-preview-window.png"
  fi
  xdotool key Return; sleep 3
  if diff -r "$work/L" "$work/R" >/dev/null; then
    pass "folders: after the sync diff -r reports nothing"
  else
    fail "folders: the folders still differ: $(diff -rq "$work/L" "$work/R" | head -3 | tr '\n' ' ')"
  fi
  shot folders-3-after-sync >/dev/null
else
  fail "folders: no preview"
fi

xdotool key alt+F4
wait_gone && pass "folders: the window closes" || fail "folders: the window did not close"
echo "e2e-folders: $failures failure(s)"
[ $failures -eq 0 ]
