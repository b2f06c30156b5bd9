#!/usr/bin/env python3
"""Byte for byte: two talve-cli binaries over the file pairs of git histories.

usage: history-compare.py BEFORE AFTER REPOSITORY... [--commits N] [--files N]
                          [--jobs N] [--variants] [--keep DIR]

For up to N commits (default 300) of each REPOSITORY with one parent, up to
--files (default 6) of the files it modified (under 1 MB on both sides) are
written out before and after the commit; for each merge commit, the files
both parents changed since their merge base are written out as base, left and
right. Both binaries are run on every pair with each option set below (and
on every merge with the merge option sets), and their standard output,
standard error and exit status are compared byte for byte. Prints the number
of runs per option set and every difference (the first few in full); exits
1 when any run differs, 0 otherwise.

With --variants every pair and merge is also written with its LF line ends
as CR LF and as lone CRs, and every pair as UTF-16 LE with a byte order mark
(the bytes read as UTF-8), so that the line ends and encodings that real
histories rarely hold are read by both binaries too; mixed pairs are added
(the old file against the new one with CR LF, the new file against itself
with lone CRs and in UTF-16, and merges whose left side has CR LF).

The file pairs are the same files for both binaries, so paths and times in
the reports agree; nothing is written into the repositories.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

LIMIT = 1 << 20

# Option sets of a comparison of two files: the default report, hiding the
# matching rows, the unified diff, the brief answer, and the ignore options
# alone and with the unified diff.
COMPARE_SETS = [
    [],
    ["--hide-matching"],
    ["-u"],
    ["-q"],
    ["-i"],
    ["-w"],
    ["--no-trailing-blanks", "--no-expand-tabs"],
    ["-u", "-w"],
    ["-u", "-i", "--tabsize", "4"],
    ["-q", "-w"],
    ["--hide-matching", "-i", "-w"],
]
# Option sets of a three-way merge (BASE LEFT RIGHT follow).
MERGE_SETS = [
    ["--merge"],
    ["--merge", "--diff3"],
    ["--merge", "-w"],
]


def git(repo, *args):
    return subprocess.run(["git", "-C", repo] + list(args), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=False).stdout


def blob(repo, commit, path):
    data = git(repo, "show", "%s:%s" % (commit, path))
    return data if len(data) < LIMIT else None


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# (name, transform of a file's bytes) of --variants; None: pairs only.
VARIANTS = [
    ("crlf", lambda d: d.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"), True),
    ("cr", lambda d: d.replace(b"\r\n", b"\n").replace(b"\n", b"\r"), True),
    ("utf16", lambda d: b"\xff\xfe" + d.decode("utf-8", "replace").encode("utf-16-le"), False),
]


def variants(files, merge):
    """The variant file tuples of one tuple of written files."""
    out = []
    for name, transform, for_merge in VARIANTS:
        if merge and not for_merge:
            continue
        tuple_ = []
        for path in files:
            with open(path, "rb") as f:
                data = f.read()
            stem, leaf = os.path.split(path)
            target = os.path.join(stem + "-" + name, leaf)
            write(target, transform(data))
            tuple_.append(target)
        out.append(tuple(tuple_))
    return out


def collect(repo, work, commits, files_per_commit):
    """(pairs, merges): lists of file tuples written under work."""
    name = os.path.basename(os.path.abspath(repo).rstrip("/"))
    pairs, merges = [], []
    revs = git(repo, "rev-list", "--parents", "--max-count=%d" % (commits * 4), "HEAD").decode().split("\n")
    single = 0
    for line in revs:
        ids = line.split()
        if len(ids) == 2 and single < commits:
            commit, parent = ids
            names = git(repo, "diff", "--name-only", "--diff-filter=M", parent, commit).decode().splitlines()
            taken = 0
            for path in names:
                if taken >= files_per_commit:
                    break
                before, after = blob(repo, parent, path), blob(repo, commit, path)
                if before is None or after is None:
                    continue
                stem = os.path.join(work, name, commit[:10], str(taken))
                leaf = os.path.basename(path)
                a, b = os.path.join(stem, "a", leaf), os.path.join(stem, "b", leaf)
                write(a, before)
                write(b, after)
                pairs.append((a, b))
                taken += 1
            single += 1
        elif len(ids) == 3:
            commit, left, right = ids
            base = git(repo, "merge-base", left, right).decode().strip()
            if not base:
                continue
            l_names = set(git(repo, "diff", "--name-only", "--diff-filter=M", base, left).decode().splitlines())
            r_names = set(git(repo, "diff", "--name-only", "--diff-filter=M", base, right).decode().splitlines())
            for k, path in enumerate(sorted(l_names & r_names)[:files_per_commit]):
                texts = [blob(repo, c, path) for c in (base, left, right)]
                if any(t is None for t in texts):
                    continue
                stem = os.path.join(work, name, "merge-" + commit[:10], str(k))
                leaf = os.path.basename(path)
                paths = [os.path.join(stem, side, leaf) for side in ("base", "left", "right")]
                for p, t in zip(paths, texts):
                    write(p, t)
                merges.append(tuple(paths))
    return pairs, merges, single


def run(binary, args):
    p = subprocess.run([binary] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    return p.returncode, p.stdout, p.stderr


def check(before, after, args):
    b = run(before, args)
    a = run(after, args)
    return args, b, a


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("repos", nargs="+")
    ap.add_argument("--commits", type=int, default=300)
    ap.add_argument("--files", type=int, default=6)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--variants", action="store_true", help="also CR LF, CR and UTF-16 forms")
    ap.add_argument("--keep", help="write the file pairs here (kept) instead of a temporary folder")
    opts = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="talve-history-") as temp:
        work = opts.keep or temp
        runs = []
        for repo in opts.repos:
            pairs, merges, commits = collect(repo, work, opts.commits, opts.files)
            if opts.variants:
                extra = []
                for p in pairs:
                    crlf, cr, wide = variants(p, False)
                    extra += [crlf, cr, wide, (p[0], crlf[1]), (p[1], cr[1]), (p[1], wide[1])]
                pairs = pairs + extra
                extra = []
                for m in merges:
                    crlf, cr = variants(m, True)
                    extra += [crlf, cr, (m[0], crlf[1], m[2])]
                merges = merges + extra
            print("%s: %d commits, %d file pairs, %d merge inputs" % (repo, commits, len(pairs), len(merges)))
            for a, b in pairs:
                for s in COMPARE_SETS:
                    runs.append(s + [a, b])
            for base, left, right in merges:
                for s in MERGE_SETS:
                    runs.append(s + [base, left, right])
        counts, differ, shown = {}, 0, 0
        statuses = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
            for args, b, a in pool.map(lambda r: check(opts.before, opts.after, r), runs):
                key = " ".join(x for x in args if x.startswith("-") or x == "4") or "(default)"
                counts.setdefault(key, [0, 0])
                counts[key][0] += 1
                statuses.setdefault(key, {}).setdefault(b[0], 0)
                statuses[key][b[0]] += 1
                if a != b:
                    counts[key][1] += 1
                    differ += 1
                    if shown < 5:
                        shown += 1
                        print("DIFFERS: %s" % " ".join(args))
                        print("  status %d -> %d; stdout %d -> %d bytes; stderr %r -> %r" %
                              (b[0], a[0], len(b[1]), len(a[1]), b[2][:200], a[2][:200]))
        print("%-40s %8s %8s  %s" % ("option set", "runs", "differ", "exit statuses (before)"))
        for key in sorted(counts):
            st = ", ".join("%d: %d" % (k, v) for k, v in sorted(statuses[key].items()))
            print("%-40s %8d %8d  %s" % (key, counts[key][0], counts[key][1], st))
        print("total: %d runs, %d differ" % (len(runs), differ))
        return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
