#!/usr/bin/env python3
"""Reads the gadget's rows as a screen reader does, over AT-SPI, for the desktop checks.

  atspi_rows.py SECONDS

Walks the desktop's applications until the one named "dravik" (or with a window "Dravik")
shows C:'s row: the letter label "C:", the free size as digits whose number is what statvfs
gives for / now (roughly; the disk is in use) with the size hint as description (its total
exactly), and the type icon's hint ending in a type word. Exit 0 when it does within SECONDS,
1 otherwise, with what was seen.
"""
import os
import re
import sys
import time

import pyatspi

TYPE_WORDS = {'Removable', 'HDD', 'Remote', 'CDROM', 'RAM Disk', 'Unknown Disk'}
DIGITS = re.compile(r'^[0-9][0-9,. \u00a0\u202f]*$')


def number(text):
    return int(re.sub(r'[^0-9]', '', text))


def objects(root, depth=0):
    """Every accessible below root, itself included; vanishing objects are skipped."""
    if root is None or depth > 8:
        return
    yield root
    try:
        children = list(root)
    except Exception:
        return
    for child in children:
        yield from objects(child, depth + 1)


def gadget():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        try:
            if app.name == 'dravik' or any(w is not None and w.name == 'Dravik' for w in app):
                return app
        except Exception:
            continue
    return None


def hint_lines(description):
    return description.split('\r')


def read_row():
    """(problems, seen): what is still missing from C:'s row, and the names seen."""
    app = gadget()
    if app is None:
        return ['no application named dravik on the accessibility bus'], []
    seen, found = [], {'letter': False, 'size': None, 'type': None}
    problems = []
    st = os.statvfs('/')
    total, free = st.f_blocks * st.f_frsize, st.f_bavail * st.f_frsize
    for obj in objects(app):
        try:
            name, description = obj.name or '', obj.description or ''
        except Exception:
            continue
        if name or description:
            seen.append((name, description))
        lines = hint_lines(description)
        if name == 'C:':
            found['letter'] = True
        if DIGITS.match(name) and len(lines) >= 4 and '(C:)' in lines[0]:
            found['size'] = (name, lines)
        if lines[0].endswith('(C:) ') and len(lines) >= 2:
            found['type'] = lines
    if not found['letter']:
        problems.append('no object named "C:"')
    if found['size'] is None:
        problems.append("no object named with C:'s free size in digits with the size hint")
    else:
        name, lines = found['size']
        if not (lines[1].startswith('Total Size: ') and lines[1].endswith(' b')):
            problems.append('size hint line 2 is %r' % lines[1])
        elif number(lines[1]) != total:
            problems.append('size hint total %r, statvfs says %d' % (lines[1], total))
        if not (lines[2].startswith('Used Size: ') and lines[3].startswith('Free Size: ')):
            problems.append('size hint lines 3 and 4 are %r' % lines[2:])
        # The row shows the free size in bytes by default; the disk changes meanwhile.
        if abs(number(name) - free) > max(total // 50, 1 << 28):
            problems.append('free size %r, statvfs says %d' % (name, free))
    if found['type'] is None:
        problems.append("no object with C:'s type hint as description")
    elif found['type'][1] not in TYPE_WORDS:
        problems.append('type hint line 2 is %r' % found['type'][1])
    return problems, seen


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    while True:
        try:
            problems, seen = read_row()
        except Exception as error:  # the bus or the application not ready yet
            problems, seen = ['AT-SPI: %s' % error], []
        if not problems:
            for name, description in seen:
                if name == 'C:' or '(C:)' in description:
                    print('-- %r: %r' % (name, description))
            return 0
        if time.monotonic() > deadline:
            print('FAIL: ' + '; '.join(problems), file=sys.stderr)
            for name, description in seen[:40]:
                print('  seen %r: %r' % (name, description), file=sys.stderr)
            return 1
        time.sleep(0.5)


if __name__ == '__main__':
    sys.exit(main())
