#!/usr/bin/env python3
"""Synchronises two generated trees of 10,000 files (300 differences: files
changed, files only on the left, files and a folder only on the right) with
sync_once, checks that diff -r then reports nothing, and kills further runs
with SIGKILL at moments spread over the synchronisation: after every kill
each file on the right must hold its old bytes or the left's, whole (a
temporary of the form NAME.~talve-NNN may be left beside it), and a rerun
must finish the job.

    kill-sync.py SYNC_ONCE [--files N] [--differences N] [--kills N] [--dir DIR] [--document]
"""
import argparse
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha1(f.read()).hexdigest()


def tree(root):
    out = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            out[os.path.relpath(path, root)] = digest(path)
    return out


def generate(root, files, differences, seed):
    rnd = random.Random(seed)
    left, right = os.path.join(root, 'L'), os.path.join(root, 'R')
    for side in (left, right):
        os.makedirs(side)
    chosen = set(rnd.sample(range(files), differences))
    for i in range(files):
        rel = os.path.join('d%02d' % (i % 40), 's%d' % (i % 7), 'f%05d.c' % i)
        body = (('/* file %d */\n' % i) + 'int value_%d = %d;\n' % (i, i) * rnd.randint(20, 400)).encode()
        kind = (i % 3) if i in chosen else None
        for side in (left, right):
            os.makedirs(os.path.dirname(os.path.join(side, rel)), exist_ok=True)
        if kind != 2:
            with open(os.path.join(left, rel), 'wb') as f:
                f.write(body)
        if kind != 1:
            with open(os.path.join(right, rel), 'wb') as f:
                f.write(body if kind is None else body.replace(b'value', b'VALUE', 3) if kind == 0 else body)
    os.makedirs(os.path.join(right, 'only-right', 'deep'))
    with open(os.path.join(right, 'only-right', 'deep', 'x.txt'), 'wb') as f:
        f.write(b'gone after a sync\n')
    return left, right


def check_old_or_new(left_before, right_before, right):
    bad, temporaries = [], 0
    for folder, _, files in os.walk(right):
        for name in files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, right)
            if '.~talve-' in name:
                temporaries += 1
                continue
            d = digest(path)
            if d != right_before.get(rel) and d != left_before.get(rel):
                bad.append(rel)
    return bad, temporaries


def run_sync(sync, left, right, document):
    args = [sync] + (['--document'] if document else []) + [left, right]
    start = time.monotonic()
    p = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return p.returncode, time.monotonic() - start, p.stderr.decode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('sync')
    ap.add_argument('--files', type=int, default=10000)
    ap.add_argument('--differences', type=int, default=300)
    ap.add_argument('--kills', type=int, default=10)
    ap.add_argument('--dir')
    ap.add_argument('--document', action='store_true')
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix='kill-sync-', dir=a.dir)
    failures = 0
    try:
        master = os.path.join(work, 'master')
        left, right = generate(master, a.files, a.differences, 1)
        diff = subprocess.run(['diff', '-rq', left, right], stdout=subprocess.PIPE).stdout.decode().splitlines()
        print('before: diff -rq reports %d lines' % len(diff))
        cur = os.path.join(work, 'cur')
        shutil.copytree(master, cur, symlinks=True)
        code, seconds, log = run_sync(a.sync, os.path.join(cur, 'L'), os.path.join(cur, 'R'), a.document)
        print(log.strip())
        print('whole sync: exit %d in %.2f s' % (code, seconds))
        rc = subprocess.run(['diff', '-r', os.path.join(cur, 'L'), os.path.join(cur, 'R')],
                            stdout=subprocess.DEVNULL).returncode
        print('diff -r after the sync: %s' % ('nothing' if rc == 0 else 'DIFFERENCES'))
        failures += rc != 0 or code != 0
        left_before, right_before = tree(left), tree(right)
        for k in range(a.kills):
            shutil.rmtree(cur)
            shutil.copytree(master, cur, symlinks=True)
            args = [a.sync] + (['--document'] if a.document else []) + [os.path.join(cur, 'L'), os.path.join(cur, 'R')]
            p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if p.stdout.readline().strip() != b'syncing':
                sys.exit('kill-sync: no plan')
            time.sleep(seconds * (k + 0.5) / a.kills * 0.9)
            p.send_signal(signal.SIGKILL)
            p.wait()
            bad, temporaries = check_old_or_new(left_before, right_before, os.path.join(cur, 'R'))
            changed = sum(1 for rel, d in tree(os.path.join(cur, 'R')).items()
                          if '.~talve-' not in rel and d != right_before.get(rel))
            code, _, _ = run_sync(a.sync, os.path.join(cur, 'L'), os.path.join(cur, 'R'), False)
            rc = subprocess.run(['diff', '-r', os.path.join(cur, 'L'), os.path.join(cur, 'R')],
                                stdout=subprocess.DEVNULL).returncode
            print('kill %d: %d files new, %d partial, %d temporaries left; rerun exit %d, diff -r %s' %
                  (k + 1, changed, len(bad), temporaries, code, 'nothing' if rc == 0 else 'DIFFERENCES'))
            failures += bool(bad) or rc != 0
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('FAILED' if failures else 'ok')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
