#!/usr/bin/env python3
"""Checks talve-cli's reports with the programs that consume them.

patches: every unified diff, applied to the left side with GNU patch and
         with git apply, must give the right side byte for byte: a table of
         small cases, directory trees with new and deleted files, and real
         file pairs from the history of a local git repository.
html:    the HTML page parses, holds every line of both sides exactly once
         (hidden stretches excepted, which it counts), escapes hostile names,
         and renders in headless Chromium with the difference colours.
brief:   the brief answer and its status, and that it stops reading.
"""
import argparse
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

CLI = None
failures = []


def fail(case, text):
    failures.append(f"{case}: {text}")
    print(f"FAIL {case}: {text}", file=sys.stderr)


def run_cli(*args, cwd=None, timeout=60):
    return subprocess.run([CLI, *args], capture_output=True, cwd=cwd, timeout=timeout)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


# ---------------------------------------------------------------- patches

SMALL_CASES = [
    ("equal files", b"a\nb\nc\n", b"a\nb\nc\n"),
    ("one line changed", b"a\nb\nc\n", b"a\nB\nc\n"),
    ("no final newline on the left", b"a\nb", b"a\nb\n"),
    ("no final newline on the right", b"a\nb\n", b"a\nb"),
    ("no final newline on either, last line changed", b"a\nb", b"a\nc"),
    ("no final newline on either, first line changed", b"x\nb", b"y\nb"),
    ("left empty", b"", b"one\ntwo\n"),
    ("right empty", b"one\ntwo\n", b""),
    ("both empty", b"", b""),
    ("empty against an unterminated line", b"", b"x"),
    ("only additions", b"a\nb\n", b"0\na\nmid\nb\nend\n"),
    ("only deletions", b"0\na\nmid\nb\nend\n", b"a\nb\n"),
    ("CR LF files", b"a\r\nb\r\nc\r\n", b"a\r\nB\r\nc\r\nd\r\n"),
    ("CR LF against LF", b"a\r\nb\r\n", b"a\nb\n"),
    ("CR LF without final line end", b"a\r\nb", b"a\r\nc"),
    ("tabs", b"\tx\n\t\ty\nz\n", b"\tx\n        y\nz\t\n"),
    ("trailing blanks only", b"a  \nb\n", b"a\nb \n"),
    ("lone CR line ends", b"a\rb\rc\n", b"a\rB\rc\n"),
    ("CR CR LF line end", b"a\r\r\nb\n", b"a\nb\n"),
    ("NUL and Ctrl-Z inside", b"a\x00b\nc\x1a\n", b"a\x00B\nc\x1a\n"),
    ("repeated lines", b"x\n" * 20 + b"y\n" + b"x\n" * 20, b"x\n" * 21 + b"y\n" + b"x\n" * 19),
    ("far apart changes", b"".join(b"%d\n" % i for i in range(40)),
     b"".join(b"%d\n" % (i if i not in (3, 30) else 99) for i in range(40))),
    ("close changes share a hunk", b"".join(b"%d\n" % i for i in range(20)),
     b"".join(b"%d\n" % (i if i not in (5, 10) else 99) for i in range(20))),
    ("moved block", b"a\nb\nc\nd\ne\nf\n", b"d\ne\na\nb\nc\nf\n"),
    ("CR-only against LF, same text", b"a\rb\rc\r", b"a\nb\nc\n"),
    ("CP1252 against UTF-8, same text", "caf\u00e9 na\u00efve\n".encode("cp1252"),
     "caf\u00e9 na\u00efve\n".encode("utf-8")),
    ("UTF-8 BOM against none", b"\xef\xbb\xbfx\ny\n", b"x\ny\n"),
]


def apply_with_patch(work, left, diff):
    target = os.path.join(work, "target")
    write(target, left)
    r = subprocess.run(["patch", "-s", "-f", "--binary", "-o", os.path.join(work, "patched"), target],
                       input=diff, capture_output=True)
    if r.returncode != 0:
        return None, r.stdout + r.stderr
    return read(os.path.join(work, "patched")), b""


def apply_with_git(work, left, diff):
    repo = os.path.join(work, "gitapply")
    shutil.rmtree(repo, ignore_errors=True)
    os.makedirs(repo)
    write(os.path.join(repo, "f"), left)
    # git apply takes the names from the headers: give it our own.
    lines = diff.split(b"\n")
    for i, line in enumerate(lines[:2]):
        if line.startswith(b"--- ") or line.startswith(b"+++ "):
            head, sep, tail = line.partition(b"\t")
            lines[i] = line[:4] + b"f" + sep + tail
    fixed = b"\n".join(lines)
    r = subprocess.run(["git", "apply", "--unidiff-zero", "-p0", "-"], input=fixed, cwd=repo,
                       capture_output=True)
    if r.returncode != 0:
        return None, r.stdout + r.stderr
    return read(os.path.join(repo, "f")), b""


