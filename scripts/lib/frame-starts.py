#!/usr/bin/env python3
"""Reads the clock's frame starts (VESPER_FRAME_STARTS: per frame the PC's
local time the frame read and the time its face shows, both in milliseconds
since midnight) and reports the pace against the clock the face shows.

  frame-starts.py FILE --from S --to S [--offset SECONDS] [--check]

Only frames read from PC second S (since midnight) to the second given by
--to are counted, and only the shown seconds that lie wholly inside them.
  - every shown second should get exactly ten frames, tenths 0 to 9;
  - the delay of each frame after the shown tenth it draws: with --offset
    (the true time is the PC's plus SECONDS, as a shifted clock or a known
    error gives it) the true time at the frame's start minus the shown
    time; without it the PC's time minus the shown time, modulo a second,
    which is the delay whenever no time server has set a sub-second rest.
Goals: no second without ten frames and at least 95 % of the frames within
20 ms after their tenth; with --offset also the median delay within 0..20 ms
and 95 % of the frames within 0..30 ms after the true tenth.
--check exits 1 when a goal is not met."""

import argparse
import statistics
import sys

DAY_MS = 86_400_000


def main():
    p = argparse.ArgumentParser()
    p.add_argument("file")
    p.add_argument("--from", dest="lo", type=int, required=True)
    p.add_argument("--to", dest="hi", type=int, required=True)
    p.add_argument("--offset", type=float)
    p.add_argument("--check", action="store_true")
    a = p.parse_args()

    frames = []
    with open(a.file, encoding="ascii") as f:
        for line in f:
            fields = line.split()
            if len(fields) != 2:
                continue
            pc, shown = int(fields[0]), int(fields[1])
            if pc < 0 or not a.lo * 1000 <= pc < (a.hi + 1) * 1000:
                continue
            frames.append((pc, shown))
    if not frames:
        print("frame-starts: no frames in the window")
        return 1

    # The shown seconds: the first and the last may be cut by the window.
    per = {}
    for _, shown in frames:
        per.setdefault(shown // 1000, []).append(shown % 1000 // 100)
    whole = sorted(per)[1:-1]
    bad = {s: len(per[s]) for s in whole if sorted(per[s]) != list(range(10))}

    offset_ms = round(a.offset * 1000) if a.offset is not None else None
    delays = []
    for pc, shown in frames:
        if offset_ms is None:
            d = (pc - shown) % 1000
        else:
            # The shown time is unnormalised (a correction may take it past
            # midnight either way): compare within a day.
            d = (pc + offset_ms - shown) % DAY_MS
            if d > DAY_MS // 2:
                d -= DAY_MS
        delays.append(d)
    within20 = 100.0 * sum(0 <= d < 20 for d in delays) / len(delays)
    median = statistics.median(delays)
    print(f"{len(whole)} whole shown seconds, {len(frames)} frames; "
          f"shown seconds without ten frames, tenths 0 to 9: {len(bad)}"
          + (f" {dict(list(bad.items())[:10])}" if bad else ""))
    against = "the true time" if offset_ms is not None else "the shown clock"
    print(f"against {against}: {within20:.1f} % of frames within 20 ms after their tenth (goal 95 %); "
          f"delay median {median} ms, min {min(delays)} ms, max {max(delays)} ms")
    ok = not bad and within20 >= 95.0
    if offset_ms is not None:
        within30 = 100.0 * sum(0 <= d < 30 for d in delays) / len(delays)
        print(f"shown against true: {within30:.1f} % within 0..30 ms (goal 95 %), "
              f"median {median} ms (goal 0..20 ms)")
        ok = ok and within30 >= 95.0 and 0 <= median <= 20
    print("goals:", "met" if ok else "NOT met")
    return 1 if a.check and not ok else 0


if __name__ == "__main__":
    sys.exit(main())
