#!/usr/bin/env python3
"""Prints the text of the gadget's accessible named NAME (an edit box, say) over AT-SPI.

  atspi_text.py NAME SECONDS

Exit 0 with the text once such an object is found within SECONDS, 1 otherwise.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'desktop'))
from atspi_rows import gadget, objects  # noqa: E402


def text_of(name):
    app = gadget()
    for obj in objects(app) if app is not None else ():
        try:
            if obj.name == name:
                return obj.queryText().getText(0, -1)
        except Exception:  # no text, or gone meanwhile
            continue
    return None


def main():
    name, deadline = sys.argv[1], time.monotonic() + float(sys.argv[2])
    while time.monotonic() < deadline:
        try:
            text = text_of(name)
        except Exception:  # the bus or the application not ready yet
            text = None
        if text is not None:
            print(text)
            return 0
        time.sleep(0.3)
    print('no object named %r with a text' % name, file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