def check_pair(case, work, left, right, contexts=(3,), extra=(), git=True):
    lpath = os.path.join(work, "left.txt")
    rpath = os.path.join(work, "right.txt")
    write(lpath, left)
    write(rpath, right)
    for n in contexts:
        r = run_cli(f"--unified={n}", *extra, lpath, rpath)
        if r.returncode not in (0, 1) or r.stderr:
            fail(case, f"-u{n}: status {r.returncode}, {r.stderr!r}")
            continue
        diff = r.stdout
        # The status is the patch's: 1 exactly when it holds something.
        if (r.returncode == 1) != bool(diff):
            fail(case, f"-u{n}: status {r.returncode} with {len(diff)} bytes of patch")
        if left == right:
            if diff:
                fail(case, f"-u{n}: a patch for equal files: {diff!r}")
            continue
        if b"\x00" in left[:8000] or b"\x00" in right[:8000]:
            # Binary data, as GNU diff and git tell it: one line, no patch.
            want = b"Binary files " + lpath.encode() + b" and " + rpath.encode() + b" differ\n"
            if diff != want or r.returncode != 1:
                fail(case, f"-u{n}: {diff!r} (status {r.returncode}) for binary files")
            continue
        if not diff:
            fail(case, f"-u{n}: no patch for different files")
            continue
        if not diff.startswith(b"--- " + lpath.encode() + b"\t") or \
           (b"\n+++ " + rpath.encode() + b"\t") not in diff:
            fail(case, f"-u{n}: headers {diff[:200]!r}")
        got, why = apply_with_patch(work, left, diff)
        if got != right:
            fail(case, f"-u{n}: patch gives {got!r} ({why!r}) for {right!r}; patch was {diff!r}")
        if git and n > 0:
            got, why = apply_with_git(work, left, diff)
            if got != right:
                fail(case, f"-u{n}: git apply gives {got!r} ({why!r}); patch was {diff!r}")


def check_hunk_format(work):
    # The hunk ranges as GNU diff writes them, on cases where GNU diff finds
    # the same changes.
    for case, left, right in SMALL_CASES:
        if b"\r" in left + right or b"\x00" in left + right or "moved" in case or "repeated" in case:
            continue
        lpath = os.path.join(work, "l")
        rpath = os.path.join(work, "r")
        write(lpath, left)
        write(rpath, right)
        for n in (0, 1, 3):
            ours = run_cli(f"-u" if n == 3 else f"--unified={n}", lpath, rpath).stdout
            gnu = subprocess.run(["diff", f"-U{n}", lpath, rpath], capture_output=True).stdout
            strip = lambda d: [l for l in d.split(b"\n") if not l.startswith((b"--- ", b"+++ "))]
            if strip(ours) != strip(gnu):
                fail(case, f"-U{n} differs from GNU diff:\n{ours.decode(errors='replace')}\n"
                           f"{gnu.decode(errors='replace')}")


def check_ignore_options(work):
    # Lines equal under -w are context, written as the left side has them,
    # so the patch applies to the left file; the changed lines become the
    # right side's.
    left = b"int  a;\nkeep\nold\n"
    right = b"int a;\nkeep\nnew\n"
    write(os.path.join(work, "l"), left)
    write(os.path.join(work, "r"), right)
    r = run_cli("-u", "-w", os.path.join(work, "l"), os.path.join(work, "r"))
    body = r.stdout.split(b"\n")[2:]
    if b" int  a;" not in body or b"-old" not in body or b"+new" not in body or b"-int  a;" in body:
        fail("ignore spaces", f"patch {r.stdout!r}")
    got, why = apply_with_patch(work, left, r.stdout)
    if got != b"int  a;\nkeep\nnew\n":
        fail("ignore spaces", f"patch gives {got!r} {why!r}")
    # Without an option a trailing blank is a change (the built-in default
    # that ignores it does not hold for a patch).
    check_pair("trailing blank is a change", work, b"a \nb\n", b"a\nb\n")


def check_names(work):
    names = ["with space.txt", 'quote"d.txt', "tab\there.txt", "new\nline.txt", "caf\u00e9.txt"]
    for name in names:
        d = os.path.join(work, "names")
        shutil.rmtree(d, ignore_errors=True)
        lpath = os.path.join(d, "L " + name)
        rpath = os.path.join(d, "R " + name)
        write(lpath, b"a\n")
        write(rpath, b"b\n")
        r = run_cli("-u", lpath, rpath)
        lines = r.stdout.split(b"\n")
        if len(lines) < 4 or not lines[0].startswith(b"--- ") or not lines[1].startswith(b"+++ ") \
                or lines[2] != b"@@ -1 +1 @@":
            fail(f"name {name!r}", f"patch broken: {r.stdout!r}")
            continue
        shown = lines[0][4:].split(b"\t")[0]
        if any(c in name for c in '"\t\n'):
            expect = '"' + lpath.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t") \
                .replace("\n", "\\n") + '"'
            if shown.decode() != expect:
                fail(f"name {name!r}", f"quoted as {shown!r}, want {expect!r}")
        elif shown != lpath.encode():
            fail(f"name {name!r}", f"written as {shown!r}")
        got, why = apply_with_patch(work, b"a\n", r.stdout)
        if got != b"b\n":
            fail(f"name {name!r}", f"patch gives {got!r} {why!r}")
    # Labels replace the names in the headers.
    r = run_cli("-u", "--label-left", "a/old name", "--label-right", "b/new name", lpath, rpath)
    if not r.stdout.startswith(b"--- a/old name\t") or b"\n+++ b/new name\t" not in r.stdout:
        fail("labels", f"headers {r.stdout[:120]!r}")


