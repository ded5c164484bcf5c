#!/usr/bin/env python3
"""Hears, as a screen reader does, what takes the focus in the gadget, for the desktop checks.

  atspi_focus.py LOG SECONDS

Listens on AT-SPI for SECONDS and writes one line per object that takes the focus:
"focus<TAB>role<TAB>name", and "menu<TAB>name" when a popup menu shows. After "listening"
is written, every focus change is in the log as it happens, so a check waits on its lines.
"""
import sys

import pyatspi
from gi.repository import GLib

log = open(sys.argv[1], 'w', buffering=1)


def focused(event):
    try:
        if event.detail1:
            log.write('focus\t%s\t%s\n' % (event.source.getRoleName(), event.source.name))
    except Exception as error:  # an object that went away meanwhile
        log.write('error\t%s\n' % error)


def showing(event):
    try:
        if event.source.getRole() == pyatspi.ROLE_POPUP_MENU and event.detail1:
            log.write('menu\t%s\n' % event.source.name)
    except Exception as error:
        log.write('error\t%s\n' % error)


pyatspi.Registry.registerEventListener(focused, 'object:state-changed:focused')
pyatspi.Registry.registerEventListener(showing, 'object:state-changed:showing')
GLib.timeout_add(int(float(sys.argv[2]) * 1000), pyatspi.Registry.stop)
log.write('listening\n')
pyatspi.Registry.start()
