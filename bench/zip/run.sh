#!/usr/bin/env bash
# Extraction speed of a deflated member of tens of megabytes: our extractor
# (zip_bench) against Python's zlib and `unzip -p`, on the same archive.
#
#   bench/zip/run.sh [BUILD_DIR]      (default: build-bench, configured Release)
#
# The input is made here: 48 MB of text-like lines (words from a small
# vocabulary with numbers), deflated by Info-ZIP's zip at its default level.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALVE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target zip_bench -j8 >/dev/null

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
