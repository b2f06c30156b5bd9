#!/usr/bin/env bash
# dialogs-at-dpi.sh WINE-RUN PREFIX-BASE DIALOGS-TESTS.exe
# Runs the dialog fit test (every control inside its dialog, every caption
# inside its control) at 144 and 192 logical DPI, each in a null-driver
# prefix of its own whose LogPixels says so; the suite's own run covers 96.
set -u
run=$1 base=$2 exe=$3
here=$(cd "$(dirname "$0")/../../scripts" && pwd)
status=0
for dpi in 144 192; do
  prefix=$base-dpi-$dpi
  "$here/wine-prefix.sh" "$prefix" null || exit 1
  if [ ! -f "$prefix/.talve-dpi-$dpi" ]; then
    (
      export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
      for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      done
      wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
    )
    touch "$prefix/.talve-dpi-$dpi"
  fi
  out=$("$run" "$prefix" "$exe" --gtest_filter='DialogResources.EveryControlAndCaptionFitsItsDialog' 2>&1)
  rc=$?
  echo "$out" | grep -v '^[0-9a-f]*:err:' 
  if ! echo "$out" | grep -q "logical DPI $dpi"; then
    echo "dialogs-at-dpi: the prefix did not run at $dpi DPI" >&2
    status=1
  fi
  [ $rc -eq 0 ] || status=1
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
done
exit $status
