#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# The test emulator of the Win32 build. Wine hands its stderr to helper
# processes that outlive the program, and CTest would wait for that pipe to
# close; so Wine writes stderr to a file that is printed afterwards.
#
# A fault inside the Windows program is Wine's to handle and ends the program
# with its exception code. A host signal that kills the wine loader itself
# (seen as a segmentation fault while a finished process is torn down on a
# loaded machine) says nothing about the program, so that run is made again,
# at most twice.
set -u
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$prefix/.talve-null" ] || "$here/wine-prefix.sh" "$prefix" null
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
err=$(mktemp)
out=$(mktemp)
for attempt in 1 2 3; do
    wine "$@" >"$out" 2>"$err"
    rc=$?
    case $rc in
        134|135|139) ;;                     # SIGABRT, SIGBUS, SIGSEGV of the loader
        *) break ;;
    esac
    [ "$attempt" = 3 ] && break
    echo "wine-run: the wine loader died (status $rc); running again" >&2
done
cat "$out"
cat "$err" >&2
rm -f "$err" "$out"
exit $rc
