#!/usr/bin/env python3
"""Reads the open Setup panel as a screen reader does, over AT-SPI, for the desktop checks.

  atspi_setup.py SECONDS

The panel is the gadget's object named "Setup"; what shows inside it must read as a person
would say it, on a fresh store (unit "byte", icons and bars shown, the default colours):
every showing object has a name, no text is read twice (the drawn shadow copies are hidden),
the unit and show/hide buttons are push buttons named with the caption beside them and their
state, each swatch is a push button that says its colour, the period box gives its value and
unit, and "hide setup >>>" is a push button. Pressing the unit button through its action
renames it to the next unit. Exit 0 when all holds within SECONDS, 1 otherwise; the objects
seen are printed either way.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_rows import gadget, objects  # noqa: E402

import pyatspi  # noqa: E402

BUTTONS = ['Size unit: byte', 'Drive-type icons: Show', 'Usage bars: Show', 'hide setup >>>']
# Each swatch's name starts with what it colours and holds the colour's hex code.
SWATCHES = [('Free-space colour: ', '#FF00FF'), ('Used-space colour: ', '#0000FF'),
            ('Digits colour: ', '#FFFF00'), ('Border colour: ', '#00FFFF'),
            ('Label colour: ', '#00FF00')]


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def setup_panel():
    app = gadget()
    if app is None:
        return None
    for obj in objects(app):
        try:
            if obj.name == 'Setup' and showing(obj):
                return obj
        except Exception:
            continue
    return None


def read_panel(panel):
    """(role, name, object) of every showing object inside the panel, in tree order."""
    seen = []
    for obj in objects(panel):
        if obj is panel:
            continue
        try:
            if showing(obj):
                seen.append((obj.getRoleName(), obj.name or '', obj))
        except Exception:
            continue
    return seen


def text_of(obj):
    try:
        return obj.queryText().getText(0, -1)
    except Exception:
        return None


def problems_in(seen):
    problems = []
    for role, name, _ in seen:
        if not name.strip():
            problems.append('a showing %s has no name' % role)
    texts = [name for role, name, _ in seen if role == 'label']
    for name in sorted(set(texts)):
        if texts.count(name) > 1:
            problems.append('the text %r is read %d times' % (name, texts.count(name)))
    buttons = [name for role, name, _ in seen if role == 'push button']
    for name in BUTTONS:
        if name not in buttons:
            problems.append('no push button named %r' % name)
    for start, code in SWATCHES:
        if not any(b.startswith(start) and code in b.upper() for b in buttons):
            problems.append('no push button named %r... saying %s' % (start, code))
    boxes = [(name, text_of(obj)) for role, name, obj in seen if role in ('entry', 'text')]
    if not any('seconds' in name and text == '10' for name, text in boxes):
        problems.append('no period box with the unit in its name and the text 10: %r' % boxes)
    return problems


def press(seen, name):
    for role, n, obj in seen:
        if n == name:
            action = obj.queryAction()
            for i in range(action.nActions):
                if action.getName(i) in ('Press', 'press', 'click'):
                    return action.doAction(i)
    return False


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    seen, problems = [], ['not read yet']
    while time.monotonic() < deadline:
        try:
            panel = setup_panel()
            if panel is None:
                problems = ['no showing object named "Setup"']
            else:
                seen = read_panel(panel)
                problems = problems_in(seen)
        except Exception as error:  # the bus or the application not ready yet
            problems = ['AT-SPI: %s' % error]
        if not problems:
            break
        time.sleep(0.5)
    for role, name, obj in seen:
        text = text_of(obj) if role in ('entry', 'text') else None
        print('  %s %r%s' % (role, name, '' if text is None else ' text %r' % text))
    if problems:
        print('FAIL: ' + '; '.join(problems), file=sys.stderr)
        return 1
    if not press(seen, 'Size unit: byte'):
        print('FAIL: the unit button has no press action', file=sys.stderr)
        return 1
    while time.monotonic() < deadline:
        try:
            if any(n == 'Size unit: Kbyt' for _, n, _ in read_panel(setup_panel())):
                print('-- pressed over AT-SPI: the unit button now reads "Size unit: Kbyt"')
                return 0
        except Exception:
            pass
        time.sleep(0.3)
    print('FAIL: after its press action the unit button was not named "Size unit: Kbyt"',
          file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
