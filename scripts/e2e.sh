#!/usr/bin/env bash
# End-to-end checks: talve.exe from build/win32 on a virtual X display
# (Xvfb and a Wine virtual desktop), driven with xdotool, checked through
# screenshots and the files it writes. Screenshots go to build/e2e/.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
exe=$top/build/win32/shell/talve.exe
[ -f "$exe" ] || { echo "e2e: $exe is not built" >&2; exit 1; }

out=$top/build/e2e
rm -rf "$out"; mkdir -p "$out"
source "$top/scripts/e2e-lib.sh"
own_display

# 1. Two text files: the differing rows are painted, F7 hides the matching
#    areas, closing writes talve.ini into the working directory.
work=$out/files; mkdir -p "$work"; : > "$work/talve.ini"
if start "$work" "$(winpath "$top/examples/left.txt")" "$(winpath "$top/examples/right.txt")"; then
  s=$(shot files-shown)
  yellow=$(pixels "$s" '#FFFF00')
  [ "$yellow" -gt 1000 ] && pass "differing rows painted ($yellow yellow pixels)" || fail "no differing rows painted"
  # The wheel: a turn towards the user scrolls down, one away back up.
  xdotool mousemove 300 300 click 5; sleep 1
  down=$(shot files-wheel-down)
  xdotool click 4; sleep 1
  up=$(shot files-wheel-up)
  [ "$(compare -metric AE "$s" "$down" null: 2>&1)" != 0 ] && pass "the wheel scrolls down" \
    || fail "the wheel did not scroll"
  [ "$(compare -metric AE "$s" "$up" null: 2>&1)" = 0 ] && pass "the wheel scrolls back up" \
    || fail "the wheel did not scroll back"
  xdotool key F7; sleep 1
  s2=$(shot files-hidden)
  white=$(pixels "$s" '#FFFFFF'); white2=$(pixels "$s2" '#FFFFFF')
  [ "$white2" -lt "$white" ] && pass "F7 hides matching rows" || fail "F7 changed nothing ($white -> $white2 white pixels)"
  xdotool key alt+F4
  wait_gone && pass "Alt+F4 closes the window" || fail "the window did not close"
  grep -q 'RightFile=.*right.txt' "$work/talve.ini" && pass "talve.ini written with the paths" \
    || fail "talve.ini lacks the paths"
  # A first start's 358 (inline differences shown) less 0x04 for the hidden areas.
  grep -q '^Options=354' "$work/talve.ini" && pass "talve.ini keeps the hidden matching areas" \
    || fail "talve.ini Options is not 354"
else
  fail "the window did not appear for two files"
fi

# 2. Two directories: the rows of the entries and their column headers.
work=$out/dirs; mkdir -p "$work"; : > "$work/talve.ini"
if start "$work" "$(winpath "$top/examples/left")" "$(winpath "$top/examples/right")"; then
  s=$(shot dirs-shown)
  yellow=$(pixels "$s" '#FFFF00')
  [ "$yellow" -gt 500 ] && pass "differing entries painted" || fail "no differing entries painted"
  xdotool key alt+F4
  wait_gone || fail "the directory window did not close"
else
  fail "the window did not appear for two directories"
fi

# 3. Two trees whose only difference lies below a subdirectory, compared by
#    content: one level, the subdirectory row turns differing once the walk
#    after the list has looked inside; as a whole tree, the file itself is
#    the differing row.
trees=$out/trees; mkdir -p "$trees/L/SUB/DEEP" "$trees/R/SUB/DEEP"
printf 'same\r\n' > "$trees/L/TOP.TXT"; cp "$trees/L/TOP.TXT" "$trees/R/TOP.TXT"
printf 'abc\r\n' > "$trees/L/SUB/DEEP/EDIT.TXT"; printf 'abd\r\n' > "$trees/R/SUB/DEEP/EDIT.TXT"
for mode in level tree; do
  work=$out/trees-$mode; mkdir -p "$work"
  # 0x50: long names, contents; 0xD0 adds the whole tree.
  options=80; [ $mode = tree ] && options=208
  printf '[TALVE]\r\nDirOptions=%s\r\nOptions=102\r\n' "$options" > "$work/talve.ini"
  if start "$work" "$(winpath "$trees/L")" "$(winpath "$trees/R")"; then
    yellow=0
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
      s=$(shot trees-$mode)
      yellow=$(pixels "$s" '#FFFF00')
      [ "$yellow" -gt 200 ] && break
      sleep 0.5
    done
    [ "$yellow" -gt 200 ] && pass "trees ($mode): the change below SUB shows as a differing row" \
      || fail "trees ($mode): no differing row ($yellow yellow pixels)"
    xdotool key alt+F4
    wait_gone || fail "the tree window ($mode) did not close"
  else
    fail "the window did not appear for two trees ($mode)"
  fi
