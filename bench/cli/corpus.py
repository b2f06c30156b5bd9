#!/usr/bin/env python3
"""Generates the talve-cli benchmark corpus, the same bytes on every run.

usage: corpus.py DIRECTORY

Every pair is made from a seeded random generator, so two runs (or two
machines) produce identical files. A stamp file records the generator's
version; a directory whose stamp matches is left as it is.

Pairs (each a directory holding L and R):
  code-1m      code-like files of 1,000,000 lines, about 1% of the lines
               changed: single lines edited, blocks inserted, deleted, moved
  code-5m      the same at 5,000,000 lines
  same-1m      two identical code-like files of 1,000,000 lines
  unrelated    two code-like files of 1,000,000 lines from different seeds
  braces       1,000,000 lines that are nearly all braces and blank lines,
               with about 1% changed
  dirs         two directories of 100,000 files each (one level, the level
               talve-cli compares): 1% of the files changed, 0.5% only left,
               0.5% only right
  zip          two archives of 20,000 deflated members, changed the same way
"""

import os
import random
import sys
import zipfile

VERSION = "talve-bench-corpus 3"

# The moment every unchanged file and member carries.
FIXED_TIME = 1_600_000_000  # 13 September 2020
FIXED_ZIP_TIME = (2020, 9, 13, 12, 0, 0)

TYPES = ["int", "long", "unsigned", "double", "size_t", "char *", "struct node *"]
NAMES = ["count", "total", "index", "node", "buffer", "length", "offset", "value",
         "result", "state", "cursor", "limit", "entry", "table", "width", "height"]
CALLS = ["update", "lookup", "insert", "remove", "check", "format", "parse", "emit",
         "flush", "reset", "scan", "merge", "split", "hash", "load", "store"]


