#!/usr/bin/python3
"""A stand-in for the desktop's notification server on the session bus it is started on.

It owns org.freedesktop.Notifications and answers as a real server does (Notify gives a new
id, CloseNotification closes with reason 3), keeps every Notify call, and lets the test act
as the user through org.dravik.test.Notifications: Calls() gives the calls as JSON, Invoke(id,
action) clicks an action, Dismiss(id) closes one as the user does (reason 2).
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PATH = "/org/freedesktop/Notifications"
NOTIFICATIONS = "org.freedesktop.Notifications"
TEST = "org.dravik.test.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.calls = []
        self.next_id = 1

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        nid = self.next_id
        self.next_id += 1
        self.calls.append({
            "id": nid, "app": str(app), "icon": str(icon), "summary": str(summary),
            "body": str(body), "actions": [str(a) for a in actions],
            "urgency": int(hints.get("urgency", 1)), "timeout": int(timeout),
        })
        return dbus.UInt32(nid)

    @dbus.service.method(NOTIFICATIONS, in_signature="u")
    def CloseNotification(self, nid):
        self.NotificationClosed(dbus.UInt32(nid), dbus.UInt32(3))

    @dbus.service.method(NOTIFICATIONS, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NOTIFICATIONS, out_signature="ssss")
    def GetServerInformation(self):
        return ("stand-in", "dravik tests", "1", "1.2")

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, nid, action):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.method(TEST, out_signature="s")
    def Calls(self):
        return json.dumps(self.calls)

    @dbus.service.method(TEST, in_signature="us")
    def Invoke(self, nid, action):
        self.ActionInvoked(dbus.UInt32(nid), action)

    @dbus.service.method(TEST, in_signature="u")
    def Dismiss(self, nid):
        self.NotificationClosed(dbus.UInt32(nid), dbus.UInt32(2))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus)
    name = dbus.service.BusName(NOTIFICATIONS, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, server


if __name__ == "__main__":
    sys.exit(main())
