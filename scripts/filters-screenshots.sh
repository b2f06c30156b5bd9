#!/usr/bin/env bash
# filters-screenshots.sh: pictures of the filters and moved blocks, made with
# talve.exe (build/win32) on a virtual X display: two logs a second apart
# with a timestamp line filter (docs/screenshots/filtered-rows.png) and a
# function moved and edited (docs/screenshots/moved-block.png). Each picture
# is also checked for its colours: the filtered grey and the moved blue.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
exe=$top/build/win32/shell/talve.exe
[ -f "$exe" ] || { echo "filters-screenshots: $exe is not built" >&2; exit 1; }
out=$top/build/filters-screenshots
rm -rf "$out"; mkdir -p "$out"
source "$top/scripts/e2e-lib.sh"
own_display

# picture NAME COLOUR INI-LINES: Talve on $out/NAME/left and right with the
# settings of the defaults and INI-LINES; COLOUR must be painted.
picture() {
  local name=$1 colour=$2 extra=$3 work=$out/$1
  printf '[TALVE]\r\nOptions=358\r\nxLeft=0\r\nyTop=0\r\ncxWidth=1024\r\ncyHeight=600\r\nDirOptions=16\r\n%b' "$extra" \
    >"$work/talve.ini"
  start "$work" --label-left "left" --label-right "right" \
    "$(winpath "$work/left")" "$(winpath "$work/right")" || { fail "no window for $name"; return; }
  sleep 1
  local s
  s=$(shot "$name")
  [ "$(pixels "$s" "$colour")" -gt 500 ] || fail "$name: no $colour painted"
  mkdir -p "$top/docs/screenshots"
  convert "$s" -crop 1024x600+0+0 +repage -strip "$top/docs/screenshots/$name.png"
  xdotool key alt+F4
  wait_gone || fail "$name: the window did not close"
}

mkdir -p "$out/filtered-rows" "$out/moved-block"
{
  for k in $(seq 1 14); do
    printf '02:45:%02d.%03d worker %d: start\r\n' "$k" "$((k * 37 % 1000))" "$k"
    printf 'job %d: read %d records\r\n' "$k" "$((k * 100))"
  done
} >"$out/filtered-rows/left"
{
  for k in $(seq 1 14); do
    printf '02:45:%02d.%03d worker %d: start\r\n' "$((k + 1))" "$((k * 53 % 1000))" "$k"
    if [ "$k" = 6 ]; then printf 'job %d: read %d records, 3 rejected\r\n' "$k" "$((k * 100))"
    else printf 'job %d: read %d records\r\n' "$k" "$((k * 100))"; fi
  done
} >"$out/filtered-rows/right"
picture filtered-rows '#F0F0F0' 'FilterCount=1\r\nFilter1="ignore: ^\d\d:\d\d:\d\d\.\d+ "\r\n'

block='static int checksum(const char *p, size_t n)\r\n{\r\n    int sum = 0;\r\n    while (n-- > 0) sum += *p++;\r\n    return sum;\r\n}\r\n\r\n'
other='int main(void)\r\n{\r\n    puts("checking");\r\n    return run();\r\n}\r\n\r\n'
tail='static int run(void)\r\n{\r\n    return checksum("abc", 3) == 294 ? 0 : 1;\r\n}\r\n'
printf "#include <stdio.h>\r\n\r\n$block$other$tail" >"$out/moved-block/left"
edited=$(printf '%s' "$block" | sed 's/int sum = 0;/unsigned sum = 0;/')
printf "#include <stdio.h>\r\n\r\n$other$tail\r\n$edited" >"$out/moved-block/right"
picture moved-block '#C8E0FF' ''
echo "filters-screenshots: $failures failure(s); docs/screenshots/filtered-rows.png, moved-block.png"
[ $failures -eq 0 ]
