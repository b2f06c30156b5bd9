#!/usr/bin/env bash
# Runs every test of Talve: installs what is missing, builds the native core
# and its tests, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Win32 build whose tests run under Wine.
# Exits non-zero on any failure; ends with each suite's CTest summary.
set -uo pipefail
cd "$(dirname "$0")"
top=$PWD

scripts/install-deps.sh || { echo "test.sh: installing the build tools failed" >&2; exit 2; }

jobs=$(nproc 2>/dev/null || echo 2)
status=0
summary=()

# suite NAME CMAKE-ARGS...: configure, build and test one build directory.
suite() {
  local name=$1; shift
  local dir=$top/build/$name log=$top/build/$name.ctest.log
  echo "== $name: build"
  if ! cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$top/build/$name.cmake.log" 2>&1; then
    cat "$top/build/$name.cmake.log"
    summary+=("$name: configure FAILED"); status=1; return
  fi
  if ! cmake --build "$dir" -j"$jobs" >"$top/build/$name.build.log" 2>&1; then
    grep -E -B2 -A8 'error|Error' "$top/build/$name.build.log" | head -80
    summary+=("$name: build FAILED"); status=1; return
  fi
  echo "== $name: test"
  ctest --test-dir "$dir" -j"$jobs" --no-tests=error --output-on-failure --timeout 300 >"$log" 2>&1
  local rc=$?
  grep -E -A40 'The following tests FAILED|\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception' "$log" | head -120
  [ $rc -eq 0 ] || status=1
  summary+=("$name: $(grep -E 'tests passed|No tests were found' "$log" | tail -1)")
  summary+=("$name: $(grep -E 'Total Test time' "$log" | tail -1)")
}

mkdir -p build
echo "== layers"
if python3 scripts/check-layers.py; then summary+=("layers: passed"); else
  summary+=("layers: FAILED (an include or link goes up a layer)"); status=1; fi
suite native
echo "== kill -9 during saves"
if python3 bench/save/kill-save.py build/native/bench/save/save_once --megabytes 20 --kills 12 >build/kill-save.log 2>&1; then
  summary+=("kill-save: $(tail -1 build/kill-save.log)"); else
  cat build/kill-save.log; summary+=("kill-save: FAILED (build/kill-save.log)"); status=1; fi
suite sanitize -DTALVE_SANITIZE=ON -DTALVE_BUILD_BENCH=OFF

winprefix=$top/build/win32/wineprefix
mkdir -p "$top/build/win32"
if scripts/wine-prefix.sh "$winprefix" null; then
  WINEPREFIX=$winprefix WINEARCH=win32 wineserver -p 2>/dev/null
  suite win32 -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake"
  echo "== kill -9 during saves under Wine"
  if [ -x build/win32/bench/save_once.exe ] && WINEPREFIX=$winprefix WINEARCH=win32 WINEDEBUG=-all \
      python3 bench/save/kill-save.py build/win32/bench/save_once.exe --wine --megabytes 20 --kills 12 \
      >build/kill-save-wine.log 2>&1; then
    summary+=("kill-save under Wine: $(tail -1 build/kill-save-wine.log)")
  else
    cat build/kill-save-wine.log; summary+=("kill-save under Wine: FAILED (build/kill-save-wine.log)"); status=1
  fi
  # A sample of corrupted program files through talve-cli.exe; the full run
  # is fuzz/corrupt_programs.py with --count 0 (docs/fuzz.md).
  versions=$top/build/win32/tests/sides/versions
  if [ -x build/win32/cli/talve-cli.exe ] && [ -f "$versions/nt.dll" ]; then
    echo "== corrupted program files under Wine"
    if WINEPREFIX=$winprefix WINEARCH=win32 python3 fuzz/corrupt_programs.py --cli build/win32/cli/talve-cli.exe \
        --wine --count 40 "$versions/nt.dll" "$versions/german.exe" "$versions/flags-all.exe" \
        "$versions/driver-3.drv" >build/corrupt.log 2>&1; then
      summary+=("corrupted programs: $(tail -1 build/corrupt.log)")
    else
      tail -20 build/corrupt.log; summary+=("corrupted programs: FAILED (build/corrupt.log)"); status=1
    fi
  fi
  WINEPREFIX=$winprefix wineserver -k 2>/dev/null
else
  summary+=("win32: making the Wine prefix FAILED"); status=1
fi

if [ -x scripts/e2e.sh ]; then
  echo "== end to end"
  if scripts/e2e.sh >build/e2e.log 2>&1; then summary+=("e2e: passed"); else
    tail -40 build/e2e.log; summary+=("e2e: FAILED (build/e2e.log)"); status=1; fi
fi
if [ -x scripts/e2e-mergetool.sh ]; then
  echo "== git mergetool"
  if scripts/e2e-mergetool.sh >build/e2e-mergetool.log 2>&1; then summary+=("mergetool: passed"); else
    tail -40 build/e2e-mergetool.log; summary+=("mergetool: FAILED (build/e2e-mergetool.log)"); status=1; fi
fi
# git difftool with each configuration of the README, and the Windows
# package unpacked and run in a fresh prefix.
for check in e2e-difftool package-test; do
  [ -x scripts/$check.sh ] || continue
  echo "== $check"
  if scripts/$check.sh >build/$check.log 2>&1; then summary+=("$check: passed"); else
    tail -40 build/$check.log; summary+=("$check: FAILED (build/$check.log)"); status=1; fi
done
if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz corpus replay"
  if scripts/fuzz.sh --replay >build/fuzz.log 2>&1; then summary+=("fuzz: replay passed"); else
    tail -40 build/fuzz.log; summary+=("fuzz: FAILED (build/fuzz.log)"); status=1; fi
fi

echo
printf '%s\n' "${summary[@]}"
[ $status -eq 0 ] && echo "ALL TESTS PASSED" || echo "SOME TESTS FAILED"
exit $status
