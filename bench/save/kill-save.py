#!/usr/bin/env python3
"""Kills a large save with SIGKILL at moments spread over the whole save and
checks the folder after every kill: a complete copy of the old text must
exist (the file itself or its backup), and the file's name must hold the old
or the new text complete. With a hard link to the file, the file is saved in
place; a kill while it is rewritten may leave it partial, but only once the
backup holds the complete old text.

    kill-save.py SAVE_ONCE [--megabytes N] [--kills N] [--dir DIR]
"""
import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def digest(path):
    if not os.path.isfile(path):
        return None
    h = hashlib.sha1()
    with open(path, 'rb') as f:
        for chunk in iter(lambda: f.read(1 << 20), b''):
            h.update(chunk)
    return h.hexdigest()


def generate(path, megabytes):
    line = b'    result = combine(value_%06d, table[%03d] + offset);  // step\r\n'
    with open(path, 'wb') as f:
        written, i = 0, 0
        while written < megabytes << 20:
            block = b''.join(line % (i + k, (i + k) % 131) for k in range(4096))
            f.write(block)
            written += len(block)
            i += 4096


def prepare(work, master, linked):
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    target = os.path.join(work, 'A.TXT')
    shutil.copyfile(master, target)
    if linked:
        os.link(target, os.path.join(work, 'OTHER.TXT'))
    return target


def start(saver, target):
    p = subprocess.Popen([saver, target], stdout=subprocess.PIPE)
    if p.stdout.readline().strip() != b'saving':
        p.kill()
        p.wait()
        sys.exit('kill-save: %s did not load %s' % (saver, target))
    return p


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('saver')
    ap.add_argument('--megabytes', type=int, default=200)
    ap.add_argument('--kills', type=int, default=20)
    ap.add_argument('--dir', default=None)
    args = ap.parse_args()
    base = tempfile.mkdtemp(prefix='talve-kill-', dir=args.dir)
    try:
        master = os.path.join(base, 'master')
        work = os.path.join(base, 'work')
        os.mkdir(work)
        generate(master, args.megabytes)
        old = digest(master)
        failures = 0
        for linked in (False, True):
            mode = 'in place (hard-linked)' if linked else 'replace'
            target = prepare(work, master, linked)
            p = start(args.saver, target)
            begun = time.monotonic()
            if p.wait() != 0:
                sys.exit('kill-save: the uninterrupted save failed (%s)' % mode)
            duration = time.monotonic() - begun
            new = digest(target)
            if new == old:
                sys.exit('kill-save: the save changed nothing (%s)' % mode)
            outcomes = {}
            for k in range(args.kills):
                target = prepare(work, master, linked)
                p = start(args.saver, target)
                # From the start of the save to a little past its end, so
                # that the last kills meet the renames.
                at = duration * 1.1 * k / max(args.kills - 1, 1)
                time.sleep(at)
                p.send_signal(signal.SIGKILL)
                p.wait()
                now = digest(target)
                backup = digest(os.path.join(work, 'A.BAK'))
                state = {old: 'old', new: 'new'}.get(now, 'partial' if now else 'missing')
                outcomes[state] = outcomes.get(state, 0) + 1
                has_old = now == old or backup == old
                complete = state in ('old', 'new') or (linked and state == 'partial' and backup == old)
                if not has_old or not complete:
                    failures += 1
                    print('kill-save: %s, kill %d at %.3f s: A.TXT %s, A.BAK %s, files %s' % (
                        mode, k, at, state,
                        'old' if backup == old else ('present' if backup else 'missing'),
                        sorted(os.listdir(work))))
            print('kill-save: %s, %d MB, save %.2f s, %d kills: %s' % (
                mode, args.megabytes, duration, args.kills,
                ', '.join('%s %d' % kv for kv in sorted(outcomes.items()))))
        if failures:
            sys.exit('kill-save: %d kills lost the old text' % failures)
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == '__main__':
    main()