def check_tree(work):
    left = os.path.join(work, "tree", "old")
    right = os.path.join(work, "tree", "new")
    files_left = {"SAME.TXT": b"same\n", "CHANGED.TXT": b"a\nb\nc\n", "GONE.TXT": b"bye\nbye\n",
                  "CRLF.TXT": b"x\r\ny\r\n", "NOEOL.TXT": b"x"}
    files_right = {"SAME.TXT": b"same\n", "CHANGED.TXT": b"a\nB\nc\n", "NEW.TXT": b"hello\n",
                   "CRLF.TXT": b"x\r\nz\r\n", "NOEOL.TXT": b"y"}
    for d, files in ((left, files_left), (right, files_right)):
        shutil.rmtree(d, ignore_errors=True)
        for name, data in files.items():
            write(os.path.join(d, name), data)
    r = run_cli("-u", "--long-names", "old", "new", cwd=os.path.join(work, "tree"))
    if r.returncode != 1 or r.stderr:
        fail("tree", f"status {r.returncode} {r.stderr!r}")
    diff = r.stdout
    if b"--- old/GONE.TXT\t" not in diff or b"+++ new/GONE.TXT\t1970-01-01 00:00:00.000000000 +0000" not in diff:
        fail("tree", f"a deleted file is not written as diff -N does: {diff!r}")
    if b"SAME.TXT" in diff:
        fail("tree", "an equal file has a patch")
    for tool in ("patch", "git"):
        copy = os.path.join(work, "tree", "copy-" + tool)
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(left, copy)
        if tool == "patch":
            res = subprocess.run(["patch", "-s", "-f", "--binary", "-p1", "-E"], input=diff, cwd=copy,
                                 capture_output=True)
        else:
            subprocess.run(["git", "init", "-q"], cwd=copy, check=True)
            res = subprocess.run(["git", "apply", "-p1", "-"], input=diff, cwd=copy, capture_output=True)
            shutil.rmtree(os.path.join(copy, ".git"))
        if res.returncode != 0:
            fail("tree", f"{tool}: {res.stdout + res.stderr!r}")
            continue
        got = {n: read(os.path.join(copy, n)) for n in sorted(os.listdir(copy))}
        if got != files_right:
            fail("tree", f"{tool} gives {got!r}")


def check_utf16(work):
    # A UTF-16 text has no patch that GNU patch or git apply can read (its
    # two-byte line ends outlast the LF the tools cut lines at): it is told
    # as binary, as GNU diff and git tell it, and a tree's patch still
    # applies to its other files with both tools.
    top = os.path.join(work, "utf16")
    shutil.rmtree(top, ignore_errors=True)
    pairs = [("le", "x\ny\n".encode("utf-16-le"), "x\nz\n".encode("utf-16-le")),
             ("bom", "x\ny\n".encode("utf-16"), "x\nz\n".encode("utf-16")),
             ("be", b"\xfe\xff" + "x\ny\n".encode("utf-16-be"), b"\xfe\xff" + "x\nz\n".encode("utf-16-be")),
             ("crlf", "x\r\ny\r\n".encode("utf-16"), "x\r\ny\r\nw\r\n".encode("utf-16"))]
    for name, old, new in pairs:
        write(os.path.join(top, "old", name + ".txt"), old)
        write(os.path.join(top, "new", name + ".txt"), new)
        write(os.path.join(top, "same", name + ".txt"), old)
    write(os.path.join(top, "old", "plain.txt"), b"a\n")
    write(os.path.join(top, "new", "plain.txt"), b"b\n")
    write(os.path.join(top, "same", "plain.txt"), b"a\n")
    for name, old, new in pairs:
        lpath, rpath = f"old/{name}.txt", f"new/{name}.txt"
        r = run_cli("-u", lpath, rpath, cwd=top)
        gnu = subprocess.run(["diff", "-u", lpath, rpath], cwd=top, capture_output=True)
        if r.returncode != 1 or r.stdout != gnu.stdout or r.stderr:
            fail(f"utf16 {name}", f"status {r.returncode}, {r.stdout!r} where GNU diff writes {gnu.stdout!r}")
        same = run_cli("-u", lpath, f"same/{name}.txt", cwd=top)
        q = run_cli("-q", lpath, rpath, cwd=top)
        if same.returncode != 0 or same.stdout or q.returncode != 1:
            fail(f"utf16 {name}", f"equal files: {same.returncode} {same.stdout!r}; -q {q.returncode}")
        for tool, cmd in (("patch", ["patch", "-f", "--binary", "--dry-run", lpath]),
                          ("git", ["git", "apply", "--check", "-"])):
            res = subprocess.run(cmd, input=r.stdout, cwd=top, capture_output=True)
            said = (res.stdout + res.stderr).lower()
            if b"malformed" in said or b"corrupt" in said:
                fail(f"utf16 {name}", f"{tool}: {said!r}")
    r = run_cli("-u", "--long-names", "old", "new", cwd=top)
    gnu = subprocess.run(["diff", "-ru", "old", "new"], cwd=top, capture_output=True)
    for name, _, _ in pairs:
        line = f"Binary files old/{name}.txt and new/{name}.txt differ\n".encode()
        if line not in r.stdout or line not in gnu.stdout:
            fail("utf16 tree", f"{line!r} not in {r.stdout!r}")
    if r.returncode != 1:
        fail("utf16 tree", f"status {r.returncode}")
    for tool in ("patch", "git"):
        copy = os.path.join(top, "copy-" + tool)
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(os.path.join(top, "old"), copy)
        if tool == "patch":
            res = subprocess.run(["patch", "-s", "-f", "--binary", "-p1"], input=r.stdout, cwd=copy,
                                 capture_output=True)
        else:
            subprocess.run(["git", "init", "-q"], cwd=copy, check=True)
            res = subprocess.run(["git", "apply", "-p1", "-"], input=r.stdout, cwd=copy, capture_output=True)
            shutil.rmtree(os.path.join(copy, ".git"))
        got = {n: read(os.path.join(copy, n)) for n in sorted(os.listdir(copy))}
        want = {n: read(os.path.join(top, "old", n)) for n in sorted(os.listdir(os.path.join(top, "old")))}
        want["plain.txt"] = b"b\n"
        if res.returncode != 0 or got != want:
            fail("utf16 tree", f"{tool}: {res.stdout + res.stderr!r}")


