#!/usr/bin/env python3
"""A stand-in for UDisks2 on a private system bus, for the door tests.

Every block device object under /org/freedesktop/UDisks2/block_devices answers as a mounted
file system, so a caller that asks to unmount anything gets the chance to. Every method call
that reaches the service, known to it or not, is written to LOG before it is answered, one
line each: member, interface, object path, arguments.
Prints "ready" once it owns the name. With --stale every device number it gives is one past
the kernel's, as records of devices since gone and renamed would be.
Usage: udisks_standin.py LOG [--stale]
"""
import os
import sys

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BLOCKS = "/org/freedesktop/UDisks2/block_devices"
BLOCK = "org.freedesktop.UDisks2.Block"
FILESYSTEM = "org.freedesktop.UDisks2.Filesystem"
PROPERTIES = "org.freedesktop.DBus.Properties"


def unescape(name):
    # block_devices/dm_2d0 -> dm-0: UDisks2 writes other characters as _ and two hex digits.
    out, i = "", 0
    while i < len(name):
        if name[i] == "_" and i + 3 <= len(name):
            out += chr(int(name[i + 1:i + 3], 16))
            i += 3
        else:
            out += name[i]
            i += 1
    return out


STALE = "--stale" in sys.argv[2:]


def device_number(kernel_name):
    try:
        with open("/sys/class/block/%s/dev" % kernel_name) as f:
            major, minor = f.read().strip().split(":")
        return os.makedev(int(major), int(minor)) + (1 if STALE else 0)
    except (OSError, ValueError):
        return 0


class Blocks(dbus.service.FallbackObject):
    def __init__(self, bus):
        super().__init__(bus, BLOCKS)

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v", rel_path_keyword="rel")
    def Get(self, interface, name, rel):
        kernel_name = unescape(rel.lstrip("/"))
        if interface == FILESYSTEM and name == "MountPoints":
            return dbus.Array([dbus.ByteArray(b"/media/standin/" + kernel_name.encode() + b"\0")],
                              signature="ay", variant_level=1)
        if interface == BLOCK and name == "DeviceNumber":
            return dbus.UInt64(device_number(kernel_name), variant_level=1)
        raise dbus.exceptions.DBusException("no property %s.%s" % (interface, name),
                                            name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}",
                         rel_path_keyword="rel")
    def GetAll(self, interface, rel):
        return dbus.Dictionary({}, signature="sv")

    @dbus.service.method(FILESYSTEM, in_signature="a{sv}", out_signature="",
                         rel_path_keyword="rel")
    def Unmount(self, options, rel):
        pass  # recorded on the way in


def recorder(log):
    def record(connection, message):
        if message.get_type() == 1:  # a method call
            words = [message.get_member(), message.get_interface(), message.get_path()]
            words += [str(dict(a)) if isinstance(a, dict) else str(a)
                      for a in message.get_args_list()]
            log.write(" ".join(map(str, words)) + "\n")
            log.flush()
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED  # on to the objects below
    return record


def main():
    DBusGMainLoop(set_as_default=True)
    log = open(sys.argv[1], "a")
    bus = dbus.SystemBus()
    bus.add_message_filter(recorder(log))
    keep = Blocks(bus)
    name = dbus.service.BusName("org.freedesktop.UDisks2", bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del keep, name


if __name__ == "__main__":
    main()
