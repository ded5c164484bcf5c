#!/usr/bin/env python3
"""Waits until the gadget shows a line of text, as a screen reader finds it.

  atspi_text.py TEXT SECONDS

Walks the gadget's accessibles (see atspi_rows.py) for one whose name, blanks around it left
out, is TEXT. Exit 0 once one is found, 1 when SECONDS pass first, with the names seen.
"""
import sys
import time

from atspi_rows import gadget, objects


def names():
    app = gadget()
    if app is None:
        return []
    seen = []
    for obj in objects(app):
        try:
            seen.append((obj.name or '').strip())
        except Exception:
            continue
    return seen


def main():
    text, seconds = sys.argv[1], float(sys.argv[2])
    deadline = time.monotonic() + seconds
    seen = []
    while time.monotonic() < deadline:
        try:
            seen = names()
        except Exception:  # the bus or the application not ready yet
            seen = []
        if text in seen:
            return 0
        time.sleep(0.05)
    print('no "%s" among: %s' % (text, ', '.join(n for n in seen if n)), file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
