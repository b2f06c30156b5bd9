#!/usr/bin/env bash
# Extraction speed of a member of tens of megabytes: our extractor
# (zip_bench) against Python's zlib, bz2 and lzma and `unzip -p`, on the same
# archives (Deflate by Info-ZIP's zip; Deflate64, BZip2 and LZMA by p7zip);
# then listing speed of an archive of 10,000 members against `unzip -l`.
#
#   bench/zip/run.sh [BUILD_DIR]      (default: build-bench, configured Release)
#
# The input is made here: 48 MB of text-like lines (words from a small
# vocabulary with numbers).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALVE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target zip_bench -j6 >/dev/null

python3 - "$work/data.txt" <<'PY'
import random, sys
random.seed(1996)
words = "alpha beta gamma delta left right compare merge line file window block table code".split()
with open(sys.argv[1], "w") as f:
    size = 0
    while size < 48_000_000:
        line = " ".join(random.choice(words) for _ in range(random.randint(3, 12)))
        line += " %d\n" % random.randint(0, 99999)
        f.write(line)
        size += len(line)
PY
(cd "$work" && zip -q -6 bench.zip data.txt)
ls -l "$work/bench.zip" "$work/data.txt" | awk '{print "  " $5 " bytes  " $9}'

"$build/bench/zip/zip_bench" "$work/bench.zip" data.txt 5

python3 - "$work/bench.zip" <<'PY'
import struct, sys, time, zlib, zipfile
path = sys.argv[1]
info = zipfile.ZipFile(path).getinfo("data.txt")
raw = open(path, "rb").read()
n, m = struct.unpack("<HH", raw[info.header_offset + 26:info.header_offset + 30])
start = info.header_offset + 30 + n + m
data = raw[start:start + info.compress_size]
best = None
for _ in range(5):
    t = time.perf_counter()
    out = zlib.decompressobj(-15).decompress(data)
    t = time.perf_counter() - t
    best = t if best is None else min(best, t)
print("python zlib %s data.txt: %.1f MB, best %.1f MB/s (in memory, 5 runs)" % (zlib.ZLIB_VERSION, len(out) / 1e6, len(out) / 1e6 / best))
PY

best=
for i in 1 2 3 4 5; do
    t0=$(date +%s.%N)
    unzip -p "$work/bench.zip" data.txt >/dev/null
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
size=$(stat -c %s "$work/data.txt")
echo "unzip -p data.txt: $(echo "scale=1; $size / 1000000" | bc -l) MB, best $(echo "scale=1; $size / 1000000 / $best" | bc -l) MB/s (5 runs)"

# Best of 5 runs of a command, in seconds.
best_of() {
    local best= t0 t1 t
    for i in 1 2 3 4 5; do
        t0=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        t1=$(date +%s.%N)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

if command -v 7z >/dev/null; then
    for method in Deflate64 BZip2 LZMA; do
        (cd "$work" && 7z a -tzip -mm=$method "$method.zip" data.txt >/dev/null)
        echo "== $method ($(stat -c %s "$work/$method.zip") bytes)"
        "$build/bench/zip/zip_bench" "$work/$method.zip" data.txt 3
        if [ "$method" != LZMA ]; then
            t=$(best_of unzip -p "$work/$method.zip" data.txt)
            echo "unzip -p data.txt: best $(echo "scale=1; $size / 1000000 / $t" | bc -l) MB/s (5 runs)"
        fi
        t=$(best_of 7z e -so "$work/$method.zip" data.txt)
        echo "7z e -so data.txt: best $(echo "scale=1; $size / 1000000 / $t" | bc -l) MB/s (5 runs)"
    done
else
    echo "bench/zip: 7z not found; Deflate64, BZip2 and LZMA skipped (scripts/install-deps.sh)" >&2
fi

# Listing: 10,000 members in folders of 100.
python3 - "$work/many.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(10000):
        z.writestr("dir%03d/member%05d.txt" % (i // 100, i), "member %d\n" % i)
PY
echo "== listing $(stat -c %s "$work/many.zip") bytes, 10000 members"
"$build/bench/zip/zip_bench" --list "$work/many.zip" 5
t=$(best_of unzip -l "$work/many.zip")
echo "unzip -l: best $(echo "scale=1; $t * 1000" | bc -l) ms (5 runs)"