done
# 4. The UTF-8 example pair: its lines decoded and drawn as characters, the
#    encoding in the title band (screenshot unicode-pair.png).
# A TrueType face with Greek and Cyrillic letters; without it the system's
# fixed font shows its replacement for them.
unicode_font='FaceName=DejaVu Sans Mono\r\nFaceHeight=-13\r\n'
work=$out/unicode; mkdir -p "$work"; printf "[TALVE]\r\n$unicode_font" > "$work/talve.ini"
if start "$work" "$(winpath "$top/examples/utf8-left.txt")" "$(winpath "$top/examples/utf8-right.txt")"; then
  s=$(shot unicode-pair)
  yellow=$(pixels "$s" '#FFFF00')
  [ "$yellow" -gt 1000 ] && pass "differing UTF-8 lines painted" || fail "no differing UTF-8 lines painted"
  xdotool key alt+F4
  wait_gone || fail "the UTF-8 window did not close"
else
  fail "the window did not appear for the UTF-8 pair"
fi

# 5. Names outside the ANSI code page: two folders whose files are named in
#    Japanese, Cyrillic and Greek list them whole, paired, and the changed
#    one differs (screenshot unicode-names.png).
names=$out/names; rm -rf "$names"; mkdir -p "$names/L" "$names/R"
for n in 日本語のメモ.txt Привет.txt Ωmega.txt; do printf 'same\r\n' > "$names/L/$n"; cp "$names/L/$n" "$names/R/$n"; done
printf 'left\r\n' > "$names/L/Grüße.txt"; printf 'right\r\n' > "$names/R/Grüße.txt"
work=$out/names-window; mkdir -p "$work"
printf "[TALVE]\r\nDirOptions=80\r\nOptions=102\r\n$unicode_font" > "$work/talve.ini"
if start "$work" "$(winpath "$names/L")" "$(winpath "$names/R")"; then
  yellow=0
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    s=$(shot unicode-names)
    yellow=$(pixels "$s" '#FFFF00')
    [ "$yellow" -gt 200 ] && break
    sleep 0.5
  done
  [ "$yellow" -gt 200 ] && pass "names outside the code page: listed, paired, the changed file differs" \
    || fail "names outside the code page: no differing row ($yellow yellow pixels)"
  xdotool key alt+F4
  wait_gone || fail "the names window did not close"
else
  fail "the window did not appear for the folders with Unicode names"
fi

# 6. A release tarball against its tree (screenshot tarball-against-folder.png):
#    the archive's one top folder is paired with the folder's root, so an
#    unchanged tree shows no differing row and one changed file exactly one.
tarball=$top/tests/archive/fixtures/proj-1.0.tar.gz
tree=$out/tarball; rm -rf "$tree"; mkdir -p "$tree/same" "$tree/changed"
tar -xzf "$tarball" -C "$tree/same" && tar -xzf "$tarball" -C "$tree/changed"
echo "one more line" >> "$tree/changed/proj-1.0/p.c"
work=$out/tarball-window; mkdir -p "$work"
printf "[TALVE]\r\nDirOptions=208\r\nOptions=102\r\n" > "$work/talve.ini"
for case in same changed; do
  if start "$work" "$(winpath "$tarball")" "$(winpath "$tree/$case/proj-1.0")"; then
    sleep 1
    s=$(shot "tarball-$case")
    yellow=$(pixels "$s" '#FFFF00')
    if [ "$case" = same ]; then
      [ "$yellow" -lt 50 ] && pass "a tarball against its unchanged tree: every member paired, none differs" \
        || fail "a tarball against its unchanged tree: differing rows ($yellow yellow pixels)"
    else
      cp "$s" "$out/tarball-against-folder.png"
      [ "$yellow" -gt 200 ] && pass "a tarball against its tree with one change: the changed file differs" \
        || fail "a tarball against its changed tree: no differing row ($yellow yellow pixels)"
    fi
    xdotool key alt+F4
    wait_gone || fail "the tarball window did not close"
  else
    fail "the window did not appear for a tarball against its folder"
  fi
done

[ -x scripts/e2e-typical.sh ] && { scripts/e2e-typical.sh "$out" || failures=$((failures + 1)); }
[ -x scripts/e2e-folders.sh ] && { scripts/e2e-folders.sh "$out" || failures=$((failures + 1)); }
[ -x scripts/e2e-mergewindow.sh ] && { scripts/e2e-mergewindow.sh "$out" || failures=$((failures + 1)); }

echo "e2e: $failures failure(s); screenshots in $out"
[ $failures -eq 0 ]
