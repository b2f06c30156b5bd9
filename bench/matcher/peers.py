#!/usr/bin/env python3
"""Line matching against the peers, in one run, on the pairs of pairs.py.

usage: peers.py PAIRS_DIRECTORY TALVE_CLI [RUNS]

For every pair and tool: the median wall time of RUNS runs (default 3), the
peak resident memory (GNU time) and the number of differing lines the tool
reports (left lines plus right lines not shown as equal). The tools:
talve-cli --hide-matching; GNU diff as it comes, with -H and with
--minimal; git diff --no-index with the myers, patience and histogram
algorithms. A run longer than TIMEOUT seconds is stopped and shown as such.
The goals are checked at the end.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

TIMEOUT = 60.0
PAIRS = ["code-1m", "code-5m", "repeated", "vocabulary", "identical", "disjoint"]
TIME = "/usr/bin/time"


def count_talve(out):
    """Differing lines in talve-cli's rows: the header's "|" gives the column
    of the row mark; a "+" there marks a differing row, whose numbered
    sides count."""
    lines = out.split(b"\n")
    if len(lines) < 2:
        return 0
    column = lines[0].find(b"|")
    total = 0
    for row in lines[2:]:
        if len(row) <= column or row[column:column + 1] != b"+":
            continue
        if row[:5].isdigit():
            total += 1
        if row[column + 2:column + 7].isdigit():
            total += 1
    return total


def count_diff(out):
    return sum(1 for line in out.split(b"\n") if line[:2] in (b"< ", b"> "))


def count_git(out):
    total = 0
    for line in out.split(b"\n"):
        if line.startswith(b"+++") or line.startswith(b"---"):
            continue
        if line[:1] in (b"+", b"-"):
            total += 1
    return total


def tools(talve, left, right):
    git = ["git", "diff", "--no-index", "--no-color", "--no-ext-diff", "-U0"]
    return [
        ("talve-cli", [talve, "--hide-matching", left, right], count_talve),
        ("diff", ["diff", left, right], count_diff),
        ("diff -H", ["diff", "-H", left, right], count_diff),
        ("diff --minimal", ["diff", "--minimal", left, right], count_diff),
        ("git myers", git + ["--diff-algorithm=myers", left, right], count_git),
        ("git patience", git + ["--diff-algorithm=patience", left, right], count_git),
        ("git histogram", git + ["--diff-algorithm=histogram", left, right], count_git),
    ]


def run_once(argv, cwd):
    """(seconds, peak KiB, stdout) or (None, None, problem)."""
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile(mode="r", suffix=".rss") as rss:
        env = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", HOME=cwd, LC_ALL="C")
        start = time.perf_counter()
        child = subprocess.Popen([TIME, "-f", "%M", "-o", rss.name] + argv, stdout=out,
                                 stderr=subprocess.DEVNULL, cwd=cwd, env=env)
        try:
            code = child.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            return None, None, "over %.0f s" % TIMEOUT
        elapsed = time.perf_counter() - start
        if code not in (0, 1):
            return None, None, "exit %d" % code
        rss.seek(0)
        text = rss.read().strip().splitlines()
        peak = int(text[-1]) if text and text[-1].isdigit() else 0
        out.seek(0)
        return elapsed, peak, out.read()


def lines_of(path):
    with open(path, "rb") as f:
        return sum(1 for _ in f)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    root, talve = sys.argv[1], os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    results = {}
    print("%-11s %-15s %9s %9s %10s" % ("pair", "tool", "time s", "peak MB", "differing"))
    with tempfile.TemporaryDirectory() as home:
        for pair in PAIRS:
            left, right = os.path.join(root, pair, "L"), os.path.join(root, pair, "R")
            if not os.path.exists(left):
                continue
            results[pair] = {"lines": lines_of(left) + lines_of(right)}
            for label, argv, count in tools(talve, left, right):
                times, peaks, differing, problem = [], [], None, None
                for _ in range(runs):
                    elapsed, peak, out = run_once(argv, home)
                    if elapsed is None:
                        problem = out
                        break
                    times.append(elapsed)
                    peaks.append(peak)
                    differing = count(out)
                    if label.startswith("diff --minimal") and elapsed > TIMEOUT / 4:
                        break  # one slow run tells enough
                if problem:
                    print("%-11s %-15s %s" % (pair, label, problem))
                    continue
                t = statistics.median(times)
                results[pair][label] = (t, max(peaks) / 1024.0, differing)
                print("%-11s %-15s %9.3f %9.1f %10d" % (pair, label, t, max(peaks) / 1024.0, differing))
                sys.stdout.flush()
    print()
    check(results)


def check(results):
    """Prints each goal with the measured numbers."""
    def line(ok, text):
        print("%s %s" % ("met   " if ok else "MISSED", text))

    for pair, r in results.items():
        if "talve-cli" not in r:
            continue
        t, mem, d = r["talve-cli"]
        peers = [(k, v) for k, v in r.items() if k not in ("talve-cli", "lines")]
        if peers:
            fastest = min(peers, key=lambda kv: kv[1][0])
            line(t < fastest[1][0], "%s: %.3f s against the fastest peer (%s) %.3f s" %
                 (pair, t, fastest[0], fastest[1][0]))
        if "diff --minimal" in r:
            m = r["diff --minimal"][2]
            line(d <= m * 1.01, "%s: %d differing lines, diff --minimal %d (%.4f)" %
                 (pair, d, m, d / m if m else 1.0))
        elif pair == "vocabulary" and "diff -H" in r:
            h = r["diff -H"][2]
            line(d <= h * 1.05, "%s: %d differing lines, diff -H %d (%.4f)" % (pair, d, h, d / h if h else 1.0))
    code = results.get("code-1m")
    if code and "talve-cli" in code:
        t, mem, _ = code["talve-cli"]
        peers = [v[0] for k, v in code.items() if k not in ("talve-cli", "lines")]
        if peers:
            line(t * 3 <= min(peers), "code-1m: %.3f s, a third of the fastest peer is %.3f s" % (t, min(peers) / 3))
        budget = 16 * code["lines"] / 1e6 + 4
        line(mem <= budget, "code-1m: peak %.1f MB, budget 16 B a line + 4 MB = %.1f MB" % (mem, budget))
    big = results.get("code-5m")
    if code and big and "talve-cli" in code and "talve-cli" in big:
        ratio = big["talve-cli"][0] / code["talve-cli"][0]
        line(ratio <= 5.5, "code-5m: %.2f times the code-1m time (at most 5.5)" % ratio)


if __name__ == "__main__":
    main()
