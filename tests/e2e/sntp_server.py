#!/usr/bin/env python3
"""A time server of the tests, on loopback only, good or hostile.

    sntp_server.py PORTFILE BEHAVIOURS [OFFSET_SECONDS] [--v6] [--drop P --seed N]

Binds 127.0.0.1 (or ::1) on a free port, writes the port to PORTFILE and
answers the n-th request with the n-th of the comma-separated BEHAVIOURS
(the last one for every request beyond them). Its clock is the real time plus
OFFSET_SECONDS (a float). Each request is counted in PORTFILE.count.

Behaviours: good, wrong-origin, mode3, leap3, stratum16, rate, deny, rstr,
zero-transmit, short47, long1000, other-port, silent. "NAME*K" stands for K
requests in a row answered so; "NAME+MS" answers MS milliseconds late (a
slow path), e.g. "silent*3,good+40".

--drop P loses each request on its way in and each answer on its way out
with probability P (a lossy path both ways), from a generator seeded with N
(default 1), so that a run can be repeated; a lost request is counted all
the same, as it left the client.
"""
import os
import random
import socket
import struct
import sys
import time

NTP_EPOCH_OFFSET = 2208988800  # 1900 -> 1970


def ntp_stamp(t):
    """Seconds since 1970 as a 64-bit NTP timestamp (era dropped)."""
    seconds = int(t // 1) + NTP_EPOCH_OFFSET
    fraction = int((t - t // 1) * (1 << 32)) & 0xFFFFFFFF
    return ((seconds & 0xFFFFFFFF) << 32) | fraction


def answer(request, behaviour, offset):
    origin = request[40:48]
    now = time.time() + offset
    li, version, mode, stratum = 0, 4, 4, 2
    refid = b"TEST"
    root_delay, root_dispersion = 0x00000100, 0x00000100
    if behaviour == "mode3":
        mode = 3
    elif behaviour == "leap3":
        li = 3
    elif behaviour == "stratum16":
        stratum = 16
    elif behaviour in ("rate", "deny", "rstr"):
        li, stratum, refid = 3, 0, behaviour.upper().encode()
    if behaviour == "wrong-origin":
        origin = bytes(b ^ 0x5A for b in origin)
    receive = ntp_stamp(now)
    transmit = 0 if behaviour == "zero-transmit" else ntp_stamp(time.time() + offset)
    head = struct.pack("!BBbbII4s", (li << 6) | (version << 3) | mode, stratum, 6, -20,
                       root_delay, root_dispersion, refid)
    packet = head + struct.pack("!Q", ntp_stamp(now - 1)) + origin + struct.pack("!QQ", receive, transmit)
    if behaviour == "short47":
        packet = packet[:47]
    elif behaviour == "long1000":
        packet = packet + bytes(1000 - len(packet))
    return packet


def expand(text):
    """The comma-separated behaviours, "NAME*K" repeated, as (name, delay)."""
    out = []
    for item in text.split(","):
        name, _, times = item.partition("*")
        name, _, late = name.partition("+")
        out += [(name, float(late or 0) / 1000)] * int(times or 1)
    return out


def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


def main():
    portfile, behaviours = sys.argv[1], expand(sys.argv[2])
    offset = float(sys.argv[3]) if len(sys.argv) > 3 and not sys.argv[3].startswith("--") else 0.0
    v6 = "--v6" in sys.argv
    drop = float(option("--drop", 0))
    lossy = random.Random(int(option("--seed", 1)))
    family, host = (socket.AF_INET6, "::1") if v6 else (socket.AF_INET, "127.0.0.1")
    sock = socket.socket(family, socket.SOCK_DGRAM)
    sock.bind((host, 0))
    other = socket.socket(family, socket.SOCK_DGRAM)
    other.bind((host, 0))
    count = 0
    with open(portfile + ".tmp", "w") as f:
        f.write(str(sock.getsockname()[1]))
    os.replace(portfile + ".tmp", portfile)
    while True:
        request, peer = sock.recvfrom(2048)
        count += 1
        behaviour, late = behaviours[min(count, len(behaviours)) - 1]
        with open(portfile + ".count", "w") as f:
            f.write(str(count))
        # Both draws for every request, so that one way's fate does not
        # shift the other's sequence.
        lost_in, lost_out = lossy.random() < drop, lossy.random() < drop
        if behaviour == "silent" or len(request) < 48 or lost_in:
            continue
        if late:
            time.sleep(late)
        packet = answer(request, behaviour, offset)
        if lost_out:
            continue
        if behaviour == "other-port":
            other.sendto(answer(request, "good", offset), peer)
        else:
            sock.sendto(packet, peer)


if __name__ == "__main__":
    main()
