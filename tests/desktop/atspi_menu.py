#!/usr/bin/env python3
"""Reads the main popup menu as a screen reader does while it is open, for the desktop checks.

  atspi_menu.py LOG SECONDS

Listens on AT-SPI for SECONDS and writes one line per menu item that takes the focus:
"item<TAB>name<TAB>states" (states comma-separated), and "menu<TAB>name" when a popup menu
shows. An open Qt menu is no child of the application in the tree; a screen reader meets it
through these focus events, whose source is the item itself.
"""
import sys

import pyatspi
from gi.repository import GLib

log = open(sys.argv[1], 'w', buffering=1)


def states(obj):
    return ','.join(sorted(pyatspi.stateToString(s) for s in obj.getState().getStates()))


def focused(event):
    try:
        src = event.source
        if src.getRole() == pyatspi.ROLE_MENU_ITEM and event.detail1:
            log.write('item\t%s\t%s\n' % (src.name, states(src)))
    except Exception as error:  # an item that went away meanwhile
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
