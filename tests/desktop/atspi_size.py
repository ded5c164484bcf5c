#!/usr/bin/env python3
"""Waits until the gadget's row of the drive with TOTAL bytes shows FREE bytes free.

  atspi_size.py TOTAL FREE SECONDS

Reads the rows over AT-SPI as atspi_rows.py does: a drive's row is one object whose
description holds its exact free and total bytes. Exit 0 once the row reads
FREE (printing how many ms that took), 1 when SECONDS pass first, with what it showed.
"""
import sys
import time

from atspi_rows import drive_rows, gadget


def shown_free(total):
    app = gadget()
    if app is None:
        return None
    for rows in drive_rows(app).values():
        for row in rows:
            if row['total'] == total:
                return row['free']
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
