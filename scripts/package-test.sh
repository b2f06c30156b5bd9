#!/usr/bin/env bash
# package-test.sh: builds the Windows package and checks it as a user would
# meet it: unpacked into a new directory outside the build tree, run in a
# fresh Wine prefix. talve-cli.exe compares the examples (status 1 and the
# rows of the report), talve.exe opens its window on them (on a virtual X
# display). Prints the package's size and contents.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
zip_path=$(scripts/package.sh "$@")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

echo "package: $zip_path, $(stat -c %s "$zip_path") bytes"
unzip -l "$zip_path"

place=$(mktemp -d /tmp/talve-package-XXXXXX)
xvfb=
cleanup() {
  WINEPREFIX=$place/prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$place"
}
trap cleanup EXIT
unzip -q "$zip_path" -d "$place"
dir=$(find "$place" -mindepth 1 -maxdepth 1 -type d -name 'talve-*-win32')
[ -n "$dir" ] || { echo "FAIL: the zip holds no talve-*-win32 folder"; exit 1; }

for f in talve.exe talve-cli.exe TALVE.HTM README.txt examples/left.txt examples/right.txt \
         examples/left/REPORT.C examples/right/REPORT.C; do
  [ -f "$dir/$f" ] && pass "$f is in the package" || fail "$f is missing"
done
# Every line of README.txt ends in CR LF.
if [ "$(grep -c $'\r$' "$dir/README.txt")" -eq "$(wc -l <"$dir/README.txt")" ] && \
   [ "$(wc -l <"$dir/README.txt")" -gt 10 ]; then pass "README.txt has CR LF line ends"
else fail "README.txt has lines without CR LF"; fi
for exe in talve.exe talve-cli.exe; do
  file "$dir/$exe" | grep -q 'PE32 executable.*Intel 80386' && pass "$exe is a 32-bit Windows program" \
    || fail "$exe: $(file -b "$dir/$exe")"
done

# A fresh prefix of the test's own, with a virtual desktop for the window.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
export DISPLAY=:$display
scripts/wine-prefix.sh "$place/prefix" desktop
export WINEPREFIX=$place/prefix WINEARCH=win32 WINEDEBUG=-all
wineserver -p 2>/dev/null || true

cd "$dir"
set +e
wine talve-cli.exe examples\\left.txt examples\\right.txt >"$place/cli.out" 2>"$place/cli.err"
status=$?
set -e
[ $status -eq 1 ] && pass "talve-cli.exe exits with 1 on the differing examples" \
  || fail "talve-cli.exe exit status $status: $(head -3 "$place/cli.err")"
# The report is the one the native program prints (CR LF on Windows), with
# the names as typed.
if [ -x "$top/build/native/cli/talve-cli" ]; then
  (cd "$dir" && "$top/build/native/cli/talve-cli" 'examples\left.txt' 'examples\right.txt') \
    | sed 's/$/\r/' >"$place/native.out" || true
  cmp -s "$place/cli.out" "$place/native.out" && pass "talve-cli.exe prints the report" \
    || fail "the report differs from the native one: $(diff "$place/cli.out" "$place/native.out" | head -5)"
fi
grep -q '^examples\\left.txt *| examples\\right.txt' "$place/cli.out" && \
  grep -q '+ .*#define MAX_ITEMS 250' "$place/cli.out" && pass "the report names both sides and marks the rows" \
  || fail "the report lacks its header or rows: $(head -3 "$place/cli.out")"

# The reports of the Windows program: a patch that turns the left example
# into the right one, and a page written through its partial file.
set +e
wine talve-cli.exe --unified examples\\left.txt examples\\right.txt >"$place/cli.patch" 2>"$place/cli.err"
status=$?
wine talve-cli.exe --html "$(winepath -w "$place/report.html")" examples\\left examples\\right 2>>"$place/cli.err"
html_status=$?
set -e
cp examples/left.txt "$place/patched.txt"
if [ $status -eq 1 ] && patch -s "$place/patched.txt" "$place/cli.patch" && cmp -s "$place/patched.txt" examples/right.txt
then pass "talve-cli.exe --unified writes a patch that GNU patch applies"
else fail "talve-cli.exe --unified: status $status: $(head -3 "$place/cli.err")"; fi
if [ $html_status -eq 1 ] && head -c 15 "$place/report.html" | grep -q '<!DOCTYPE html>' && \
   grep -q 'href="#f1"' "$place/report.html" && [ -z "$(ls "$place" | grep 'report.html.~')" ]
then pass "talve-cli.exe --html writes the directory page"
else fail "talve-cli.exe --html: status $html_status"; fi

(exec wine talve.exe examples\\left.txt examples\\right.txt >/dev/null 2>&1) &
talve=$!
if timeout 90 xdotool search --sync --onlyvisible --name '^Talve$' >/dev/null; then
  pass "talve.exe opens its window"
  sleep 2
  import -window root "$place/window.png"
  yellow=$(convert "$place/window.png" -fill black +opaque '#FFFF00' -fill white -opaque '#FFFF00' \
           -format '%[fx:mean*w*h]' info:)
  [ "${yellow%.*}" -gt 1000 ] && pass "the window paints the differing rows ($yellow yellow pixels)" \
    || fail "the window shows no differing rows"
  mkdir -p "$top/build/package"
  cp "$place/window.png" "$top/build/package/window.png"
  xdotool key alt+F4
  for _ in $(seq 1 30); do kill -0 $talve 2>/dev/null || break; sleep 1; done
  kill -0 $talve 2>/dev/null && { fail "talve.exe did not close"; kill $talve; } || pass "talve.exe closes"
else
  fail "talve.exe opened no window"
  kill $talve 2>/dev/null || true
fi
cd "$top"
echo "package-test: $failures failure(s)"
[ $failures -eq 0 ]
