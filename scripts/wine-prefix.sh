#!/usr/bin/env bash
# wine-prefix.sh PREFIX [null|desktop]
# Makes a 32-bit Wine prefix of the project's own, once: no Mono or Gecko,
# Wine's fonts linked where Wine 8 looks for them, and either the null
# display driver (in-process GUI tests, no X server) or a 1024x768 virtual
# desktop (end-to-end runs on a virtual X display).
set -euo pipefail
prefix=$1
mode=${2:-null}
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
marker=$prefix/.talve-$mode

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$marker" ] && exit 0

if [ ! -f "$prefix/system.reg" ]; then
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts"
for f in /usr/share/wine/fonts/*; do
  [ -e "$fonts/$(basename "$f")" ] || ln -s "$f" "$fonts/"
done

case $mode in
  null)
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 ;;
  desktop)
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 ;;
esac
# Registry changes take effect with a new server.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
touch "$marker"
