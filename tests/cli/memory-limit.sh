#!/usr/bin/env bash
# talve-cli in a small address space: inputs whose line lists do not fit
# end in one clear line on stderr and exit status 2, never in an abort, and
# leave no temporary file, also when the inputs are archive members that
# were extracted first.
#   memory-limit.sh TALVE-CLI
set -uo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
cd "$work"
# 12 million line ends (under the line bound), in archives, so that the
# comparison extracts them to temporary files first; and a file of NULs,
# which is compared as bytes in any address space.
python3 - <<'PY'
import zipfile
for name, tail in (("L.ZIP", b"left\n"), ("R.ZIP", b"right\n")):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("BIG.TXT", b"\n" * 12000000 + tail)
with open("ZERO.DAT", "wb") as f:
    f.truncate(20 * 1024 * 1024)
PY
status=0
check() {  # check WHAT EXPECTED-STATUS EXPECTED-TEXT ARGS...
    local what=$1 want=$2 text=$3; shift 3
    TMPDIR=$work/tmp prlimit --as=400000000 "$cli" "$@" >out.txt 2>err.txt
    local rc=$?
    local lines
    lines=$(wc -l <err.txt)
    if [ "$rc" != "$want" ]; then echo "$what: exit status $rc, wanted $want"; cat err.txt; status=1; fi
    if [ "$want" = 2 ] && [ "$lines" != 1 ]; then echo "$what: $lines lines on stderr"; cat err.txt; status=1; fi
    if ! grep -q -- "$text" err.txt out.txt; then echo "$what: no '$text'"; head -c 400 err.txt out.txt; status=1; fi
    if [ -n "$(ls -A "$work/tmp")" ]; then echo "$what: left behind: $(ls -A "$work/tmp")"; status=1; fi
}
check "members too large for memory" 2 "memory" --hide-matching --open BIG.TXT L.ZIP R.ZIP
check "NULs against themselves" 0 "Binary files are identical" ZERO.DAT ZERO.DAT
exit $status