def check_odd_names(work):
    # POSIX names with a backslash, '*' or '?' and archive members named
    # "../x" reach the headers as shown (and normalised), and the patch
    # applies at the top of the tree.
    if os.name != "posix":
        return
    top = os.path.join(work, "odd")
    shutil.rmtree(top, ignore_errors=True)
    names = ["back\\slash.txt", "star*.txt", "what?.txt"]
    for name in names:
        write(os.path.join(top, "old", name), b"one\n")
        write(os.path.join(top, "new", name), b"two\n")
    r = run_cli("-u", "--long-names", "old", "new", cwd=top)
    q = run_cli("-q", "--long-names", "old", "new", cwd=top)
    if r.returncode != 1 or q.returncode != 1:
        fail("odd names", f"status -u {r.returncode}, -q {q.returncode}")
    for name in names:
        if f"--- old/{name}\t".encode() not in r.stdout or f"Files old/{name} and new/{name} differ".encode() \
                not in q.stdout:
            fail("odd names", f"{name!r}: {r.stdout!r} {q.stdout!r}")
    for tool in ("patch", "git"):
        copy = os.path.join(top, "copy-" + tool)
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(os.path.join(top, "old"), copy)
        if tool == "patch":
            res = subprocess.run(["patch", "-s", "-f", "-p1"], input=r.stdout, cwd=copy, capture_output=True)
        else:
            subprocess.run(["git", "init", "-q"], cwd=copy, check=True)
            res = subprocess.run(["git", "apply", "-p1", "-"], input=r.stdout, cwd=copy, capture_output=True)
            shutil.rmtree(os.path.join(copy, ".git"))
        got = {n: read(os.path.join(copy, n)) for n in sorted(os.listdir(copy))}
        if res.returncode != 0 or got != {n: b"two\n" for n in names}:
            fail("odd names", f"{tool}: {res.stdout + res.stderr!r} gives {got!r}")
    # Archive members named out of the tree are normalised in the headers.
    import zipfile
    for side, data in (("old.zip", b"a\n"), ("new.zip", b"b\n")):
        with zipfile.ZipFile(os.path.join(top, side), "w") as z:
            z.writestr("../../../../x/evil.txt", data)
            z.writestr("/abs/y.txt", data)
    r = run_cli("-r", "-u", "old.zip", "new.zip", cwd=top)
    heads = [l for l in r.stdout.split(b"\n") if l.startswith((b"--- ", b"+++ "))]
    if r.returncode != 1 or len(heads) != 4 or any(b".." in h or b"//" in h for h in heads):
        fail("member names", f"status {r.returncode}, headers {heads!r}")
    copy = os.path.join(top, "unpacked")
    for name, data in (("x/evil.txt", b"a\n"), ("abs/y.txt", b"a\n")):
        write(os.path.join(copy, name), data)
    res = subprocess.run(["patch", "-s", "-f", "-p1"], input=r.stdout, cwd=copy, capture_output=True)
    if res.returncode != 0 or read(os.path.join(copy, "x", "evil.txt")) != b"b\n":
        fail("member names", f"patch -p1: {res.stdout + res.stderr!r}")


