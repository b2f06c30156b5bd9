#!/usr/bin/env bash
# The window's load path against talve-cli.exe, both under Wine: the time
# from starting talve.exe on a virtual display to its first painted
# differing rows, for a two-line pair (the start-up) and for the code-like
# pair of bench/matcher/pairs.py, beside talve-cli.exe --hide-matching on
# the same pair. Matching areas are hidden (Options=98 in the working
# directory's talve.ini), so the first yellow rows on the screen mean that
# loading, matching and painting are done.
#
#   bench/window/run.sh [LINES] [RUNS]     (defaults 1000000 and 3)
#
# Needs the Win32 build in build/win32 (./test.sh makes it). Environment:
#   PAIRS  where the pairs are generated (default /tmp/talve-matcher-pairs)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
lines=${1:-1000000}
runs=${2:-3}
pairs=${PAIRS:-/tmp/talve-matcher-pairs}
exe=$top/build/win32/shell/talve.exe
[ -f "$exe" ] || exe=$(find "$top/build/win32" -name talve.exe | head -1)
cli=$(find "$top/build/win32" -name talve-cli.exe | head -1)
[ -f "$exe" ] && [ -f "$cli" ] || { echo "build/win32 has no talve.exe or talve-cli.exe" >&2; exit 2; }
out=$(mktemp -d /tmp/talve-bench-window-XXXXXX)
# shellcheck source=../../scripts/e2e-lib.sh
. "$top/scripts/e2e-lib.sh"
# A prefix of its own, so that the benchmark can run beside the end-to-end
# tests.
prefix=$top/build/bench-window-prefix
"$top/scripts/wine-prefix.sh" "$prefix" desktop >&2
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
export DISPLAY=:$display
trap 'wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT

python3 "$top/bench/matcher/pairs.py" "$pairs" "$lines" >&2
work=$out/work; mkdir -p "$work"
printf 'one\r\ntwo\r\n' > "$work/A.TXT"
printf 'one\r\nzwei\r\n' > "$work/B.TXT"
cp "$pairs/code-1m/L" "$work/L.TXT"
cp "$pairs/code-1m/R" "$work/R.TXT"

now() { date +%s.%N; }

# window LEFT RIGHT: seconds from start to the first painted differing rows.
window() {
  printf '[TALVE]\r\nOptions=98\r\n' > "$work/talve.ini"
  local t0 t1 shot
  t0=$(now)
  (cd "$work" && exec wine "$exe" "$1" "$2" >/dev/null 2>&1) &
  talve_pid=$!
  timeout 200 xdotool search --sync --onlyvisible --name '^Talve' >/dev/null 2>&1 || echo "no window after 200 s" >&2
  while :; do
    shot=$out/shot.png
    import -window root "$shot" 2>/dev/null || true
    if [ -f "$shot" ] && [ "$(pixels "$shot" '#FFFF00')" -gt 500 ]; then break; fi
    if [ "$(echo "$(now) - $t0 > 200" | bc)" = 1 ]; then echo "no painted rows after 200 s" >&2; break; fi
  done
  t1=$(now)
  xdotool search --onlyvisible --name '^Talve' key alt+F4 >/dev/null 2>&1 || true
  wait_gone || kill "$talve_pid" 2>/dev/null || true
  # Every run starts with a fresh Wine desktop: one left by the run before
  # can stay unmapped, and the next run's window is then never seen.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  echo "$t1 - $t0" | bc | tee -a "$out/times"
}

cliTime() {
  local t0 t1
  t0=$(now)
  (cd "$work" && wine "$cli" --hide-matching "$1" "$2" >/dev/null 2>&1) || true
  t1=$(now)
  echo "$t1 - $t0" | bc
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

wine "$cli" --help >/dev/null 2>&1 || true  # the prefix's first start is slow
small=$( for _ in $(seq "$runs"); do window "$(winpath "$work/A.TXT")" "$(winpath "$work/B.TXT")"; done | median)
big=$(   for _ in $(seq "$runs"); do window "$(winpath "$work/L.TXT")" "$(winpath "$work/R.TXT")"; done | median)
cliSmall=$(for _ in $(seq "$runs"); do cliTime "$(winpath "$work/A.TXT")" "$(winpath "$work/B.TXT")"; done | median)
cliBig=$(  for _ in $(seq "$runs"); do cliTime "$(winpath "$work/L.TXT")" "$(winpath "$work/R.TXT")"; done | median)
printf '%-34s %8s\n' "measure (median of $runs)" "seconds"
printf '%-34s %8.2f\n' "talve.exe, two-line pair" "$small" "talve.exe, code-like pair" "$big" \
  "talve-cli.exe, two-line pair" "$cliSmall" "talve-cli.exe, code-like pair" "$cliBig"
extra=$(echo "$big - $small" | bc)
work_cli=$(echo "$cliBig - $cliSmall" | bc)
goal=$(echo "1.5 * $work_cli" | bc)
if [ "$(echo "$extra <= $goal" | bc)" = 1 ]; then verdict=met; else verdict=MISSED; fi
printf '%s: the window needs %.2f s beyond its start-up, talve-cli.exe %.2f s beyond its own (goal: at most 1.5 times, %.2f s)\n' \
  "$verdict" "$extra" "$work_cli" "$goal"
rm -rf "$out"
