#!/usr/bin/env python3
"""Reads the gadget's rows as a screen reader does, over AT-SPI, for the desktop checks.

  atspi_rows.py SECONDS

Walks the desktop's applications until the one named "dravik" (or with a window "Dravik")
offers C:'s row as one object: a list item named as a person would say it ("C: System,
79.1 GB free of 252 GB, 31 % used", the free size about what statvfs gives for / now, the
total exact) and described with the type, the file system, the mount point and the exact
bytes. The controls that paint a row (bar, size text and its shadow, unit letter, type icon,
letter) are not offered on their own, nor are the letters of absent drives, and no showing
object is nameless. Exit 0 when all of that holds within SECONDS, 1 otherwise; both print
every showing object (role and name).
"""
import os
import re
import sys
import time

import pyatspi

TYPE_WORDS = {'Removable', 'HDD', 'Remote', 'CDROM', 'RAM Disk', 'Unknown Disk'}
UNIT_WORDS = {1: 'bytes', 2: 'KB', 3: 'MB', 4: 'GB'}
NUMBER = r'[0-9][0-9,. \u00a0\u202f]*?'
DIGITS = re.compile(r'^[0-9][0-9,. \u00a0\u202f]*$')
ROW_NAME = re.compile(
    r'^(?P<letter>[C-Z]):(?: (?P<label>.*?))?, (?P<free>%s) (?P<unit>bytes|KB|MB|GB) free of '
    r'(?P<total>%s) (?P=unit), (?P<percent>\d+) %% used$' % (NUMBER, NUMBER))
ROW_DESCRIPTION = re.compile(
    r'^(?:(?P<type>[^,]+), )?(?P<fs>\S+) file system, (?:mounted at (?P<mount>.+), )?'
    r'(?P<free>%s) bytes free of (?P<total>%s) bytes, (?P<used>%s) bytes used'
    r'(?:, (?P<reserved>%s) bytes reserved for root)?$' % (NUMBER, NUMBER, NUMBER, NUMBER))
# What a row's painting controls were named by, offered on their own.
PART_NAME = re.compile(r'^(?:[C-Z]:|[bKMG]|Usage bar [C-Z]:|Drive type of [C-Z]:)$')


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


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def drive_row(obj):
    """The row an object stands for, as a dict, or None when it is no drive row."""
    name, description = obj.name or '', obj.description or ''
    found, said = ROW_NAME.match(name), ROW_DESCRIPTION.match(description)
    if not found or not said:
        return None
    return {'letter': found['letter'], 'label': found['label'] or '', 'text': found['free'],
            'unit': found['unit'], 'total_text': found['total'],
            'percent': int(found['percent']), 'type': said['type'], 'fs': said['fs'],
            'mount': said['mount'], 'places': (said['mount'] or '').split(' and '),
            'free': number(said['free']), 'total': number(said['total']),
            'used': number(said['used']),
            'reserved': number(said['reserved']) if said['reserved'] else 0,
            'name': name, 'description': description, 'object': obj}


def drive_rows(app):
    """{letter: row} of every showing drive row; a letter offered twice maps to a list."""
    rows = {}
    for obj in objects(app):
        try:
            row = drive_row(obj) if showing(obj) else None
        except Exception:  # an object that went away meanwhile
            continue
        if row:
            rows.setdefault(row['letter'], []).append(row)
    return rows


def root_file_system():
    with open('/proc/self/mountinfo') as table:
        for line in table:
            fields = line.split()
            if fields[4] == '/':
                fs = fields[fields.index('-') + 1]
    return fs


def read_rows():
    """(problems, seen): what is still wrong, and every showing object as (role, name)."""
    app = gadget()
    if app is None:
        return ['no application named dravik on the accessibility bus'], []
    seen, problems, rows = [], [], {}
    for obj in objects(app):
        try:
            if not showing(obj) or obj is app:
                continue
            role, name = obj.getRoleName(), obj.name or ''
            row = drive_row(obj)
        except Exception:
            continue
        seen.append((role, name))
        if row:
            rows.setdefault(row['letter'], []).append(row)
        elif not name:
            problems.append('a showing %s without a name' % role)
        elif PART_NAME.match(name) or DIGITS.match(name):
            problems.append('a part of a row offered on its own: %s %r' % (role, name))
    for letter, found in sorted(rows.items()):
        if len(found) > 1:
            problems.append('%s: is offered %d times' % (letter, len(found)))
    if 'C' not in rows:
        problems.append("no object says C:'s row")
        return problems, seen
    c = rows['C'][0]
    st = os.statvfs('/')
    total, free = st.f_blocks * st.f_frsize, st.f_bavail * st.f_frsize
    if c['total'] != total:
        problems.append("C:'s total %d, statvfs says %d" % (c['total'], total))
    # The disk is in use meanwhile.
    if abs(c['free'] - free) > max(total // 50, 1 << 28):
        problems.append("C:'s free %d, statvfs says %d" % (c['free'], free))
    if c['unit'] == 'bytes' and (number(c['text']) != c['free'] or number(c['total_text']) != total):
        problems.append("C:'s name %r does not give its bytes %d of %d" % (c['name'], c['free'], total))
    # As df gives it: used of what the user could have, rounded up.
    room = c['used'] + c['free']
    used = -(-100 * c['used'] // room) if room else 0
    if c['used'] + c['free'] + c['reserved'] != c['total']:
        problems.append("C:'s used %d, free %d and reserved %d do not make its total %d" % (
            c['used'], c['free'], c['reserved'], c['total']))
    if abs(c['percent'] - used) > 0:
        problems.append("C:'s %d %% used, its bytes make %d %%" % (c['percent'], used))
    if c['type'] not in TYPE_WORDS:
        problems.append("C:'s type %r" % c['type'])
    if c['fs'] != root_file_system():
        problems.append("C:'s file system %r, the root's is %r" % (c['fs'], root_file_system()))
    if '/' not in c['places']:
        problems.append("C: said mounted at %r" % c['mount'])
    obj = c['object']
    if obj.getRole() != pyatspi.ROLE_LIST_ITEM or not obj.getState().contains(pyatspi.STATE_FOCUSABLE):
        problems.append("C:'s row is a %s, focusable %s" % (
            obj.getRoleName(), obj.getState().contains(pyatspi.STATE_FOCUSABLE)))
    return problems, seen


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    while True:
        try:
            problems, seen = read_rows()
        except Exception as error:  # the bus or the application not ready yet
            problems, seen = ['AT-SPI: %s' % error], []
        if not problems or time.monotonic() > deadline:
            out = sys.stdout if not problems else sys.stderr
            if problems:
                print('FAIL: ' + '; '.join(sorted(set(problems))), file=out)
            print('-- %d showing objects:' % len(seen), file=out)
            for role, name in seen:
                print('  %s %r' % (role, name), file=out)
            return 0 if not problems else 1
        time.sleep(0.5)


if __name__ == '__main__':
    sys.exit(main())