def check_opened_folder(work):
    # A folder opened with --open: the names are joined with slashes, so the
    # patch applies with -p1 at the top of the tree.
    top = os.path.join(work, "opened")
    shutil.rmtree(top, ignore_errors=True)
    write(os.path.join(top, "old", "SUB", "X.TXT"), b"one\ntwo\n")
    write(os.path.join(top, "new", "SUB", "X.TXT"), b"one\n2\n")
    write(os.path.join(top, "new", "SUB", "Y.TXT"), b"why\n")
    r = run_cli("-u", "--long-names", "--open", "SUB", "old", "new", cwd=top)
    if not r.stdout.startswith(b"--- old/SUB/X.TXT\t") or b"\n+++ new/SUB/Y.TXT\t" not in r.stdout:
        fail("opened folder", f"names {r.stdout[:120]!r}")
        return
    copy = os.path.join(top, "copy")
    shutil.copytree(os.path.join(top, "old"), copy)
    res = subprocess.run(["patch", "-s", "-f", "-p1"], input=r.stdout, cwd=copy, capture_output=True)
    got = {n: read(os.path.join(copy, "SUB", n)) for n in sorted(os.listdir(os.path.join(copy, "SUB")))}
    if res.returncode != 0 or got != {"X.TXT": b"one\n2\n", "Y.TXT": b"why\n"}:
        fail("opened folder", f"patch -p1: {res.stderr!r} gives {got!r}")


def check_history(work, repo):
    # Real pairs: every text file changed by the last commits of a local
    # repository, before and after.
    log = subprocess.run(["git", "-C", repo, "log", "--no-merges", "--format=%H", "-n", "60"],
                         capture_output=True, text=True)
    if log.returncode != 0:
        fail("history", f"git log: {log.stderr}")
        return
    pairs = 0
    for commit in log.stdout.split():
        names = subprocess.run(["git", "-C", repo, "diff-tree", "--no-commit-id", "-r", "--diff-filter=M",
                                "--name-only", commit], capture_output=True, text=True).stdout.split("\n")
        for name in names:
            if not name or not name.endswith((".cpp", ".h", ".md", ".sh", ".txt", ".py", ".cmake")):
                continue
            old = subprocess.run(["git", "-C", repo, "show", f"{commit}^:{name}"], capture_output=True)
            new = subprocess.run(["git", "-C", repo, "show", f"{commit}:{name}"], capture_output=True)
            if old.returncode or new.returncode:
                continue
            check_pair(f"history {commit[:8]} {name}", work, old.stdout, new.stdout, contexts=(3,),
                       git=pairs % 4 == 0)
            pairs += 1
            if pairs >= 80:
                break
        if pairs >= 80:
            break
    if pairs < 10:
        fail("history", f"only {pairs} pairs found in {repo}")


def suite_patches(work, repo):
    for case, left, right in SMALL_CASES:
        check_pair(case, work, left, right, contexts=(0, 1, 3))
        check_pair(case + " (swapped)", work, right, left, contexts=(3,))
    check_hunk_format(work)
    check_ignore_options(work)
    check_names(work)
    check_tree(work)
    check_utf16(work)
    check_odd_names(work)
    check_opened_folder(work)
    check_history(work, repo)


# ---------------------------------------------------------------- html

class RowCollector(html.parser.HTMLParser):
    """Collects the cells of every table.rows row, and the page's tags."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []        # (row class, [(cell class, text)])
        self.gaps = []        # texts of the "n matching lines" rows
        self.tags = []
        self.title = ""
        self._in_rows = 0
        self._row = None
        self._cell = None
        self._spans = 0
        self._in_title = False
        self.inline_text = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.append(tag)
        if tag == "title":
            self._in_title = True
        if tag == "table" and a.get("class") == "rows":
            self._in_rows += 1
        if self._in_rows and tag == "tr":
            self._row = [a.get("class", ""), []]
        if self._row is not None and tag == "td":
            self._cell = [a.get("class", ""), ""]
        if tag == "span" and a.get("class") == "i":
            self._spans += 1
            self.inline_text.append("")

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        if tag == "span" and self._spans:
            self._spans -= 1
        if tag == "td" and self._cell is not None:
            self._row[1].append(tuple(self._cell))
            self._cell = None
        if tag == "tr" and self._row is not None:
            if self._row[0] == "gap":
                self.gaps.append(self._row[1][0][1])
            else:
                self.rows.append((self._row[0], self._row[1]))
            self._row = None
        if tag == "table" and self._in_rows:
            self._in_rows -= 1

    def handle_data(self, data):
        if self._in_title:
            self.title += data
        if self._cell is not None:
            self._cell[1] += data
        if self._spans:
            self.inline_text[-1] += data


def parse_page(path):
    p = RowCollector()
    p.feed(read(path).decode("utf-8"))
    p.close()
    return p


def side_lines(page, side):
    """(number, text) of one side's cells, in order."""
    out = []
    for cls, cells in page.rows:
        if len(cells) != 4:
            continue
        number, text = cells[2 * side][1], cells[2 * side + 1][1]
        if number:
            out.append((int(number), text))
    return out


