#!/usr/bin/env python3
# block_uevents.py SECONDS: listens to the kernel's device events for SECONDS and prints how
# many were of block devices: the only ones the gadget's drive watch wakes for. They are the
# whole machine's, whatever mount namespace a test runs in.
import select
import socket
import sys
import time

NETLINK_KOBJECT_UEVENT = 15

sock = socket.socket(socket.AF_NETLINK, socket.SOCK_DGRAM, NETLINK_KOBJECT_UEVENT)
sock.bind((0, 1))  # the kernel's multicast group
print("listening", flush=True)
end = time.monotonic() + float(sys.argv[1])
count = 0
while (left := end - time.monotonic()) > 0:
    ready, _, _ = select.select([sock], [], [], left)
    if ready:
        fields = sock.recv(65536).split(b"\0")
        count += b"SUBSYSTEM=block" in fields
print(count)
