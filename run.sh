#!/usr/bin/env bash
# ./run.sh [LEFT RIGHT]: installs what is missing, builds Talve for Win32 and
# opens its window on the two paths (the bundled examples when none are
# given), under Wine. With no X display it runs on a virtual display, saves a
# screenshot to talve-screenshot.png and says where it is.
set -euo pipefail
if [ $# -ne 0 ] && [ $# -ne 2 ]; then
  echo "usage: ./run.sh [LEFT RIGHT]" >&2; exit 2
fi
# The paths are taken relative to where the command was given.
top=$(cd "$(dirname "$0")" && pwd)
left=$(realpath -m "${1:-$top/examples/left.txt}")
right=$(realpath -m "${2:-$top/examples/right.txt}")
cd "$top"

scripts/install-deps.sh
build=$top/build/win32
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target talve >/dev/null 2>&1 || true
exe=$(find "$build" -name talve.exe -type f -print -quit)
if [ -z "$exe" ]; then
  cmake --build "$build" -j"$(nproc)" >/dev/null
  echo "Talve's core is built (build/win32); its window is not there yet, so there is nothing to open."
  exit 0
fi

prefix=$top/build/run-prefix
scripts/wine-prefix.sh "$prefix" desktop
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
# Wine's paths for the two sides. Asked only once the display is known: the
# first Wine program of a session starts the prefix's desktop on the display
# it sees, and every later window needs that one.
winpaths() {
  winleft=$(winepath -w "$left" 2>/dev/null)
  winright=$(winepath -w "$right" 2>/dev/null)
}
# The INI file lives beside the program's working directory.
workdir=$top/build/run
mkdir -p "$workdir"
cd "$workdir"

if [ -n "${DISPLAY:-}" ]; then
  winpaths
  exec wine "$exe" "$winleft" "$winright"
fi

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
# -displayfd writes the display number once the server is ready.
read -r display <&3
export DISPLAY=:$display
trap 'wineserver -k 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
winpaths
wine "$exe" "$winleft" "$winright" 2>/dev/null &
if timeout 60 xdotool search --sync --onlyvisible --name '^Talve' >/dev/null 2>&1; then
  sleep 2
  import -window root "$top/talve-screenshot.png"
  echo "No display here: Talve ran on a virtual display; screenshot: $top/talve-screenshot.png"
else
  echo "Talve's window did not appear within 60 seconds" >&2
  exit 1
fi