def text_lines(data):
    return data.decode("latin-1").replace("\r\n", "\n").split("\n")[:-1] if data.endswith(b"\n") else \
        data.decode("latin-1").replace("\r\n", "\n").split("\n")


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def screenshot(page, png, work, width=1366, height=900):
    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=work)
    args = [chromium(), "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
            "--hide-scrollbars", f"--window-size={width},{height}", f"--screenshot={png}",
            "file://" + os.path.abspath(page)]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    r = subprocess.run(args, capture_output=True, timeout=120)
    return r.returncode == 0 and os.path.exists(png), r.stderr[-2000:]


def colour_count(png, colour):
    """How many pixels of the PNG have exactly that colour (ImageMagick)."""
    r = subprocess.run(["convert", png, "-alpha", "off", "-fill", "black", "+opaque", colour,
                        "-fill", "white", "-opaque", colour, "-format", "%[fx:mean*w*h]", "info:"],
                       capture_output=True, text=True)
    return float(r.stdout or 0)


def suite_html(work, repo):
    # A file pair: every line of both sides exactly once, in order, with its
    # number; differing rows marked; inline stretches for changed lines.
    left = b"".join(b"line %d\n" % i for i in range(60)) + b"tab\there\n<b>&amp;</b>\n"
    right = b"".join((b"line %d\n" % i) if i != 30 else b"line thirty\n" for i in range(60)) + \
        b"tab\there\n<b>&amp;</b> more\n"
    lpath, rpath = os.path.join(work, "left.txt"), os.path.join(work, "right.txt")
    write(lpath, left)
    write(rpath, right)
    page = os.path.join(work, "page.html")
    r = run_cli("--html", page, lpath, rpath)
    if r.returncode != 1 or r.stdout or r.stderr:
        fail("html file pair", f"status {r.returncode} out {r.stdout[:100]!r} err {r.stderr!r}")
        return
    p = parse_page(page)
    if p.tags[:1] != ["html"] or "style" not in p.tags or "script" in p.tags:
        fail("html file pair", f"tags {p.tags[:10]}")
    for side, data in ((0, left), (1, right)):
        want = [(i + 1, t.expandtabs(8)) for i, t in enumerate(text_lines(data))]
        got = side_lines(p, side)
        if got != want:
            fail("html file pair", f"side {side}: {got[:5]}... want {want[:5]}...")
    differing = [cells[1][1] for cls, cells in p.rows if cls == "d"]
    if differing != ["line 30", "<b>&amp;</b>"]:
        fail("html file pair", f"differing rows {differing}")
    if "thirty" not in "".join(p.inline_text) or " more" not in "".join(p.inline_text):
        fail("html file pair", f"inline stretches {p.inline_text}")

    # Hidden matching areas: a few context rows and a count for the rest.
    r = run_cli("--hide-matching", "--html", page, lpath, rpath)
    p = parse_page(page)
    for side, data in ((0, left), (1, right)):
        got = side_lines(p, side)
        lines = text_lines(data)
        numbers = [n for n, _ in got]
        if len(numbers) != len(set(numbers)) or any(t != lines[n - 1].expandtabs(8) for n, t in got):
            fail("html hidden", f"side {side}: rows {got}")
        hidden = sum(int(g.split()[0]) for g in p.gaps)
        if len(got) + hidden != len(lines):
            fail("html hidden", f"side {side}: {len(got)} shown + {hidden} hidden != {len(lines)}")
        if len(got) >= len(lines) or not all(g.endswith("matching lines") or g.endswith("matching line")
                                             for g in p.gaps):
            fail("html hidden", f"gaps {p.gaps}")

    # Hostile names and bytes: escaped, never markup.
    d = os.path.join(work, "hostile")
    shutil.rmtree(d, ignore_errors=True)
    hostile_l = os.path.join(d, "<script>alert(1)</script> \"a\".txt")
    hostile_r = os.path.join(d, "caf\u00e9 & co.txt")
    write(hostile_l, b"<script>x</script>\n\x01ctl\xe9\n")
    write(hostile_r, b"<script>y</script>\n\x01ctl\xc3\xa9\n")
    r = run_cli("--html", page, hostile_l, hostile_r)
    p = parse_page(page)
    if "script" in p.tags or "<script>alert(1)</script>" not in p.title or "caf\u00e9 & co" not in p.title:
        fail("html hostile", f"tags {set(p.tags)} title {p.title!r}")
    texts = [cells[1][1] for _, cells in p.rows] + [cells[3][1] for _, cells in p.rows]
    if "\u2401ctl\u00e9" not in texts or "<script>x</script>" not in texts:
        fail("html hostile", f"cells {texts}")

    # A directory pair: the table of entries links to a section per
    # differing file.
    tree = os.path.join(work, "dirs")
    shutil.rmtree(tree, ignore_errors=True)
    write(os.path.join(tree, "L", "A.TXT"), b"a\nb\n")
    write(os.path.join(tree, "R", "A.TXT"), b"a\nB\n")
    write(os.path.join(tree, "L", "SAME.TXT"), b"s\n")
    write(os.path.join(tree, "R", "SAME.TXT"), b"s\n")
    write(os.path.join(tree, "R", "NEW.TXT"), b"n\n")
    r = run_cli("--html", page, "L", "R", cwd=tree)
    data = read(page).decode()
    if r.returncode != 1 or 'href="#f1"' not in data or 'id="f1"' not in data or 'id="f2"' not in data \
            or 'id="f3"' in data:
        fail("html directories", f"status {r.returncode}, links: {data.count('href=')}")

    # The examples, rendered by Chromium at 1366 pixels: the differing rows
    # and inline stretches appear in the settings' colours.
    if chromium() is None:
        fail("html chromium", "chromium is not installed")
        return
    examples = os.path.join(repo, "examples")
    page = os.path.join(work, "examples.html")
    run_cli("--html", page, os.path.join(examples, "left.txt"), os.path.join(examples, "right.txt"))
    png = os.path.join(work, "examples.png")
    ok, why = screenshot(page, png, work)
    if not ok:
        fail("html chromium", f"no screenshot: {why!r}")
        return
    keep = os.environ.get("TALVE_REPORT_SCREENSHOT")
    if keep:
        shutil.copy(png, keep)
    yellow = colour_count(png, "#FFFF00")
    red = colour_count(png, "#FF0000")
    if yellow < 2000 or red < 20:
        fail("html chromium", f"difference colours missing: {yellow} yellow, {red} red pixels")
    # An ini file's colours are the page's colours.
    ini = os.path.join(work, "colours.ini")
    write(ini, b"[TALVE]\r\nDiffBackground=0 0 255\r\nInlineBackground=0 0 255\r\nInlineForeground=0 255 0\r\n")
    run_cli("--ini", ini, "--html", page, os.path.join(examples, "left.txt"), os.path.join(examples, "right.txt"))
    ok, why = screenshot(page, png, work)
    if not ok or colour_count(png, "#0000FF") < 2000 or colour_count(png, "#FFFF00") > 0:
        fail("html chromium colours", f"the INI colours are not used ({why!r})")
    # Lines of 80 characters fit on a 1366-pixel screen: the page is no
    # wider than the window (a wider page would show more in a wider window).
    long_l = os.path.join(work, "long-l.txt")
    long_r = os.path.join(work, "long-r.txt")
    write(long_l, b"".join((b"%02d" % i) + b"x" * 77 + b"L\n" for i in range(30)))
    write(long_r, b"".join((b"%02d" % i) + b"x" * 77 + b"R\n" for i in range(30)))
    run_cli("--html", page, long_l, long_r)
    narrow, wide = os.path.join(work, "narrow.png"), os.path.join(work, "wide.png")
    screenshot(page, narrow, work, 1366, 700)
    screenshot(page, wide, work, 2400, 700)
    # Every line ends in a marker character: with no wrapping and no cut-off,
    # the 80th character of each right line is on screen in both.
    r = subprocess.run(["convert", narrow, "-crop", "1366x700+0+0", "-format", "%[fx:mean]", "info:"],
                       capture_output=True, text=True)
    rows_narrow = subprocess.run(["convert", narrow, "-trim", "-format", "%h", "info:"],
                                 capture_output=True, text=True).stdout
    rows_wide = subprocess.run(["convert", wide, "-trim", "-format", "%h", "info:"],
                               capture_output=True, text=True).stdout
    if not rows_narrow or rows_narrow != rows_wide:
        fail("html width", f"80-character lines wrap at 1366 pixels: {rows_narrow} against {rows_wide} rows")


