#!/usr/bin/env python3
"""Reads every drive row of the gadget over AT-SPI and waits until they read as expected.

  atspi_strip.py SECONDS UNIT DRIVE...

UNIT is the size unit the rows must show (1 byte .. 4 Gbyt). Each DRIVE is
MOUNTPOINT=TYPE[=LABEL]: one row, and only one, that holds the total and free bytes that
statvfs gives for MOUNTPOINT now (the root "/" changes while we look, so it may be off by a
little), says TYPE ("HDD", "RAM Disk", ...) and the label LABEL. Each drive is one object over
AT-SPI, named as its row reads and described with its type and exact bytes (atspi_rows.py).
Besides, every row shown must say its free and total bytes in UNIT, as its size text does.
Exit 0 once all of that holds within SECONDS, printing "MOUNTPOINT LETTER" for each DRIVE
and one line per row; 1 otherwise, with what was still wrong.

The size texts are read in the C locale: "," between thousands, "." before decimals.
"""
import decimal
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'desktop'))
from atspi_rows import UNIT_WORDS, drive_rows, gadget  # noqa: E402


def unit_text(value, unit):
    """The row's size text: the exact value in the unit rounded to two decimals, halves away
    from zero, only the decimals that are not zero."""
    ctx = decimal.Context(prec=80, rounding=decimal.ROUND_HALF_UP)
    x = ctx.divide(decimal.Decimal(value), decimal.Decimal(1024 ** (unit - 1)))
    x = x.quantize(decimal.Decimal('0.01'), context=ctx)
    whole, _, decimals = format(x, 'f').partition('.')
    decimals = decimals.rstrip('0')
    text = '{:,}'.format(int(whole))
    return text + '.' + decimals if decimals else text


def read_rows():
    """{letter: row} for every row shown: each drive is one object that says its size text
    and unit, label and percent used, and describes its type and exact bytes."""
    app = gadget()
    if app is None:
        return None
    rows = {}
    for letter, found in drive_rows(app).items():
        row = dict(found[0], count=len(found))
        row['head'] = row.pop('description')
        del row['object']
        rows[letter] = row
    return rows


def problems_of(rows, unit, drives):
    if rows is None:
        return ['no application named dravik on the accessibility bus'], {}
    problems, letters = [], {}
    if not rows:
        problems.append('no drive row is shown')
    for letter, row in sorted(rows.items()):
        want = unit_text(row['free'], unit)
        if row['text'] != want or row['unit'] != UNIT_WORDS[unit]:
            problems.append('%s: says %r %r, expected %r %r for %d free bytes' % (
                letter, row['text'], row['unit'], want, UNIT_WORDS[unit], row['free']))
        if row['total_text'] != unit_text(row['total'], unit):
            problems.append('%s: says a total of %r, expected %r for %d bytes' % (
                letter, row['total_text'], unit_text(row['total'], unit), row['total']))
        if row['count'] != 1:
            problems.append('%s: offered %d times' % (letter, row['count']))
    for drive in drives:
        mountpoint, kind, *label = drive.split('=')
        st = os.statvfs(mountpoint)
        total, free = st.f_blocks * st.f_frsize, st.f_bavail * st.f_frsize
        # The root is in use meanwhile; the test's own mounts are still.
        slack = max(total // 50, 1 << 28) if mountpoint == '/' else 0
        match = [l for l, r in sorted(rows.items())
                 if r['total'] == total and abs(r['free'] - free) <= slack]
        if not match:
            problems.append('no row of %s with %d total and %d free bytes' % (
                mountpoint, total, free))
            continue
        if len(match) > 1:
            problems.append('%s has %d rows: %s' % (mountpoint, len(match), ', '.join(match)))
        letter = match[0]
        row = rows[letter]
        letters[mountpoint] = letter
        if mountpoint not in row['places']:
            problems.append('%s: not said to be mounted at %s: %r' % (
                letter, mountpoint, row['places']))
        # As df counts it; the test's own mounts are still.
        if not slack and row['used'] != (st.f_blocks - st.f_bfree) * st.f_frsize:
            problems.append('%s (%s): used %d, df says %d' % (
                letter, mountpoint, row['used'], (st.f_blocks - st.f_bfree) * st.f_frsize))
        if row['type'] != kind:
            problems.append('%s (%s): type %r, expected %r' % (letter, mountpoint, row['type'], kind))
        if label and row['label'] != label[0]:
            problems.append('%s (%s): label %r, expected %r' % (
                letter, mountpoint, row['label'], label[0]))
    return problems, letters


def main():
    seconds, unit, drives = float(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    deadline = time.monotonic() + seconds
    while True:
        try:
            rows = read_rows()
            problems, letters = problems_of(rows, unit, drives)
        except Exception as error:  # the bus or the application not ready yet
            rows, problems, letters = None, ['AT-SPI: %s' % error], {}
        if not problems:
            for drive in drives:
                mountpoint = drive.split('=')[0]
                print(mountpoint, letters[mountpoint])
            for letter, row in sorted(rows.items()):
                print('-- %s: %s %s, %s, label %r, hint %r total %d free %d' % (
                    letter, row['text'], row['unit'], row['type'], row['label'], row['head'],
                    row['total'], row['free']))
            return 0
        if time.monotonic() > deadline:
            print('FAIL: ' + '; '.join(problems), file=sys.stderr)
            for letter, row in sorted((rows or {}).items()):
                print('  row %s: %r' % (letter, row), file=sys.stderr)
            return 1
        time.sleep(0.3)


if __name__ == '__main__':
    sys.exit(main())
