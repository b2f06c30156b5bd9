#!/usr/bin/env bash
# talve-wine.sh [--cli] [ARGS...]: runs talve.exe (or, with --cli,
# talve-cli.exe) under Wine on Linux, turning the paths among ARGS into
# Windows paths first, so that git difftool and other Linux programs can
# call Talve with their own file names. Option values that are names or
# numbers, not paths (--label-left, --open, --width, ...), stay as they are.
# The exit status is the program's.
#
#   TALVE_WIN32_DIR  the folder with talve.exe and talve-cli.exe (default:
#                    build/win32/shell and build/win32/cli of this repository,
#                    or the folder of this script when the programs lie there)
#   WINEPREFIX       a 32-bit Wine prefix (default ~/.local/share/talve/wineprefix,
#                    made on first use)
#   TALVE_WINE_LOG   when set, the converted command line is appended to it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

program=talve.exe
if [ "${1:-}" = --cli ]; then program=talve-cli.exe; shift; fi
if [ -n "${TALVE_WIN32_DIR:-}" ]; then exe=$TALVE_WIN32_DIR/$program
elif [ -f "$here/$program" ]; then exe=$here/$program
elif [ $program = talve.exe ]; then exe=$here/../build/win32/shell/$program
else exe=$here/../build/win32/cli/$program; fi
[ -f "$exe" ] || { echo "talve-wine.sh: $exe not found (set TALVE_WIN32_DIR)" >&2; exit 2; }

export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$HOME/.local/share/talve/wineprefix
  if [ ! -f "$WINEPREFIX/system.reg" ] && [ -x "$here/wine-prefix.sh" ]; then
    "$here/wine-prefix.sh" "$WINEPREFIX" desktop >&2
  fi
fi

winpath() {
  local converted
  # A relative path is made absolute first: Wine's current directory is the
  # same folder, but an absolute name survives any drive mapping.
  case $1 in /*) ;; *) set -- "$PWD/$1" ;; esac
  converted=$(winepath -w -- "$1" 2>/dev/null) || converted=
  [ -n "$converted" ] && printf '%s' "$converted" || printf '%s' "$1"
}

args=()
while [ $# -gt 0 ]; do
  case $1 in
    # Options whose value is a name or a number.
    --label-left|--label-right|--open|--options|--tabsize|--sort|--dir-options|--width)
      args+=("$1"); [ $# -gt 1 ] && { args+=("$2"); shift; } ;;
    --html|--ini) args+=("$1"); [ $# -gt 1 ] && { args+=("$(winpath "$2")"); shift; } ;;
    --html=*|--ini=*) args+=("${1%%=*}=$(winpath "${1#*=}")") ;;
    --) args+=("$1"); shift; for p in "$@"; do args+=("$(winpath "$p")"); done; break ;;
    -*) args+=("$1") ;;
    *) args+=("$(winpath "$1")") ;;
  esac
  shift
done

if [ -n "${TALVE_WINE_LOG:-}" ]; then
  { printf '%s' "$program"; printf ' [%s]' "${args[@]}"; printf '\n'; } >>"$TALVE_WINE_LOG"
fi
exec wine "$exe" "${args[@]}"