# ---------------------------------------------------------------- brief

def suite_brief(work, repo):
    # The brief answer is the patch's: exact unless an ignore option is
    # given, so line ends, encodings and trailing blanks count by default,
    # as they do for GNU diff -q. "rows" tells whether the side-by-side
    # comparison of the same options gives the same status.
    differ = b"Files L and R differ\n"
    cases = [
        ("same", b"a\nb\n", b"a\nb\n", (), 0, b"", True),
        ("differ", b"a\nb\n", b"a\nc\n", (), 1, differ, True),
        ("longer right", b"a\n", b"a\nb\n", (), 1, differ, True),
        ("line ends only", b"a\r\nb\r\n", b"a\nb", (), 1, differ, False),
        ("CR-only against LF", b"a\rb\rc\r", b"a\nb\nc\n", (), 1, differ, False),
        ("CR-only against LF, spaces ignored", b"a\rb\rc\r", b"a\nb\nc\n", ("-w",), 1, differ, False),
        ("CP1252 against UTF-8", "caf\u00e9\n".encode("cp1252"), "caf\u00e9\n".encode("utf-8"), (), 1, differ,
         False),
        ("UTF-16 against itself", "x\ny\n".encode("utf-16"), "x\ny\n".encode("utf-16"), (), 0, b"", True),
        ("UTF-16 changed", "x\ny\n".encode("utf-16"), "x\nz\n".encode("utf-16"), (), 1, differ, True),
        ("case", b"ABC\n", b"abc\n", ("-i",), 0, b"", True),
        ("case counts", b"ABC\n", b"abc\n", (), 1, differ, True),
        ("spaces", b"a b\n", b"ab\n", ("-w",), 0, b"", True),
        ("trailing blank (counted by default)", b"a \n", b"a\n", (), 1, differ, False),
        ("trailing blank ignored", b"a \n", b"a\n", ("--trailing-blanks",), 0, b"", True),
        ("trailing blank counted", b"a \n", b"a\n", ("--no-trailing-blanks",), 1, differ, True),
        ("labels", b"a\n", b"b\n", ("--label-left", "old", "--label-right", "new"), 1,
         b"Files old and new differ\n", True),
    ]
    for case, left, right, extra, status, out, rows in cases:
        write(os.path.join(work, "L"), left)
        write(os.path.join(work, "R"), right)
        for flag in ("-q", "--brief"):
            r = run_cli(flag, *extra, "L", "R", cwd=work)
            if r.returncode != status or r.stdout != out or r.stderr:
                fail(f"brief {case}", f"{flag}: status {r.returncode}, out {r.stdout!r}, err {r.stderr!r}")
        # The answer agrees with the patch: status 1 exactly when it has a hunk.
        u = run_cli("-u", *extra, "L", "R", cwd=work)
        if u.returncode != status or bool(u.stdout) != bool(status):
            fail(f"brief {case}", f"-u says {u.returncode} with {len(u.stdout)} bytes of patch")
        full = run_cli(*extra, "L", "R", cwd=work)
        if rows and full.returncode != status:
            fail(f"brief {case}", f"full comparison says {full.returncode}")
    # It stops at the first difference: the right side never ends.
    write(os.path.join(work, "L"), b"x\n")
    try:
        r = run_cli("-q", "L", "/dev/zero", cwd=work, timeout=20)
        if r.returncode != 1:
            fail("brief stops", f"status {r.returncode} {r.stderr!r}")
    except subprocess.TimeoutExpired:
        fail("brief stops", "kept reading an endless file")
    # Directories: one line per differing entry.
    tree = os.path.join(work, "dirs")
    shutil.rmtree(tree, ignore_errors=True)
    write(os.path.join(tree, "L", "A.TXT"), b"a\n")
    write(os.path.join(tree, "R", "A.TXT"), b"ab\n")
    write(os.path.join(tree, "L", "GONE.TXT"), b"g\n")
    r = run_cli("-q", "L", "R", cwd=tree)
    if r.returncode != 1 or sorted(r.stdout.split(b"\n")) != sorted(
            [b"Files L/A.TXT and R/A.TXT differ", b"Only in L: GONE.TXT", b""]):
        fail("brief directories", f"status {r.returncode} {r.stdout!r}")
    # A report file that cannot be written: status 2, one line, nothing left.
    out_dir = os.path.join(work, "out")
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(work, "L"), b"a\n")
    write(os.path.join(work, "R"), b"b\n")
    for target in (os.path.join(work, "missing-dir", "x.html"), out_dir):
        before = sorted(os.listdir(out_dir))
        r = run_cli("--html", target, "L", "R", cwd=work)
        if r.returncode != 2 or len(r.stderr.splitlines()) != 1 or b"talve-cli: " not in r.stderr:
            fail("html unwritable", f"{target}: status {r.returncode} {r.stderr!r}")
        if sorted(os.listdir(out_dir)) != before or os.path.exists(os.path.join(work, "missing-dir")):
            fail("html unwritable", f"{target}: left files behind")
    # An existing report is replaced whole, the old one kept as its backup.
    target = os.path.join(out_dir, "r.html")
    write(target, b"old")
    r = run_cli("--html", target, "L", "R", cwd=work)
    if (r.returncode != 1 or not read(target).startswith(b"<!DOCTYPE html>")
            or sorted(os.listdir(out_dir)) != ["r.BAK", "r.html"] or read(os.path.join(out_dir, "r.BAK")) != b"old"):
        fail("html replace", f"status {r.returncode}, files {os.listdir(out_dir)}")
    # A report is never written over one of its inputs.
    r = run_cli("--html", "L", "L", "R", cwd=work)
    if r.returncode != 2 or read(os.path.join(work, "L")) != b"a\n" or b"talve-cli: " not in r.stderr:
        fail("html over an input", f"status {r.returncode} {r.stderr!r}")
    # Bad option values.
    for args, text in ((("-u", "-q"), b"cannot be combined"), (("--unified=x",), b"--unified"),
                       (("--html",), b"needs a value"), (("--html=",), b"needs a file name")):
        r = run_cli("L", "R", *args, cwd=work)
        if r.returncode != 2 or text not in r.stderr:
            fail("bad options", f"{args}: {r.returncode} {r.stderr!r}")


def main():
    global CLI
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repo", required=True)
    parser.add_argument("suite", choices=["patches", "html", "brief"])
    args = parser.parse_args()
    CLI = os.path.abspath(args.cli)
    with tempfile.TemporaryDirectory(prefix="talve-report-") as work:
        {"patches": suite_patches, "html": suite_html, "brief": suite_brief}[args.suite](work, args.repo)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
