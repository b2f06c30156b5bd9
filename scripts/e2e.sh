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
prefix=$top/build/e2e-prefix
scripts/wine-prefix.sh "$prefix" desktop
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
export DISPLAY=:$display
cleanup() { wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

winpath() { winepath -w "$1" 2>/dev/null; }

# start DIR ARGS...: starts Talve in working directory DIR and waits for its window.
start() {
  local dir=$1; shift
  (cd "$dir" && exec wine "$exe" "$@" >/dev/null 2>&1) &
  talve_pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Talve$' | head -1) || return 1
  sleep 1
}

# wait_gone: waits until the program has ended.
wait_gone() {
  for _ in $(seq 1 60); do
    kill -0 "$talve_pid" 2>/dev/null || return 0
    sleep 0.5
  done
  return 1
}

# pixels FILE COLOUR: how many pixels of the screenshot have that colour.
pixels() {
  convert "$1" -format %c histogram:info:- | awk -v c="$2" 'toupper($0) ~ c { gsub(":", "", $1); n += $1 } END { print n + 0 }'
}

shot() { import -window root "$out/$1.png"; echo "$out/$1.png"; }

# 1. Two text files: the differing rows are painted, F7 hides the matching
#    areas, closing writes talve.ini into the working directory.
work=$out/files; mkdir -p "$work"; : > "$work/talve.ini"
if start "$work" "$(winpath "$top/examples/left.txt")" "$(winpath "$top/examples/right.txt")"; then
  s=$(shot files-shown)
  yellow=$(pixels "$s" '#FFFF00')
  [ "$yellow" -gt 1000 ] && pass "differing rows painted ($yellow yellow pixels)" || fail "no differing rows painted"
  xdotool key F7; sleep 1
  s2=$(shot files-hidden)
  white=$(pixels "$s" '#FFFFFF'); white2=$(pixels "$s2" '#FFFFFF')
  [ "$white2" -lt "$white" ] && pass "F7 hides matching rows" || fail "F7 changed nothing ($white -> $white2 white pixels)"
  xdotool key alt+F4
  wait_gone && pass "Alt+F4 closes the window" || fail "the window did not close"
  grep -q 'RightFile=.*right.txt' "$work/talve.ini" && pass "talve.ini written with the paths" \
    || fail "talve.ini lacks the paths"
  grep -q '^Options=98' "$work/talve.ini" && pass "talve.ini keeps the hidden matching areas" \
    || fail "talve.ini Options is not 98"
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

[ -x scripts/e2e-typical.sh ] && { scripts/e2e-typical.sh "$out" || failures=$((failures + 1)); }

echo "e2e: $failures failure(s); screenshots in $out"
[ $failures -eq 0 ]
