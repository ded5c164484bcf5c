#!/usr/bin/env python3
"""Prints how many lines C:'s size hint has, as a screen reader finds it.

  atspi_hint_lines.py SECONDS

The hint's length depends on the machine (root's reserve, the places the root is mounted):
the tool tip over C:'s free size must show as many lines as the hint has. C:'s row, read as
atspi_rows.py reads it, says both: the name line, total, used and free, the reserve where
there is one, one line per place and the share used. Exit 0 with the count, 1 when SECONDS
pass first.
"""
import sys
import time

from atspi_rows import drive_rows, gadget


def size_hint_lines():
    app = gadget()
    if app is None:
        return None
    rows = drive_rows(app).get('C')
    if not rows:
        return None
    c = rows[0]
    places = [p for p in c['places'] if p]
    return 4 + (1 if c['reserved'] else 0) + len(places) + (1 if c['total'] else 0)


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    while time.monotonic() < deadline:
        try:
            count = size_hint_lines()
        except Exception:  # the bus or the application not ready yet
            count = None
        if count:
            print(count)
            return 0
        time.sleep(0.2)
    print("C:'s size hint was not found over AT-SPI", file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
