#!/usr/bin/env python3
"""Waits until the gadget's row of the drive mounted at MOUNT tells FREE bytes free.

  atspi_free.py MOUNT FREE SECONDS

Reads the rows over AT-SPI as atspi_rows.py does, by their descriptions ("..., mounted at
MOUNT, N bytes free of ..."). Exit 0 once the row tells FREE, printing its description; 1 when
SECONDS pass first, printing the last description read.
"""
import re
import sys
import time

import pyatspi

from atspi_rows import gadget, number, showing

FREE = re.compile(r'mounted at (?P<mount>.+?), (?P<free>[0-9][0-9,. \u00a0\u202f]*?) bytes free of ')


def description_of(app, mount):
    stack = [app]
    while stack:
        obj = stack.pop()
        try:
            said = obj.description or ''
            found = FREE.search(said)
            if found and found['mount'] == mount and showing(obj):
                return said, number(found['free'])
            stack.extend(obj[i] for i in range(obj.childCount))
        except Exception:  # an object that went away while walked
            continue
    return None, None


def main():
    mount, free, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    deadline = time.monotonic() + seconds
    said = None
    while True:
        app = gadget()
        if app is not None:
            said, told = description_of(app, mount)
            if told == free:
                print(said)
                return 0
        if time.monotonic() >= deadline:
            print(said)
            return 1
        time.sleep(0.1)


if __name__ == '__main__':
    sys.exit(main())
