#!/usr/bin/env bash
# The real member limit, opt-in (about 800 MB of archives and a few GB of
# memory): two archives of 4,194,405 empty stored members that differ only
# in member 4,194,404, past the 4,194,304 a listing holds. talve-cli must
# say that the listing was cut (in the header and on stderr) and exit 2,
# never 0; with the change among the listed members it exits 1.
#   bench/zip/cut-listing.sh TALVE-CLI [WORK-DIR]
set -uo pipefail
cli=$1
work=${2:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"
python3 - <<'PY'
import struct, zlib

def archive(path, count, changed):
    # Empty stored members "m0000000" ...; the changed one holds one byte.
    # Without zip64 the end record's 16-bit count wraps, as old writers do.
    local = bytearray()
    central = bytearray()
    for i in range(count):
        name = b"m%07d" % i
        data = b"x" if i == changed else b""
        crc = zlib.crc32(data)
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0, 0x21, crc, len(data), len(data),
                             len(name), 0) + name + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, 0, 0x21, crc, len(data),
                               len(data), len(name), 0, 0, 0, 0, 0, offset) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count & 0xFFFF, count & 0xFFFF, len(central),
                      len(local), 0)
    with open(path, "wb") as f:
        f.write(local)
        f.write(central)
        f.write(end)

count = 4194405
archive("L.ZIP", count, -1)
archive("LATE.ZIP", count, 4194404)
archive("EARLY.ZIP", count, 10)
PY
status=0
for pair in "LATE.ZIP 2" "EARLY.ZIP 1"; do
    set -- $pair
    /usr/bin/time -f "%e s, %M KB" "$cli" --content -q L.ZIP "$1" >out.txt 2>err.txt
    rc=$?
    echo "L.ZIP against $1: status $rc (expected $2); $(tr '\n' ' ' <err.txt)"
    [ "$rc" = "$2" ] || status=1
    grep -q "only the first 4194304 members listed" err.txt || { echo "no word of the cut listing"; status=1; }
done
exit $status
