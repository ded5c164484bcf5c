#!/usr/bin/env python3
"""Waits until the gadget shows, or no longer shows, the row of the drive with TOTAL bytes.

  atspi_drive.py TOTAL shown|gone SECONDS SINCE_MS

Reads the rows over AT-SPI as atspi_rows.py does: a row's size text is named by its digits,
described by its size hint (whose second line holds the total) and showing. Exit 0 once the
row is as asked, printing the milliseconds since SINCE_MS (Unix time in ms), 1 when SECONDS
pass first.
"""
import sys
import time

import pyatspi

from atspi_rows import gadget, hint_lines, number, objects, DIGITS


def row_shown(total):
    app = gadget()
    if app is None:
        return None  # not on the bus yet: neither shown nor gone
    for obj in objects(app):
        try:
            name, description = obj.name or '', obj.description or ''
            lines = hint_lines(description)
            if (DIGITS.match(name) and len(lines) >= 4 and lines[1].startswith('Total Size: ')
                    and number(lines[1]) == total
                    and obj.getState().contains(pyatspi.STATE_SHOWING)):
                return True
        except Exception:
            continue
    return False


def main():
    total, want, seconds, since = int(sys.argv[1]), sys.argv[2] == 'shown', float(sys.argv[3]), int(sys.argv[4])
    deadline = time.monotonic() + seconds
    shown = None
    while time.monotonic() < deadline:
        try:
            shown = row_shown(total)
        except Exception:  # the bus or the application not ready yet
            shown = None
        if shown is not None and shown == want:
            print(int(time.time() * 1000) - since)
            return 0
        time.sleep(0.02)
    print('the row of the %d-byte drive is %s' % (total, 'shown' if shown else 'not shown'),
          file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
