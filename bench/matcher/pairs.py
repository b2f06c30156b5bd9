#!/usr/bin/env python3
"""Writes the line-matching benchmark pairs, the same bytes on every run.

usage: pairs.py DIRECTORY [LINES]

Each pair is a directory holding L and R, LINES lines a side (default
1,000,000; code-5m has five times as many):
  code-1m     code-like text: the C headers under /usr/include in a seeded
              order (repeated until long enough), about 1% of the lines
              changed, inserted or deleted and 20 blocks moved
  code-5m     the same at five times the length
  repeated    nearly all lines "", "}", "{" or "end" (0.2% unique lines),
              about 1% of the lines edited on the right
  vocabulary  both sides drawn independently from eight words, so that no
              line is unique on either side
  identical   two copies of the code-like left side
  disjoint    no line in common
A stamp records the generator version and the length; a directory whose
stamp matches is left as it is. The header text depends on the machine's
installed headers (the same machine gives the same bytes).
"""

import glob
import os
import random
import sys

VERSION = "talve-bench-matcher-pairs 1"


def source_lines():
    paths = sorted(glob.glob("/usr/include/**/*.h", recursive=True))
    lines = []
    for p in paths:
        try:
            with open(p, "rb") as f:
                lines.extend(f.read().decode("latin-1").splitlines())
        except OSError:
            pass
    if not lines:
        raise SystemExit("no C headers under /usr/include")
    return lines


def code_side(count, seed):
    base = source_lines()
    rng = random.Random(seed)
    out = []
    # Whole stretches of headers in a shuffled order, so that the text reads
    # like code but a long side is not one file repeated in lockstep.
    while len(out) < count:
        start = rng.randrange(len(base))
        length = rng.randrange(200, 5000)
        out.extend(base[start:start + length])
    return out[:count]


def edit_code(lines, seed):
    rng = random.Random(seed)
    out = []
    for line in lines:
        pick = rng.randrange(300)
        if pick == 0:
            continue  # deleted
        if pick == 1:
            out.append("    inserted_%d = %d;" % (rng.randrange(1 << 30), rng.randrange(100)))
        out.append("    changed(%d);" % rng.randrange(1 << 30) if pick == 2 else line)
    for _ in range(20):
        length = rng.randrange(100, 500)
        start = rng.randrange(len(out) - length)
        block = out[start:start + length]
        del out[start:start + length]
        at = rng.randrange(len(out))
        out[at:at] = block
    return out


REPEATED = ["", "}", "{", "end"]


def repeated_side(count, seed):
    rng = random.Random(seed)
    return ["unique %d" % k if rng.randrange(500) == 0 else rng.choice(REPEATED) for k in range(count)]


def edit_repeated(lines, seed):
    rng = random.Random(seed)
    out = []
    for line in lines:
        pick = rng.randrange(300)
        if pick == 0:
            continue
        if pick == 1:
            out.append(rng.choice(REPEATED))
        out.append(rng.choice(REPEATED) if pick == 2 else line)
    return out


WORDS = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"]


def vocabulary_side(count, seed):
    rng = random.Random(seed)
    return [rng.choice(WORDS) for _ in range(count)]


def write(path, lines):
    with open(path, "w", encoding="latin-1", newline="\n") as f:
        for line in lines:
            f.write(line)
            f.write("\n")


def make(root, name, count, build):
    folder = os.path.join(root, name)
    stamp = os.path.join(folder, "stamp")
    want = "%s %d\n" % (VERSION, count)
    try:
        with open(stamp) as f:
            if f.read() == want:
                return
    except OSError:
        pass
    os.makedirs(folder, exist_ok=True)
    left, right = build(count)
    write(os.path.join(folder, "L"), left)
    write(os.path.join(folder, "R"), right)
    with open(stamp, "w") as f:
        f.write(want)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    root = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000

    def code(count):
        left = code_side(count, 1)
        return left, edit_code(left, 2)

    make(root, "code-1m", n, code)
    make(root, "code-5m", 5 * n, code)
    make(root, "repeated", n, lambda c: (lambda l: (l, edit_repeated(l, 4)))(repeated_side(c, 3)))
    make(root, "vocabulary", n, lambda c: (vocabulary_side(c, 5), vocabulary_side(c, 6)))
    make(root, "identical", n, lambda c: (lambda l: (l, list(l)))(code_side(c, 1)))
    make(root, "disjoint", n, lambda c: (["left %d" % k for k in range(c)], ["right %d" % k for k in range(c)]))


if __name__ == "__main__":
    main()
