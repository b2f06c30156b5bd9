#!/usr/bin/env python3
"""Corrupted program files through talve-cli.

Makes variants of seed program files (PE and 16-bit NE) by writing values
that break readers (0, 1, sizes near the top of 32 bits, offsets outside the
file, the file's own size) into the header fields, the section table and the
version resource's directory and data entries, and by flipping a few random
bytes. Each variant is compared with its seed by talve-cli (natively, or the
Win32 build under Wine with --wine). A variant passes when the program ends
with status 0, 1 or 2, writes at most one line to stderr, and leaves no file
in its temporary-file directory. The variants depend only on the seed files
and --seed, so a failure is reproduced by running again with the same
arguments (--keep leaves the failing variants in --work).

  corrupt_programs.py --cli build/win32/cli/talve-cli.exe --wine --count 40 SEEDS...
  corrupt_programs.py --cli build/native/cli/talve-cli --count 0 SEEDS...   (all variants)
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

INTERESTING = [0, 1, 2, 0x10, 0x7F, 0x80, 0xFF, 0xFFFF, 0x10000, 0x7FFF0000, 0x7FFFFFF0,
               0x7FFFFFFF, 0x80000000, 0xFFFFFF00, 0xFFFFFFF0, 0xFFFFFFFF, 0x40000140]


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0] if at + 2 <= len(b) else 0


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0] if at + 4 <= len(b) else 0


def pe_fields(b):
    """(offset, width) of the fields a PE reader follows to the version resource."""
    fields = [(0x3C, 4)]
    pe = u32(b, 0x3C)
    if pe + 24 > len(b) or b[pe:pe + 4] != b"PE\0\0":
        return fields
    opt = pe + 24
    fields += [(pe + 6, 2), (pe + 20, 2), (opt, 2)]
    magic = u16(b, opt)
    dirs = opt + (96 if magic == 0x10B else 112)
    fields += [(dirs - 4, 4), (dirs + 16, 4), (dirs + 20, 4)]
    sections = opt + u16(b, pe + 20)
    rsrc_rva = u32(b, dirs + 16)
    rsrc = 0
    for i in range(min(u16(b, pe + 6), 96)):
        s = sections + i * 40
        fields += [(s + 8, 4), (s + 12, 4), (s + 16, 4), (s + 20, 4)]
        va, raw, ptr = u32(b, s + 12), u32(b, s + 16), u32(b, s + 20)
        if va <= rsrc_rva < va + raw:
            rsrc = ptr + rsrc_rva - va
    if not rsrc:
        return fields

    def walk(directory, depth):
        if depth > 2 or directory + 16 > len(b):
            return
        fields.extend([(directory + 12, 2), (directory + 14, 2)])
        count = u16(b, directory + 12) + u16(b, directory + 14)
        for k in range(min(count, 64)):
            e = directory + 16 + k * 8
            fields.extend([(e, 4), (e + 4, 4)])
            target = u32(b, e + 4)
            if target & 0x80000000:
                walk(rsrc + (target & 0x7FFFFFFF), depth + 1)
            elif rsrc + target + 16 <= len(b):
                fields.extend([(rsrc + target, 4), (rsrc + target + 4, 4)])

    walk(rsrc, 0)
    return fields


def ne_fields(b):
    fields = [(0x3C, 4)]
    ne = u32(b, 0x3C)
    if ne + 64 > len(b) or b[ne:ne + 2] != b"NE":
        return fields
    fields += [(ne + 0x24, 2), (ne + 0x26, 2)]
    table = ne + u16(b, ne + 0x24)
    fields.append((table, 2))
    at = table + 2
    for _ in range(32):
        if at + 8 > len(b) or u16(b, at) == 0:
            break
        count = u16(b, at + 2)
        fields += [(at, 2), (at + 2, 2)]
        for k in range(min(count, 32)):
            r = at + 8 + k * 12
            fields += [(r, 2), (r + 2, 2), (r + 6, 2)]
        at += 8 + count * 12
    return fields


def variants(seed_bytes, rng):
    """Every variant of one seed, in a fixed order."""
    b = seed_bytes
    fields = pe_fields(b) if b[:2] == b"MZ" and u32(b, 0x3C) + 4 <= len(b) and \
        b[u32(b, 0x3C):u32(b, 0x3C) + 2] == b"PE" else ne_fields(b)
    out = []
    for at, width in fields:
        for value in INTERESTING + [len(b), len(b) - 1, len(b) + 1]:
            if at + width > len(b):
                continue
            v = bytearray(b)
            if width == 2:
                struct.pack_into("<H", v, at, value & 0xFFFF)
            else:
                struct.pack_into("<I", v, at, value & 0xFFFFFFFF)
            if bytes(v) != b:
                out.append(bytes(v))
    for _ in range(40):
        v = bytearray(b)
        for _ in range(rng.randint(1, 4)):
            v[rng.randrange(len(v))] = rng.randrange(256)
        out.append(bytes(v))
    for cut in (len(b) // 2, len(b) - 1, 64):
        out.append(b[:cut])
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cli", required=True, help="talve-cli or talve-cli.exe")
    ap.add_argument("--wine", action="store_true", help="run the program under wine")
    ap.add_argument("--count", type=int, default=40, help="variants to run, spread evenly; 0 for all")
    ap.add_argument("--seed", type=int, default=21, help="random seed of the byte flips and the sample")
    ap.add_argument("--work", help="directory for the variants (default: a new temporary one)")
    ap.add_argument("--keep", action="store_true", help="keep the failing variants")
    ap.add_argument("seeds", nargs="+")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    cases = []
    for path in sorted(args.seeds):
        with open(path, "rb") as f:
            data = f.read()
        ext = os.path.splitext(path)[1].upper() or ".EXE"
        for v in variants(data, rng):
            cases.append((path, ext, v))
    total = len(cases)
    if args.count and args.count < total:
        rng.shuffle(cases)
        cases = cases[:args.count]

    work = args.work or tempfile.mkdtemp(prefix="talve-corrupt-")
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp, exist_ok=True)
    env = dict(os.environ)
    if args.wine:
        # Wine keeps its own files under TMPDIR: the program's go to TMP.
        env["TMP"] = env["TEMP"] = "Z:" + tmp.replace("/", "\\")
        env.setdefault("WINEDEBUG", "-all")
    else:
        env["TMPDIR"] = tmp
    failures = 0
    for n, (seed, ext, data) in enumerate(cases):
        name = "V%05d%s" % (n, ext)
        original = "SEED" + ext
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        shutil.copyfile(seed, os.path.join(work, original))
        command = (["wine"] if args.wine else []) + [os.path.abspath(args.cli), name, original]
        try:
            r = subprocess.run(command, cwd=work, env=env, capture_output=True, timeout=60)
            status, err = r.returncode, r.stderr.decode("latin-1")
            if args.wine:
                err = "\n".join(l for l in err.splitlines() if not l.startswith(("wine:", "fixme:", "err:")))
        except subprocess.TimeoutExpired:
            status, err = "timeout", ""
        left = os.listdir(tmp)
        problem = None
        if status not in (0, 1, 2):
            problem = "exit status %s" % status
        elif len(err.strip().splitlines()) > 1:
            problem = "more than one line on stderr"
        elif left:
            problem = "left behind: %s" % " ".join(left)
        for leftover in left:
            path = os.path.join(tmp, leftover)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
        if problem:
            failures += 1
            print("%s (from %s): %s %s" % (name, seed, problem, err.strip()[:200]))
        if not (problem and args.keep):
            os.remove(os.path.join(work, name))
    print("corrupt_programs: %d of %d variants run, %d failed" % (len(cases), total, failures))
    if not args.work and not (args.keep and failures):
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
