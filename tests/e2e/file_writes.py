#!/usr/bin/env python3
"""Counts the writes that land on one file of a folder, whoever makes them.

    file_writes.py FOLDER NAME COUNTFILE

Watches FOLDER with inotify and, after every write that ends on NAME (a file
closed after writing, or another file renamed over it), rewrites COUNTFILE
with the number seen so far. Runs until it is killed.
"""
import ctypes
import os
import struct
import sys

IN_CLOSE_WRITE = 0x00000008
IN_MOVED_TO = 0x00000080


def main():
    folder, name, count_file = sys.argv[1], sys.argv[2].encode(), sys.argv[3]
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init()
    if fd < 0:
        sys.exit("inotify_init failed")
    if libc.inotify_add_watch(fd, folder.encode(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0:
        sys.exit("inotify_add_watch failed")
    count = 0

    def publish():
        tmp = count_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(f"{count}\n")
        os.replace(tmp, count_file)

    publish()
    while True:
        data = os.read(fd, 65536)
        pos = 0
        while pos < len(data):
            _wd, _mask, _cookie, length = struct.unpack_from("iIII", data, pos)
            event_name = data[pos + 16 : pos + 16 + length].rstrip(b"\0")
            pos += 16 + length
            if event_name == name:
                count += 1
                publish()


if __name__ == "__main__":
    main()
