#!/usr/bin/env bash
# dpi-screenshots.sh [OUT-DIR]: talve.exe on the example pair at 144 and 192
# logical DPI (Wine's LogPixels), one screenshot each, to check by eye that
# fonts, bands and cells scale and nothing is cut. Uses build/win32.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build/dpi}
mkdir -p "$out"
for dpi in 144 192; do
  prefix=$top/build/dpi-prefix-$dpi
  "$top/scripts/wine-prefix.sh" "$prefix" desktop >/dev/null 2>&1 || exit 1
  (
    export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
    exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
    read -r _ xvfb <&3
    read -r display <&3
    export DISPLAY=:$display
    trap 'wineserver -k 2>/dev/null; kill "$xvfb" 2>/dev/null' EXIT
    for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
      wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    done
    wineserver -w
    cd "$top/examples" || exit 1
    wine "$top/build/win32/shell/talve.exe" left.txt right.txt >/dev/null 2>&1 &
    timeout 60 xdotool search --sync --onlyvisible --name '^Talve$' >/dev/null || exit 1
    sleep 3
    import -window root "$out/talve-$dpi-dpi.png"
    echo "$out/talve-$dpi-dpi.png"
  )
done
