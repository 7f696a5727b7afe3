#!/usr/bin/env python3
"""A UDP relay of the tests on loopback: passes a client's requests to a
time server and its answers back, and counts the queries answered.

    udp_relay.py PORTFILE UPSTREAM_PORT

Binds 127.0.0.1 on a free port and writes it to PORTFILE. Answers that come
within 10 s of the one before belong to one query (a query may hold several
exchanges); the number of queries answered so far is written to
PORTFILE.queries after each answer.
"""
import os
import select
import socket
import sys
import time


def main():
    portfile, upstream = sys.argv[1], ("127.0.0.1", int(sys.argv[2]))
    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("127.0.0.1", 0))
    back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    back.connect(upstream)
    with open(portfile + ".tmp", "w") as f:
        f.write(str(front.getsockname()[1]))
    os.replace(portfile + ".tmp", portfile)
    client, last, queries = None, None, 0
    while True:
        ready, _, _ = select.select([front, back], [], [])
        if front in ready:
            data, client = front.recvfrom(2048)
            back.send(data)
        if back in ready:
            try:
                data = back.recv(2048)
            except OSError:  # the server has gone
                continue
            if client:
                front.sendto(data, client)
                now = time.monotonic()
                if last is None or now - last > 10:
                    queries += 1
                last = now
                with open(portfile + ".queries.tmp", "w") as f:
                    f.write(str(queries))
                os.replace(portfile + ".queries.tmp", portfile + ".queries")


if __name__ == "__main__":
    main()
