# Helpers of the end-to-end scripts (sourced, not run): a virtual X display
# with a Wine virtual desktop, starting talve.exe and waiting for its window,
# screenshots and their pixels, and the tally of checks.
# Expects $top (the repository) and $out (the screenshot folder).

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# own_display: a prefix of the end-to-end runs' own and a fresh Xvfb for
# them, stopped again when the script exits.
own_display() {
  prefix=$top/build/e2e-prefix
  "$top/scripts/wine-prefix.sh" "$prefix" desktop
  export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
  exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xvfb <&3
  # -displayfd writes the display number once the server is ready.
  read -r display <&3
  export DISPLAY=:$display
  trap 'wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
}

# Wine's name of a path. Asked only once the display is set: the first Wine
# program of a prefix starts its desktop on the display it sees.
winpath() { winepath -w "$1" 2>/dev/null; }

# start DIR ARGS...: starts Talve in working directory DIR and waits for its
# window; talve_pid is the program.
start() {
  local dir=$1; shift
  (cd "$dir" && exec wine "$exe" "$@" >/dev/null 2>&1) &
  talve_pid=$!
  timeout 60 xdotool search --sync --onlyvisible --name '^Talve$' >/dev/null || return 1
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

shot() { import -window root "$out/$1.png"; echo "$out/$1.png"; }

# pixels FILE COLOUR: how many pixels of the screenshot have that colour.
pixels() {
  convert "$1" -format %c histogram:info:- | awk -v c="$2" 'toupper($0) ~ c { gsub(":", "", $1); n += $1 } END { print n + 0 }'
}
