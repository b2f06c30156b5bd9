#!/usr/bin/env python3
"""Kills a large save with SIGKILL at moments spread over the whole save and
checks the folder after every kill: a complete copy of the old text must
exist (the file itself or its backup), and the file's name must hold the old
or the new text complete. With a hard link to the file, the file is saved in
place; a kill while it is rewritten may leave it partial, but only once the
backup holds the complete old text. After every kill, a save without a
kill must leave no temporary of the file behind (a killed save's leftovers
are recognised and removed).

    kill-save.py SAVE_ONCE [--megabytes N] [--kills N] [--dir DIR] [--wine]

With --wine, SAVE_ONCE is the Win32 save_once.exe, run under Wine (WINEPREFIX
from the environment), the file named by its Z: path.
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


def leftovers(work):
    return sorted(n for n in os.listdir(work) if '.~talve-' in n)


def prepare(work, master, linked):
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    target = os.path.join(work, 'A.TXT')
    shutil.copyfile(master, target)
    if linked:
        os.link(target, os.path.join(work, 'OTHER.TXT'))
    return target


WINE = False


def start(saver, target):
    if WINE:
        command = ['wine', saver, 'Z:' + os.path.abspath(target).replace('/', '\\')]
    else:
        command = [saver, target]
    p = subprocess.Popen(command, stdout=subprocess.PIPE)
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
    ap.add_argument('--wine', action='store_true')
    args = ap.parse_args()
    global WINE
    WINE = args.wine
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
            strays = 0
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
                if leftovers(work):
                    strays += 1
                # The next save, not killed, removes what the killed one left.
                p = start(args.saver, target)
                if p.wait() != 0 or leftovers(work):
                    failures += 1
                    print('kill-save: %s, kill %d: the next save %s, files %s' % (
                        mode, k, 'failed' if p.returncode else 'left temporaries', sorted(os.listdir(work))))
            print('kill-save: %s%s, %d MB, save %.2f s, %d kills: %s; %d left temporaries, all removed by the next save' % (
                mode, ' under Wine' if WINE else '', args.megabytes, duration, args.kills,
                ', '.join('%s %d' % kv for kv in sorted(outcomes.items())), strays))
        if failures:
            sys.exit('kill-save: %d kills lost the old text' % failures)
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == '__main__':
    main()
