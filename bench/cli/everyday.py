#!/usr/bin/env python3
"""Everyday pairs: one process per before/after file of a real history.

usage: everyday.py TALVE_CLI SOURCE... [--commits N] [--runs N] [--keep DIR]

Each SOURCE is a git repository (the files modified by each of its last N
commits with one parent, default 300, under 1 MB, are written out before and
after the commit) or a folder of pairs already written (NNNN/L and NNNN/R).
Every tool then runs once per pair, one process each as a difftool or a
script over a change does, output to /dev/null: talve-cli with its full
report and with --hide-matching, GNU diff and diff -y. The whole loop is
timed RUNS times (default 3) and the median per pair is shown with the
ratios to the peers, in wall time and in CPU time (user and system: on a
busy machine the wall time also holds the wait for a processor); the goal is talve-cli no slower than GNU diff.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

LIMIT = 1 << 20


def git(repo, *args):
    return subprocess.run(["git", "-C", repo] + list(args), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=False).stdout


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def pairs_of_repository(repo, work, commits):
    pairs = []
    revs = git(repo, "rev-list", "--parents", "--max-count=%d" % (commits * 4), "HEAD").decode().split("\n")
    taken_commits = 0
    for line in revs:
        ids = line.split()
        if len(ids) != 2 or taken_commits >= commits:
            continue
        commit, parent = ids
        taken_commits += 1
        for path in git(repo, "diff", "--name-only", "--diff-filter=M", parent, commit).decode().splitlines():
            before = git(repo, "show", "%s:%s" % (parent, path))
            after = git(repo, "show", "%s:%s" % (commit, path))
            if len(before) >= LIMIT or len(after) >= LIMIT:
                continue
            stem = os.path.join(work, "%05d" % len(pairs))
            write(os.path.join(stem, "L"), before)
            write(os.path.join(stem, "R"), after)
            pairs.append((os.path.join(stem, "L"), os.path.join(stem, "R")))
    return pairs


def pairs_of_folder(folder):
    pairs = []
    for name in sorted(os.listdir(folder)):
        left, right = os.path.join(folder, name, "L"), os.path.join(folder, name, "R")
        if os.path.isfile(left) and os.path.isfile(right):
            pairs.append((left, right))
    return pairs


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def loop(argv, pairs):
    """(wall seconds, CPU seconds) for one process per pair."""
    with open(os.devnull, "wb") as null:
        cpu = children_cpu()
        start = time.perf_counter()
        for left, right in pairs:
            subprocess.run(argv + [left, right], stdout=null, stderr=null, check=False)
        return time.perf_counter() - start, children_cpu() - cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("talve")
    parser.add_argument("sources", nargs="+")
    parser.add_argument("--commits", type=int, default=300)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", help="write the pairs of repositories here (kept)")
    args = parser.parse_args()

    work = args.keep or tempfile.mkdtemp(prefix="talve-everyday-")
    pairs = []
    for k, source in enumerate(args.sources):
        if os.path.isdir(os.path.join(source, ".git")) or os.path.isfile(os.path.join(source, "HEAD")):
            found = pairs_of_repository(source, os.path.join(work, str(k)), args.commits)
        else:
            found = pairs_of_folder(source)
        print("%s: %d pairs" % (source, len(found)))
        pairs += found
    if not pairs:
        print("no pairs", file=sys.stderr)
        return 2

    # A short loop first, so that every binary and file is in the caches.
    tools = [("talve-cli", [args.talve]), ("talve-cli --hide-matching", [args.talve, "--hide-matching"]),
             ("diff", ["diff"]), ("diff -y", ["diff", "-y"])]
    for _, argv in tools:
        loop(argv, pairs[:50])
    per_pair, cpu_per_pair = {}, {}
    for label, argv in tools:
        runs = [loop(argv, pairs) for _ in range(args.runs)]
        per_pair[label] = statistics.median(r[0] for r in runs) / len(pairs) * 1000.0
        cpu_per_pair[label] = statistics.median(r[1] for r in runs) / len(pairs) * 1000.0
    # On a shared machine the wall time holds the wait for a processor; the
    # CPU time (user and system, the process's own) does not.
    print("\n%d pairs, one process each, median of %d loops" % (len(pairs), args.runs))
    print("| tool | ms a pair | / diff | / diff -y | CPU ms a pair | CPU / diff | CPU / diff -y |")
    print("|---|---|---|---|---|---|---|")
    for label, _ in tools:
        print("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |" % (
            label, per_pair[label], per_pair[label] / per_pair["diff"], per_pair[label] / per_pair["diff -y"],
            cpu_per_pair[label], cpu_per_pair[label] / cpu_per_pair["diff"],
            cpu_per_pair[label] / cpu_per_pair["diff -y"]))
    full, hidden = per_pair["talve-cli"], per_pair["talve-cli --hide-matching"]
    print("\ngoal: full report no slower than diff -y: %s (%.2f)" %
          ("met" if full <= per_pair["diff -y"] else "missed", full / per_pair["diff -y"]))
    print("goal: --hide-matching no slower than diff: %s (%.2f)" %
          ("met" if hidden <= per_pair["diff"] else "missed", hidden / per_pair["diff"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
