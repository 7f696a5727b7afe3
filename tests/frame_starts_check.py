#!/usr/bin/env python3
"""scripts/lib/frame-starts.py against frame logs made up here: a PC clock
under libfaketime's '-37.3s x1.0005' and a face that shows the true time
meets the goals (the true time is worked out from the real clock, the
drift undone); a face that follows the PC's drift, one that draws a tenth
earlier than the frame before, and one cut to a window of true time are
each judged as they are.

  frame_starts_check.py ROOT"""

import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
SCRIPT = os.path.join(ROOT, "scripts", "lib", "frame-starts.py")
DAY_MS = 86_400_000
os.environ["TZ"] = "Asia/Tokyo"
time.tzset()

LAUNCHED = 1_799_118_130.25  # 2027-01-05 12:42:10.25 in Tokyo
FAKETIME = "-37.3s x1.0005"
OFFSET, RATE = -37.3, 1.0005


def local_ms(unix):
    t = time.localtime(unix)
    return round(((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec + (unix % 1)) * 1000)


def frames(face, seconds=300, start=5.0, lag=lambda i: 0):
    """(PC ms, shown ms) per frame, 2 ms (plus `lag`) after each true tenth;
    `face` gives the shown time from the true and the PC's milliseconds."""
    out = []
    t0 = local_ms(LAUNCHED)
    first = (t0 + round(start * 1000)) // 100 * 100 + 100
    for i in range(int(seconds * 10)):
        true_ms = first + 100 * i + 2 + lag(i)
        true_s = (true_ms - t0) / 1000  # true seconds since the launch
        pc_ms = round(t0 + (OFFSET + true_s * RATE) * 1000) % DAY_MS
        out.append((pc_ms, face(i, true_ms, pc_ms)))
    return out


def judge(rows, *extra):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for pc, shown in rows:
            f.write(f"{pc} {shown}\n")
        name = f.name
    try:
        args = ["--between", str(LAUNCHED + 6), str(LAUNCHED + 304), "--faketime", FAKETIME,
                "--launched", str(LAUNCHED), *extra]
        r = subprocess.run([sys.executable, SCRIPT, name, *args], capture_output=True, text=True,
                           env=dict(os.environ))
        return r.returncode, r.stdout + r.stderr
    finally:
        os.unlink(name)


def tenth(ms):
    return ms // 100 * 100


failures = []


def expect(what, ok, out):
    if not ok:
        failures.append(f"{what}:\n{out}")


true_face = frames(lambda i, t, pc: tenth(t))
rc, out = judge(true_face, "--check")
expect("a true face meets the goals", rc == 0 and "goals: met" in out and "delay median 2" in out, out)

# Shown as the PC's clock plus the offset at the launch: 0.5 ms a second
# ahead, a tenth ahead of the true one for more and more of the frames.
drifting = frames(lambda i, t, pc: tenth(pc + 37_300))
rc, out = judge(drifting, "--check")
m = re.search(r"delay median [-\d.]+ ms, min (-?\d+) ms", out)
expect("a face that drifts with the PC is ahead and fails", rc == 1 and m and int(m.group(1)) < -90, out)

# One frame drawn 0.9 s back, as the tenths counted by frames did.
back = list(true_face)
pc, shown = back[1500]
back[1500] = (pc, shown - 1000)
rc, out = judge(back, "--check")
expect("a tenth drawn earlier is reported", rc == 1 and "hand moving back: 1 frames" in out and "worst -900" in out,
       out)

# An answer moves the face back 3 ms: the next frame, still paced on the
# face's clock before it, draws what the one before drew (a held hand),
# which is not a fault; the frames after it start 3 ms later, one in each
# tenth again.
later = frames(lambda i, t, pc: tenth(t - 3), lag=lambda i: 3)
held = true_face[:1500] + [(true_face[1500][0], true_face[1499][1])] + later[1500:]
rc, out = judge(held, "--check")
expect("a held hand is counted apart", rc == 0 and "frames that held the hand: 1" in out, out)

# Only the frames whose true time lies in the window count.
rc, out = judge(true_face)
m = re.search(r"(\d+) whole shown seconds, (\d+) frames", out)
expect("the window is of true time", m and m.group(2) == "2980", out)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("frame-starts checks: ok")
