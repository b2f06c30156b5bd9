#!/usr/bin/env python3
"""Benchmarks and agreement figures of the line filters, the substitution
filters and the moved blocks of talve-cli.

usage: filters.py cost TALVE_CLI [DIR] [RUNS]
       filters.py logs TALVE_CLI [DIR]
       filters.py moved TALVE_CLI REPO [COMMITS]

cost   the 1M-line code pair of bench/cli/corpus.py (made in DIR, default
       /tmp/talve-bench-filters) compared with --hide-matching, without
       filters, with two line filters, with two substitutions and with
       all four; median time of RUNS runs (default 3) and the ratio to the
       run without filters (the goal: at most 2).
logs   two verbose logs of one program a second apart (strace -tt of a
       directory listing, or git's trace when strace is missing), compared
       by talve-cli -U0 and GNU diff -U0 with the same timestamp filter: the
       changed lines of both must be the same, and fewer than without it.
moved  for each file changed by each of the last COMMITS commits (default
       200) of REPO: whether git diff --color-moved shows a moved block of 3
       or more lines (the blocks of "blocks", told apart by "zebra"), and whether talve-cli --moved marks a moved row;
       the agreement on the pairs git shows as moves, per file and per
       commit.
"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "cli"))


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def timed(args, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = run(args)
        times.append(time.perf_counter() - start)
        if result.returncode not in (0, 1):
            sys.exit("failed: %s\n%s" % (" ".join(args), result.stderr.decode(errors="replace")))
    return statistics.median(times)


def cost(cli, root, runs):
    import corpus  # bench/cli/corpus.py
    pair = os.path.join(root, "code-1m")
    if not os.path.exists(os.path.join(pair, "R")):
        os.makedirs(pair, exist_ok=True)
        corpus.code_pair(pair, 1_000_000, 1)
    left, right = os.path.join(pair, "L"), os.path.join(pair, "R")
    ignores = ["-I", r"^\s*//", "-I", r"^\s*return\b"]
    substitutes = ["--substitute", r"\b\d+\b=>N", "--substitute", r"\b(count|total)\b=>name"]
    variants = [("no filters", []), ("2 line filters", ignores), ("2 substitutions", substitutes),
                ("all four", ignores + substitutes)]
    base = None
    print("%-18s %10s %8s" % ("filters", "median s", "ratio"))
    for name, extra in variants:
        t = timed([cli, "--hide-matching"] + extra + [left, right], runs)
        base = base or t
        print("%-18s %10.3f %8.2f" % (name, t, t / base))


def changed_lines(patch):
    """The left and right line numbers of a -U0 patch's changes."""
    left, right = set(), set()
    for line in patch.splitlines():
        m = re.match(r"@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@", line)
        if not m:
            continue
        l0, lc, r0, rc = int(m.group(1)), int(m.group(2) or 1), int(m.group(3)), int(m.group(4) or 1)
        left.update(range(l0, l0 + lc))
        right.update(range(r0, r0 + rc))
    return left, right


def compare_logs(cli, a, b, description):
    pattern = r"^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]* "
    plain_t = changed_lines(run([cli, "--unified=0", a, b]).stdout.decode(errors="replace"))
    plain_d = changed_lines(run(["diff", "-U0", a, b]).stdout.decode(errors="replace"))
    t = changed_lines(run([cli, "--unified=0", "-I", pattern, a, b]).stdout.decode(errors="replace"))
    d = changed_lines(run(["diff", "-U0", "-I", pattern, a, b]).stdout.decode(errors="replace"))
    s = changed_lines(run([cli, "--unified=0", "--substitute", pattern + "=>T ", a, b]).stdout.decode(
        errors="replace"))
    lines = sum(1 for _ in open(a, "rb"))
    print("%s, %d lines" % (description, lines))
    print("  without filter: talve-cli %d+%d changed lines, diff %d+%d" %
          (len(plain_t[0]), len(plain_t[1]), len(plain_d[0]), len(plain_d[1])))
    print("  -I timestamp:   talve-cli %d+%d changed lines, diff -I %d+%d, the same lines: %s" %
          (len(t[0]), len(t[1]), len(d[0]), len(d[1]), "yes" if t == d else "NO"))
    print("  --substitute timestamp=>T: talve-cli %d+%d changed lines" % (len(s[0]), len(s[1])))


