#!/usr/bin/env python3
"""Prints how many lines C:'s size hint has, as a screen reader finds it.

  atspi_hint_lines.py SECONDS

The hint's length depends on the machine (root's reserve, the places the root is mounted):
the tool tip over C:'s free size must show as many lines as the hint has. Reads the rows as
atspi_rows.py does. Exit 0 with the count, 1 when SECONDS pass first.
"""
import sys
import time

from atspi_rows import gadget, hint_lines, objects, DIGITS


def size_hint_lines():
    app = gadget()
    if app is None:
        return None
    for obj in objects(app):
        try:
            name, description = obj.name or '', obj.description or ''
        except Exception:
            continue
        lines = hint_lines(description)
        if DIGITS.match(name) and len(lines) >= 4 and '(C:)' in lines[0] and \
                lines[1].startswith('Total Size: '):
            return len(lines)
    return None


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
