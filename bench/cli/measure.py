#!/usr/bin/env python3
"""Times talve-cli against the standard tools on the benchmark corpus.

usage: measure.py CORPUS TALVE_CLI [RUNS]

Every tool runs RUNS times (default 5, the 5-million-line pair 3) on the same
files with its output going to /dev/null. For each run the wall time is
taken around the child and the peak resident memory from GNU time; the
tables show the median of both and the ratios talve-cli / peer. The goals
of talve-cli are checked at the end. Standard error of each tool is kept
and shown when a tool fails.
"""

import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIMEOUT = 120.0  # a run longer than this is stopped and shown as such

PAIRS = [
    # name, left, right, kind, lines per side (for the memory goal)
    ("code-1m", "code-1m/L", "code-1m/R", "file"),
    ("code-5m", "code-5m/L", "code-5m/R", "file"),
    ("same-1m", "same-1m/L", "same-1m/R", "file"),
    ("unrelated", "unrelated/L", "unrelated/R", "file"),
    ("braces", "braces/L", "braces/R", "file"),
    ("dirs", "dirs/L", "dirs/R", "dirs"),
    ("zip", "zip/L.ZIP", "zip/R.ZIP", "zip"),
]


def tools_for(kind, talve, left, right):
    """(label, argv, exit codes that mean success) of every tool, talve-cli first."""
    tools = [("talve-cli", [talve, "--hide-matching", left, right], (0, 1))]
    recursive = ["-r"] if kind == "dirs" else []
    tools.append(("diff", ["diff"] + recursive + [left, right], (0, 1)))
    if kind == "file":
        # The peer figures of large pairs are given against diff -H, GNU
        # diff's heuristic for large files.
        tools.append(("diff -H", ["diff", "-H", left, right], (0, 1)))
    for algorithm in ("myers", "patience", "histogram"):
        tools.append(("git " + algorithm,
                      ["git", "diff", "--no-index", "--no-color", "--no-ext-diff",
                       "--diff-algorithm=" + algorithm, left, right], (0, 1)))
    if kind == "dirs":
        tools.append(("floor: find", ["find", left, right], (0,)))
    else:
        tools.append(("floor: wc -l", ["wc", "-l", left, right], (0,)))
    return tools


TIME = "/usr/bin/time"


def run_once(argv, ok_codes, cwd):
    """(seconds, peak KiB, None) or (None, None, problem).

    The peak comes from GNU time, which starts the tool from its own small
    process: a child forked from this Python process would count Python's
    pages until exec (some 15 MB) as its own."""
    with tempfile.TemporaryFile() as err, open(os.devnull, "wb") as null, \
            tempfile.NamedTemporaryFile(mode="r", suffix=".rss") as rss:
        env = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", HOME=cwd, LC_ALL="C")
        command = [TIME, "-f", "%M", "-o", rss.name] + argv
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=null, stderr=err, cwd=cwd, env=env)
        try:
            code = child.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            return None, None, "timeout after %.0f s" % TIMEOUT
        elapsed = time.perf_counter() - start
        if code not in ok_codes:
            err.seek(0)
            text = err.read().decode(errors="replace").strip().splitlines()
            return None, None, "exit %d: %s" % (code, text[0] if text else "")
        rss.seek(0)
        fields = rss.read().split()
        peak = int(fields[-1]) if fields and fields[-1].isdigit() else None
        return elapsed, peak, None


def measure(argv, ok_codes, runs, cwd):
    times, peaks = [], []
    for _ in range(runs):
        seconds, peak, problem = run_once(argv, ok_codes, cwd)
        if problem:
            return None, None, problem
        times.append(seconds)
        peaks.append(peak)
    return statistics.median(times), statistics.median(peaks), None


def count_lines(path):
    with open(path, "rb") as f:
        return sum(chunk.count(b"\n") for chunk in iter(lambda: f.read(1 << 20), b""))


