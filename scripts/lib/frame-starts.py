#!/usr/bin/env python3
"""Reads the clock's frame starts (VESPER_FRAME_STARTS: per frame the PC's
local time the frame read and the time its face shows, both in milliseconds
since midnight) and reports the pace against the clock the face shows, and
with a known PC clock the shown time against the true time.

  frame-starts.py FILE (--from S --to S | --between T1 T2)
                  [--offset SECONDS | --faketime FT --launched T]
                  [--check]

Which frames count:
  --from S --to S   frames read from PC second S (since local midnight) to
                    the second given by --to;
  --between T1 T2   frames whose true time lies from Unix time T1 to T2 (the
                    real clock's, e.g. `date +%s.%N`); needs --launched.
Only the shown seconds that lie wholly inside them are counted for the pace.

What the PC's clock was (without either, the shown clock is judged against
itself: the PC's time minus the shown time, modulo a second):
  --offset SECONDS  the true time is the PC's plus SECONDS (a fixed error);
  --faketime FT     libfaketime's FAKETIME that the clock ran under: an
                    offset in seconds (suffix s, m, h, d allowed) and
                    optionally a rate, e.g. '-37.3s x1.0005': the PC's clock
                    started that far off the true time when the program was
                    launched and ran at the rate from then on. The true time
                    of each frame is worked out from the real clock: the
                    launch time plus the PC's time run since, divided by the
                    rate.
  --launched T      the Unix time (real clock) at which the program was
                    started; alone or with --offset, the PC's clock is taken
                    to run at the true rate. A second's error in it moves
                    the true time by a second times (rate - 1): 0.5 ms at
                    500 ppm.

Reported:
  - shown seconds that did not get exactly ten frames, tenths 0 to 9 (a
    frame that draws just what the frame before drew, a hand held while
    the shown clock catches up, is counted apart);
  - the delay of each frame after the tenth it draws: the true (or PC's)
    time at the frame's start minus the shown time;
  - frames that drew an earlier time than the frame before (a hand moving
    back), the largest such step, and the seconds shown twice.
Goals: no second without ten frames and at least 95 % of the frames within
20 ms after their tenth; against the true time also the median delay within
0..20 ms and 95 % of the frames within 0..30 ms after the true tenth; never
a step back (a step back of a second or more, a correction by hand, is
reported but not counted against the goal).
--check exits 1 when a goal is not met."""

import argparse
import re
import statistics
import sys
import time

DAY_MS = 86_400_000
UNITS = {"": 1, "s": 1, "m": 60, "h": 3600, "d": 86400}


def parse_faketime(text):
    """libfaketime's relative form: '[+-]N[smhd] [xR]' -> (offset s, rate)."""
    m = re.fullmatch(r"\s*([+-]\d+(?:\.\d+)?)([smhd]?)(?:\s+x(\d+(?:[.,]\d+)?))?\s*", text)
    if not m:
        raise SystemExit(f"frame-starts: cannot read FAKETIME {text!r} (want e.g. '-37.3s x1.0005')")
    offset = float(m.group(1)) * UNITS[m.group(2)]
    rate = float(m.group(3).replace(",", ".")) if m.group(3) else 1.0
    return offset, rate


