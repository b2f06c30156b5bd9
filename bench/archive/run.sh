#!/usr/bin/env bash
# Tar archives against the reference tools:
#  1. listing a .tar.gz of 100,000 files: our listing (archive_bench, which
#     also computes every member's CRC-32) against `tar -tzf`, best of three;
#     the same for .tar.xz and .tar.bz2 of the tree, and the plain .tar;
#  2. a release tarball of this repository (`git archive --prefix`) against
#     its checkout with some changes made: the differing rows of talve-cli
#     --brief -r --content must be the findings of `diff -rq` over the
#     extracted tarball, one for one.
#
#   bench/archive/run.sh [BUILD_DIR]      (default: build-bench, configured Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALVE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target archive_bench talve-cli -j4 >/dev/null

best() {  # best wall time of three runs of a command, in seconds
    local b=999999
    for _ in 1 2 3; do
        local s e
        s=$(date +%s.%N)
        "$@" >/dev/null
        e=$(date +%s.%N)
        b=$(echo "$e - $s" | bc | awk -v b="$b" '{ print ($1 < b) ? $1 : b }')
    done
    echo "$b"
}

echo "== listing a tree of 100,000 files"
python3 - "$work/tree" <<'PY'
import os, random, sys
random.seed(29)
root = sys.argv[1]
n = 0
for a in range(50):
    for b in range(40):
        d = os.path.join(root, "dir%02d" % a, "sub%02d" % b)
        os.makedirs(d)
        for c in range(50):
            with open(os.path.join(d, "file%02d.txt" % c), "w") as f:
                f.write("line %d of file %d\n" % (random.randint(0, 9999), n) * random.randint(1, 8))
            n += 1
PY
(cd "$work" && tar -cf tree.tar tree && gzip -6 -k tree.tar && xz -T1 -6 -k tree.tar && bzip2 -9 -k tree.tar)
ls -l "$work"/tree.tar* | awk '{print "  " $5 " bytes  " $9}'
for f in tree.tar.gz tree.tar.xz tree.tar.bz2 tree.tar; do
    theirs=$(best tar -tf "$work/$f")
    ours=$("$build/bench/archive/archive_bench" "$work/$f" 3)
    oursTime=${ours%% s*}
    echo "  $f: tar -tf ${theirs} s, ours $ours, ratio $(echo "$oursTime / $theirs" | bc -l | cut -c1-4)"
done

echo "== a release tarball against its checkout"
git -C "$root" archive --prefix=talve/ -o "$work/release.tar.gz" HEAD
mkdir -p "$work/checkout" "$work/extracted"
git -C "$root" archive HEAD | tar -x -C "$work/checkout"
tar -xzf "$work/release.tar.gz" -C "$work/extracted"
# Changes as a user makes them: an edit, a removed file, a removed folder,
# a new file, a new folder, an emptied folder, a new empty folder.
echo "one more line" >> "$work/checkout/README.md"
rm "$work/checkout/docs/zip.md"
rm -r "$work/checkout/fuzz"
echo "new" > "$work/checkout/NEWS.local"
mkdir -p "$work/checkout/extra/deeper" && echo x > "$work/checkout/extra/deeper/x.txt"
rm -f "$work/checkout/bench/zip/"*
mkdir "$work/checkout/empty"
(cd "$work" && diff -rq extracted/talve checkout || true) > "$work/diff.txt"
"$build/cli/talve-cli" --brief -r --content "$work/release.tar.gz" "$work/checkout" > "$work/ours.txt" || true
# The same findings, each reduced to its relative path.
python3 - "$work/diff.txt" "$work/ours.txt" <<'PY'
import re, sys
def diff_findings(path):
    out = set()
    for line in open(path):
        m = re.match(r"Only in (extracted/talve|checkout)(/[^:]*)?: (.*)", line.rstrip("\n"))
        if m:
            side = "L" if m.group(1).startswith("extracted") else "R"
            out.add((side, ((m.group(2) or "")[1:] + "/" if m.group(2) else "") + m.group(3)))
            continue
        m = re.match(r"Files extracted/talve/(.*) and checkout/.* differ", line)
        if m:
            out.add(("B", m.group(1)))
    return out
def our_findings(path):
    out = set()
    for line in open(path):
        line = line.rstrip("\n").replace("\\", "/")
        m = re.match(r"Only in ([^:]*): (.*)", line)
        if m:
            side = "L" if "release.tar.gz" in m.group(1) else "R"
            out.add((side, m.group(2).rstrip("/")))
            continue
        m = re.match(r"Files .*release\.tar\.gz/talve/(.*) and .* differ", line)
        if m:
            out.add(("B", m.group(1)))
    return out
a, b = diff_findings(sys.argv[1]), our_findings(sys.argv[2])
print("  diff -rq: %d findings, talve-cli: %d rows" % (len(a), len(b)))
for x in sorted(a - b): print("  only diff -rq:", x)
for x in sorted(b - a): print("  only talve-cli:", x)
print("  same findings" if a == b else "  DIFFERENT")
sys.exit(0 if a == b else 1)
PY