def logs(cli, root):
    """Two kinds of real logs of runs a second apart: git's trace between
    the program's own output (some lines timestamped, so -I has whole
    differences to take out), and strace -tt (every line timestamped: only
    a substitution can take the timestamps out)."""
    os.makedirs(root, exist_ok=True)
    repo = os.path.abspath(os.path.join(HERE, "..", ".."))
    env = dict(os.environ, GIT_TRACE="1", GIT_TRACE_PERFORMANCE="1", GIT_TRACE_SETUP="1")
    a, b = os.path.join(root, "git-a.log"), os.path.join(root, "git-b.log")
    for path, rev in ((a, "HEAD~1"), (b, "HEAD")):
        with open(path, "wb") as out:
            r = subprocess.run(["git", "-C", repo, "log", "-40", "--stat", rev], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            out.write(r.stdout)
        time.sleep(1)
    compare_logs(cli, a, b, "git log --stat with GIT_TRACE, the second run one commit further")
    if run(["sh", "-c", "command -v strace"]).returncode == 0:
        a, b = os.path.join(root, "strace-a.log"), os.path.join(root, "strace-b.log")
        for path in (a, b):
            run(["strace", "-tt", "-o", path, "ls", "-l", "/usr/share/doc"])
            time.sleep(1)
        compare_logs(cli, a, b, "strace -tt ls -l /usr/share/doc")


# git's default colours of moved lines: oldMoved, oldMovedAlternative,
# newMoved, newMovedAlternative.
MOVED = re.compile(r"\x1b\[1;3([3456])m")


def git_moves(old, new):
    """Whether git shows a moved block of 3 or more lines. The blocks are
    those of --color-moved=blocks; zebra finds the same blocks and colours
    every other one in the alternative colour, so that adjacent blocks
    (lines moved apart from each other, side by side) are not taken for one
    block of their total length."""
    out = run(["git", "diff", "--no-index", "--color=always", "--color-moved=zebra", old, new]).stdout
    run_length, colour = 0, None
    for line in out.decode(errors="replace").splitlines():
        m = MOVED.match(line)
        if m and m.group(1) == colour:
            run_length += 1
        elif m:
            run_length, colour = 1, m.group(1)
        else:
            run_length, colour = 0, None
        if run_length >= 3:
            return True
    return False


def talve_moves(cli, old, new):
    out = run([cli, "--moved", "--hide-matching", "--width", "0", old, new]).stdout.decode(errors="replace")
    return any(re.match(r"^.* M .*$", line) and " M " in line for line in out.splitlines()[2:])


def moved(cli, repo, commits):
    hashes = run(["git", "-C", repo, "log", "--no-merges", "--format=%H", "-n", str(commits)]).stdout.split()
    pairs = both = git_only = talve_only = 0
    commits_git = commits_both = 0
    with tempfile.TemporaryDirectory() as tmp:
        old, new = os.path.join(tmp, "old"), os.path.join(tmp, "new")
        for h in hashes:
            h = h.decode()
            names = run(["git", "-C", repo, "diff", "--diff-filter=M", "--name-only", h + "^", h]).stdout.split()
            commit_git = commit_talve = False
            for name in names:
                name = name.decode()
                a = run(["git", "-C", repo, "show", "%s^:%s" % (h, name)]).stdout
                b = run(["git", "-C", repo, "show", "%s:%s" % (h, name)]).stdout
                if b"\0" in a[:8000] or b"\0" in b[:8000]:
                    continue
                with open(old, "wb") as f:
                    f.write(a)
                with open(new, "wb") as f:
                    f.write(b)
                g = git_moves(old, new)
                t = talve_moves(cli, old, new)
                pairs += 1
                both += g and t
                git_only += g and not t
                talve_only += t and not g
                commit_git |= g
                commit_talve |= t
            commits_git += commit_git
            commits_both += commit_git and commit_talve
    shown = both + git_only
    print("%d file pairs of %d commits" % (pairs, len(hashes)))
    print("git shows a moved run of 3+ lines in %d pairs; talve-cli marks a move in %d of them (%.1f%%)" %
          (shown, both, 100.0 * both / shown if shown else 100.0))
    print("commits: git %d, talve-cli too in %d (%.1f%%)" %
          (commits_git, commits_both, 100.0 * commits_both / commits_git if commits_git else 100.0))
    print("talve-cli marks a move where git shows none of 3+ lines: %d pairs" % talve_only)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    what, cli = sys.argv[1], os.path.abspath(sys.argv[2])
    if what == "cost":
        cost(cli, sys.argv[3] if len(sys.argv) > 3 else "/tmp/talve-bench-filters",
             int(sys.argv[4]) if len(sys.argv) > 4 else 3)
    elif what == "logs":
        logs(cli, sys.argv[3] if len(sys.argv) > 3 else "/tmp/talve-bench-logs")
    elif what == "moved" and len(sys.argv) > 3:
        moved(cli, sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 200)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