class CodeWriter:
    """Lines that look like C: functions of declarations, calls, conditions,
    loops and returns, with the braces, blank lines and common statements
    that make many lines repeat, and numbers that make most lines unique."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.serial = 0

    def ident(self):
        r = self.rng
        return "%s_%s%d" % (r.choice(CALLS), r.choice(NAMES), r.randrange(4000))

    def statement(self, indent):
        r = self.rng
        pad = "    " * indent
        k = r.randrange(10)
        if k < 3:
            return "%s%s %s%d = %s(%s, %d);" % (pad, r.choice(TYPES), r.choice(NAMES),
                                                r.randrange(100), self.ident(), r.choice(NAMES),
                                                r.randrange(100000))
        if k < 5:
            return "%s%s(%s->%s, %d);" % (pad, self.ident(), r.choice(NAMES), r.choice(NAMES),
                                          r.randrange(100000))
        if k < 7:
            return "%s%s += %s[%d] * %d;" % (pad, r.choice(NAMES), r.choice(NAMES),
                                            r.randrange(64), r.randrange(100000))
        if k < 8:
            return pad + r.choice(["break;", "continue;", "return 0;", "return -1;",
                                   "return result;", "i++;"])
        return "%s/* %s %s %d */" % (pad, r.choice(CALLS), r.choice(NAMES), r.randrange(1000000))

    def function(self):
        r = self.rng
        self.serial += 1
        lines = ["static %s %s_%d(%s %s, int flags)" % (r.choice(TYPES), self.ident(), self.serial,
                                                       r.choice(TYPES), r.choice(NAMES)),
                 "{"]
        for _ in range(r.randrange(3, 30)):
            k = r.randrange(12)
            if k == 0:
                lines.append("    if (%s > %d) {" % (r.choice(NAMES), r.randrange(10000)))
                for _ in range(r.randrange(1, 4)):
                    lines.append(self.statement(2))
                lines.append("    }")
            elif k == 1:
                lines.append("    for (i = 0; i < %s; i++) {" % r.choice(NAMES))
                for _ in range(r.randrange(1, 4)):
                    lines.append(self.statement(2))
                lines.append("    }")
            elif k == 2:
                lines.append("")
            else:
                lines.append(self.statement(1))
        lines.append("    return %s;" % r.choice(NAMES))
        lines.append("}")
        lines.append("")
        return lines

    def lines(self, count):
        out = []
        while len(out) < count:
            out.extend(self.function())
        del out[count:]
        return out


def modify(lines, seed, writer):
    """About 1% of the lines changed: 0.6% single edits, then 0.1% each as
    inserted and deleted blocks of 25 lines and moved blocks of 50."""
    r = random.Random(seed)
    out = list(lines)
    n = len(out)
    for _ in range(n * 6 // 1000):
        i = r.randrange(len(out))
        out[i] = out[i] + " /* changed %d */" % r.randrange(1000000)
    for _ in range(max(1, n // 25000)):
        i = r.randrange(len(out))
        out[i:i] = writer.lines(25)
    for _ in range(max(1, n // 25000)):
        i = r.randrange(len(out) - 25)
        del out[i:i + 25]
    for _ in range(max(1, n // 50000)):
        i = r.randrange(len(out) - 50)
        block = out[i:i + 50]
        del out[i:i + 50]
        j = r.randrange(len(out))
        out[j:j] = block
    return out


def braces(count, seed):
    r = random.Random(seed)
    common = ["{", "}", "", "    {", "    }", "        {", "        }", ""]
    out = []
    for _ in range(count):
        if r.randrange(1000) == 0:
            out.append("    x = %d;" % r.randrange(1000000))
        else:
            out.append(r.choice(common))
    return out


def modify_braces(lines, seed):
    r = random.Random(seed)
    out = list(lines)
    n = len(out)
    common = ["{", "}", ""]
    for _ in range(n // 300):
        i = r.randrange(len(out))
        out[i] = r.choice(common)
    for _ in range(n // 300):
        i = r.randrange(len(out))
        out.insert(i, r.choice(common))
    for _ in range(n // 300):
        i = r.randrange(len(out))
        del out[i]
    return out


def write_lines(path, lines):
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines))
        f.write("\n")
    os.utime(path, (FIXED_TIME, FIXED_TIME))


def code_pair(root, count, seed):
    writer = CodeWriter(seed)
    left = writer.lines(count)
    write_lines(os.path.join(root, "L"), left)
    write_lines(os.path.join(root, "R"), modify(left, seed + 1, writer))


def file_text(i, variant=0):
    return "file %d\nsize class %d\n%s\n" % (i, i % 7, "x" * (i % 50 + variant))


def dirs_pair(root, count, seed):
    r = random.Random(seed)
    left_dir = os.path.join(root, "L")
    right_dir = os.path.join(root, "R")
    os.makedirs(left_dir)
    os.makedirs(right_dir)
    for i in range(count):
        name = "F%05X.TXT" % i
        roll = r.randrange(1000)
        if roll >= 5:  # present on the left
            path = os.path.join(left_dir, name)
            with open(path, "w") as f:
                f.write(file_text(i))
            os.utime(path, (FIXED_TIME, FIXED_TIME))
        if roll < 5 or roll >= 10:  # present on the right
            path = os.path.join(right_dir, name)
            changed = roll >= 990
            with open(path, "w") as f:
                f.write(file_text(i, 3 if changed else 0))
            when = FIXED_TIME + 86400 if changed else FIXED_TIME
            os.utime(path, (when, when))


def zip_pair(root, count, seed):
    r = random.Random(seed)
    plans = []
    for i in range(count):
        plans.append((i, r.randrange(1000)))
    for side in ("L", "R"):
        path = os.path.join(root, side + ".ZIP")
        with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as archive:
            for i, roll in plans:
                if side == "L" and roll < 5:
                    continue
                if side == "R" and 5 <= roll < 10:
                    continue
                changed = side == "R" and roll >= 990
                info = zipfile.ZipInfo("M%05X.TXT" % i, date_time=FIXED_ZIP_TIME)
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, file_text(i, 3 if changed else 0))
        os.utime(path, (FIXED_TIME, FIXED_TIME))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: corpus.py DIRECTORY\n")
        return 2
    top = sys.argv[1]
    stamp = os.path.join(top, "STAMP")
    if os.path.exists(stamp) and open(stamp).read().strip() == VERSION:
        return 0
    if os.path.exists(top) and os.listdir(top):
        sys.stderr.write("corpus.py: %s holds something else; remove it first\n" % top)
        return 2
    os.makedirs(top, exist_ok=True)
    steps = [
        ("code-1m", lambda d: code_pair(d, 1_000_000, 11)),
        ("code-5m", lambda d: code_pair(d, 5_000_000, 55)),
        ("same-1m", None),
        ("unrelated", None),
        ("braces", None),
        ("dirs", lambda d: dirs_pair(d, 100_000, 7)),
        ("zip", lambda d: zip_pair(d, 20_000, 9)),
    ]
    for name, make in steps:
        d = os.path.join(top, name)
        os.makedirs(d)
        sys.stderr.write("corpus: %s\n" % name)
        if name == "same-1m":
            left = CodeWriter(11).lines(1_000_000)
            write_lines(os.path.join(d, "L"), left)
            write_lines(os.path.join(d, "R"), left)
        elif name == "unrelated":
            write_lines(os.path.join(d, "L"), CodeWriter(101).lines(1_000_000))
            write_lines(os.path.join(d, "R"), CodeWriter(202).lines(1_000_000))
        elif name == "braces":
            left = braces(1_000_000, 31)
            write_lines(os.path.join(d, "L"), left)
            write_lines(os.path.join(d, "R"), modify_braces(left, 32))
        else:
            make(d)
    with open(stamp, "w") as f:
        f.write(VERSION + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
