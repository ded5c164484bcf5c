#!/usr/bin/env python3
"""Waits until the gadget's row of the drive with TOTAL bytes shows FREE bytes free.

  atspi_size.py TOTAL FREE SECONDS

Reads the rows over AT-SPI as atspi_rows.py does: a size text is named by its digits and
described by its size hint, whose second line holds the total. Exit 0 once the row reads
FREE (printing how many ms that took), 1 when SECONDS pass first, with what it showed.
"""
import sys
import time

from atspi_rows import gadget, hint_lines, number, objects, DIGITS


def shown_free(total):
    app = gadget()
    if app is None:
        return None
    for obj in objects(app):
        try:
            name, description = obj.name or '', obj.description or ''
        except Exception:
            continue
        lines = hint_lines(description)
        if (DIGITS.match(name) and len(lines) >= 4 and lines[1].startswith('Total Size: ')
                and number(lines[1]) == total):
            return number(name)
    return None


def main():
    total, free, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    start = time.monotonic()
    shown = None
    while time.monotonic() - start < seconds:
        try:
            shown = shown_free(total)
        except Exception:  # the bus or the application not ready yet
            shown = None
        if shown == free:
            print(int((time.monotonic() - start) * 1000))
            return 0
        time.sleep(0.05)
    print('the row of the %d-byte drive showed %r free, not %d' % (total, shown, free),
          file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
