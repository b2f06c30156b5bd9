#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# The test emulator of the Win32 build. Wine hands its stderr to helper
# processes that outlive the program, and CTest would wait for that pipe to
# close; so Wine writes stderr to a file that is printed afterwards.
set -u
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$prefix/.talve-null" ] || "$here/wine-prefix.sh" "$prefix" null
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
err=$(mktemp)
wine "$@" 2>"$err"
rc=$?
cat "$err" >&2
rm -f "$err"
exit $rc