def local_ms(unix):
    """Milliseconds since the local midnight of a Unix time."""
    t = time.localtime(unix)
    return round(((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec + (unix % 1)) * 1000)


def signed_day(ms):
    ms %= DAY_MS
    return ms - DAY_MS if ms > DAY_MS // 2 else ms


def main():
    p = argparse.ArgumentParser()
    p.add_argument("file")
    p.add_argument("--from", dest="lo", type=int)
    p.add_argument("--to", dest="hi", type=int)
    p.add_argument("--between", nargs=2, type=float, metavar=("T1", "T2"))
    p.add_argument("--offset", type=float)
    p.add_argument("--faketime")
    p.add_argument("--launched", type=float)
    p.add_argument("--check", action="store_true")
    a = p.parse_args()
    if (a.lo is None or a.hi is None) and a.between is None:
        p.error("give --from and --to, or --between")
    if a.faketime is not None and a.launched is None:
        p.error("--faketime needs --launched")
    if a.between is not None and a.launched is None:
        p.error("--between needs --launched")

    # The true time of a frame, in milliseconds since local midnight, from
    # the PC's time it read; None: judged against the PC's own clock.
    true_of = None
    elapsed_of = None
    if a.faketime is not None or a.launched is not None:
        off, rate = parse_faketime(a.faketime) if a.faketime is not None else (-(a.offset or 0.0), 1.0)
        t0 = local_ms(a.launched)                 # the true time at the launch
        p0 = (t0 + round(off * 1000)) % DAY_MS     # the PC's then

        def elapsed_of(pc):  # true milliseconds since the launch
            return ((pc - p0) % DAY_MS) / rate

        def true_of(pc):
            return t0 + elapsed_of(pc)
    elif a.offset is not None:
        offset_ms = round(a.offset * 1000)

        def true_of(pc):
            return pc + offset_ms

    frames = []
    with open(a.file, encoding="ascii") as f:
        for line in f:
            fields = line.split()
            if len(fields) != 2:
                continue
            pc, shown = int(fields[0]), int(fields[1])
            if pc < 0:
                continue
            if a.between is not None:
                e = elapsed_of(pc)
                if not (a.between[0] - a.launched) * 1000 <= e < (a.between[1] - a.launched) * 1000:
                    continue
            elif not a.lo * 1000 <= pc < (a.hi + 1) * 1000:
                continue
            frames.append((pc, shown))
    if not frames:
        print("frame-starts: no frames in the window")
        return 1

    # The shown seconds: the first and the last may be cut by the window. A
    # frame that draws what the frame before drew is a held hand (the shown
    # clock moved back a little): counted apart, not against the second.
    per = {}
    held = 0
    for i, (_, shown) in enumerate(frames):
        if i > 0 and shown == frames[i - 1][1]:
            held += 1
            continue
        per.setdefault(shown // 1000, []).append(shown % 1000 // 100)
    whole = sorted(per)[1:-1]
    bad = {s: len(per[s]) for s in whole if sorted(per[s]) != list(range(10))}

    delays = []
    for pc, shown in frames:
        if true_of is None:
            d = (pc - shown) % 1000
        else:
            # The shown time is unnormalised (a correction may take it past
            # midnight either way): compare within a day.
            d = signed_day(round(true_of(pc)) - shown)
        delays.append(d)

    # The hand moving back: a frame that shows an earlier time than the one
    # before it. Under a second it is a fault; a second or more is a step
    # (a correction by hand, a new day is a step forward).
    back_small, back_big, worst_back = 0, 0, 0
    seen, twice = set(), 0
    last_second = prev = None
    for _, shown in frames:
        if prev is not None:
            step = signed_day(shown - prev)
            if -1000 < step < 0:
                back_small += 1
                worst_back = min(worst_back, step)
            elif step <= -1000:
                back_big += 1
                seen.clear()
        s = shown // 1000
        if s != last_second:
            if s in seen:
                twice += 1
            seen.add(s)
            last_second = s
        prev = shown

    within20 = 100.0 * sum(0 <= d < 20 for d in delays) / len(delays)
    median = statistics.median(delays)
    print(f"{len(whole)} whole shown seconds, {len(frames)} frames; "
          f"shown seconds without ten frames, tenths 0 to 9: {len(bad)}"
          + (f" {dict(list(bad.items())[:10])}" if bad else ""))
    against = "the true time" if true_of is not None else "the shown clock"
    print(f"against {against}: {within20:.1f} % of frames within 20 ms after their tenth (goal 95 %); "
          f"delay median {median} ms, min {min(delays)} ms, max {max(delays)} ms")
    print(f"hand moving back: {back_small} frames by under a second (worst {worst_back} ms), "
          f"{back_big} steps of a second or more; seconds shown twice: {twice}; "
          f"frames that held the hand: {held}")
    ok = not bad and within20 >= 95.0 and back_small == 0
    if true_of is not None:
        within30 = 100.0 * sum(0 <= d < 30 for d in delays) / len(delays)
        print(f"shown against true: {within30:.1f} % within 0..30 ms (goal 95 %), "
              f"median {median} ms (goal 0..20 ms)")
        ok = ok and within30 >= 95.0 and 0 <= median <= 20
    print("goals:", "met" if ok else "NOT met")
    return 1 if a.check and not ok else 0


if __name__ == "__main__":
    sys.exit(main())