def talve_rows(talve, left, right, cwd):
    """Rows talve-cli shows with matching areas hidden (header and separator
    are not rows)."""
    out = subprocess.run([talve, "--hide-matching", left, right], cwd=cwd,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return max(out.count(b"\n") - 2, 0)


def minimal_diff_rows(left, right, cwd):
    """Rows of a side-by-side view of GNU diff --minimal: an added or deleted
    line is a row, a change of a lines into b lines is max(a, b) rows."""
    out = subprocess.run(["diff", "--minimal", left, right], cwd=cwd,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode(errors="replace")
    rows = 0
    span = re.compile(r"^(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?$")
    for line in out.splitlines():
        m = span.match(line)
        if not m:
            continue
        a1, a2, op, b1, b2 = m.groups()
        left_count = int(a2 or a1) - int(a1) + 1
        right_count = int(b2 or b1) - int(b1) + 1
        rows += {"a": right_count, "d": left_count, "c": max(left_count, right_count)}[op]
    return rows


def machine_facts(talve):
    facts = []
    facts.append("machine: %s %s, %s" % (platform.system(), platform.release(), platform.machine()))
    model = ""
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    facts.append("cpu: %s, %d logical cores" % (model or "unknown", os.cpu_count() or 0))
    try:
        pages = os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE")
        facts.append("memory: %.1f GiB" % (pages / (1 << 30)))
    except (ValueError, OSError):
        pass
    for argv in (["diff", "--version"], ["git", "--version"], [talve, "--version"]):
        try:
            first = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            facts.append("tool: " + first.decode(errors="replace").splitlines()[0])
        except (OSError, IndexError):
            facts.append("tool: %s missing" % argv[0])
    facts.append("python: " + platform.python_version())
    return facts


def fmt_time(seconds):
    return "%9.3f" % seconds if seconds is not None else "        -"


def fmt_mb(kib):
    return "%9.1f" % (kib / 1024.0) if kib is not None else "        -"


def main():
    if len(sys.argv) < 3:
        sys.stderr.write("usage: measure.py CORPUS TALVE_CLI [RUNS]\n")
        return 2
    corpus = os.path.abspath(sys.argv[1])
    talve = os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    for tool in ("diff", "git", "wc", "find", TIME):
        if shutil.which(tool) is None:
            sys.stderr.write("measure.py: %s is missing\n" % tool)
            return 2

    for fact in machine_facts(talve):
        print(fact)
    print("runs per tool: %d (%d for code-5m); median wall time and median peak RSS" % (runs, max(1, min(runs, 3))))
    print()

    results = {}
    header = "%-10s %-15s %9s %9s %11s %11s  %s" % ("pair", "tool", "time s", "peak MB",
                                                  "talve/time", "talve/mem", "note")
    print(header)
    print("-" * len(header))
    for name, left, right, kind in PAIRS:
        n = max(1, min(runs, 3)) if name == "code-5m" else runs
        talve_time = talve_peak = None
        for label, argv, ok in tools_for(kind, talve, left, right):
            seconds, peak, problem = measure(argv, ok, n, corpus)
            results[(name, label)] = (seconds, peak)
            if label == "talve-cli":
                talve_time, talve_peak = seconds, peak
                ratio_t = ratio_m = ""
            else:
                ratio_t = "%11.3f" % (talve_time / seconds) if talve_time and seconds else "%11s" % "-"
                ratio_m = "%11.3f" % (talve_peak / peak) if talve_peak and peak else "%11s" % "-"
            print("%-10s %-15s %s %s %11s %11s  %s" % (name, label, fmt_time(seconds), fmt_mb(peak),
                                                      ratio_t, ratio_m, problem or ""))
            sys.stdout.flush()
        print()

    # The goals.
    print("goals")
    print("-----")
    verdicts = []

    def goal(text, met):
        verdicts.append(met)
        print("%-4s %s" % ("met" if met else "MISS", text))

    t1 = results[("code-1m", "talve-cli")][0]
    t5 = results[("code-5m", "talve-cli")][0]
    if t1 is not None:
        goal("code-1m at most 0.16 s (%.3f s)" % t1, t1 <= 0.16)
    for name, _, _, kind in PAIRS:
        mine = results[(name, "talve-cli")][0]
        peers = [(label, results[(name, label)][0]) for label, _, _ in tools_for(kind, talve, "", "")
                 if label != "talve-cli" and not label.startswith("floor")]
        slower = [label for label, t in peers if t is not None and mine is not None and mine >= t]
        goal("%s: faster than every peer%s" % (name, (" (not: " + ", ".join(slower) + ")") if slower else ""),
             mine is not None and not slower)
        goal("%s: under 3 s (%s s)" % (name, fmt_time(mine).strip()), mine is not None and mine < 3.0)
    if t1 and t5:
        goal("code-5m at most 5.5 x code-1m (%.2f x)" % (t5 / t1), t5 / t1 <= 5.5)
    for name, left, right, kind in PAIRS:
        if kind != "file":
            continue
        lines = count_lines(os.path.join(corpus, left)) + count_lines(os.path.join(corpus, right))
        peak = results[(name, "talve-cli")][1]
        if peak is None:
            continue
        limit = 16 * lines + 4 * 1024 * 1024
        goal("%s: peak RSS at most 16 B/line + 4 MB (%.1f MB of %.1f MB allowed)"
             % (name, peak / 1024.0, limit / (1024.0 * 1024.0)), peak * 1024 <= limit)
    mine = talve_rows(talve, "code-1m/L", "code-1m/R", corpus)
    minimal = minimal_diff_rows("code-1m/L", "code-1m/R", corpus)
    goal("code-1m: differing rows within 1%% of diff --minimal (%d against %d, %+.2f%%)"
         % (mine, minimal, 100.0 * (mine - minimal) / max(minimal, 1)),
         abs(mine - minimal) <= 0.01 * minimal)
    print()
    print("%d of %d goals met" % (sum(verdicts), len(verdicts)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
