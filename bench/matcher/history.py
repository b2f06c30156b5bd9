#!/usr/bin/env python3
"""Differing lines on real edits: the file pairs of a git history.

usage: history.py REPOSITORY TALVE_CLI [COMMITS]

For each of the last COMMITS (default 300) commits of REPOSITORY with one
parent, every text file it modified (under 1 MB on both sides) is written
out before and after the commit and compared by talve-cli --hide-matching
and by diff --minimal. Prints the sums of differing lines, their ratio, and
the pairs where talve-cli shows more than 10% more differing lines.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peers import count_diff, count_talve  # noqa: E402

LIMIT = 1 << 20


def git(repo, *args):
    return subprocess.run(["git", "-C", repo] + list(args), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=False).stdout


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    repo, talve = sys.argv[1], os.path.abspath(sys.argv[2])
    commits = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    log = git(repo, "log", "--no-merges", "--format=%H %P", "-n", str(commits)).decode().split("\n")
    ours = theirs = pairs = 0
    worse = []
    with tempfile.TemporaryDirectory() as tmp:
        left, right = os.path.join(tmp, "L"), os.path.join(tmp, "R")
        for line in log:
            parts = line.split()
            if len(parts) != 2:
                continue
            commit, parent = parts
            names = git(repo, "diff", "--name-only", "--diff-filter=M", parent, commit).decode().split("\n")
            for name in filter(None, names):
                old = git(repo, "show", "%s:%s" % (parent, name))
                new = git(repo, "show", "%s:%s" % (commit, name))
                if len(old) > LIMIT or len(new) > LIMIT or b"\0" in old[:8000] or b"\0" in new[:8000]:
                    continue
                with open(left, "wb") as f:
                    f.write(old)
                with open(right, "wb") as f:
                    f.write(new)
                # Both compare the raw lines: no option of talve-cli's
                # defaults that would hide a difference diff shows.
                t = subprocess.run([talve, "--options", "4", "--hide-matching", left, right],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
                d = subprocess.run(["diff", "--minimal", left, right], stdout=subprocess.PIPE).stdout
                a, b = count_talve(t), count_diff(d)
                ours += a
                theirs += b
                pairs += 1
                if b and a > b * 1.1:
                    worse.append((a, b, commit[:10], name))
    print("%d file pairs from %d commits" % (pairs, commits))
    print("differing lines: talve-cli %d, diff --minimal %d, ratio %.4f" % (ours, theirs, ours / theirs if theirs else 1))
    print("pairs more than 10%% worse: %d" % len(worse))
    for a, b, c, n in sorted(worse, key=lambda w: w[1] - w[0])[:20]:
        print("  %s %s: %d against %d" % (c, n, a, b))


if __name__ == "__main__":
    main()
