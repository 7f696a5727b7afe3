#!/bin/bash
# The face stays true through a server's silence on a PC clock that runs
# 500 ppm fast. The clock runs under libfaketime with a drifting wall clock
# ('-37.3s x1.0005': 37.3 s behind at its start, gaining 0.5 ms every
# second; the monotonic clock left true), 自動で合わせる ticked (sync=1), and
# asks Debian's chronyd, run by the test alone on 127.0.0.1 (-x, its own
# configuration, no command port) through a relay of the test's own that
# counts the queries answered. Once two queries have been answered (at
# start and 64 s later) chronyd is stopped; a minute after that, the frame
# log's shown time against the true time still has its median within
# 0..25 ms after the true tenth: the face followed the learnt rate. With the
# offset of the last answer alone it would be 30 ms and more behind by then,
# and growing.
#
# Needs the machine to itself: the frames' delay after the true tenth is
# what is measured, and a timer made late by other load reads as an error.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots time-server-drift
unmanaged_windows

test_chronyd
python3 "$here/udp_relay.py" "$work/relay.port" "$port" &
helper_pids+=($!)
check "the relay is up" wait_for 10 test -s "$work/relay.port"
relay=$(cat "$work/relay.port")

dir=$work/run
write_clock_settings "$dir" clBlack 200 300
printf '[time]\r\nserver=127.0.0.1:%s\r\nsync=1\r\n' "$relay" >>"$dir/Vesperdial.ini"
rate=1.0005
behind=37.3
# The PC clock's own start: it reads t0 - 37.3 s then and gains from there.
# An error of a second in t0 moves the true time computed below by 0.5 ms.
t0=$(date +%s.%N)
start_clock "$dir" env FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 FAKETIME="-${behind}s x$rate" \
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
    VESPER_FRAME_LOG="$(winpath "$dir/frames.txt")" VESPER_FRAME_STARTS="$(winpath "$dir/starts.txt")"
check "the clock shows" wait_for 30 clock_visible
answered() { [ "$(cat "$work/relay.port.queries" 2>/dev/null || echo 0)" -ge "$1" ]; }
check "it asks by itself once started, and chronyd answers" wait_for 30 answered 1
check "and again 64 s later" wait_for 100 answered 2
kill "$CHRONY_PID"
check "chronyd is stopped" wait_for 10 pid_ended "$CHRONY_PID"
stopped=$(date +%s)
# The PC's local second (since midnight) at a true moment.
pc_second() {
    python3 -c 'import sys, time
t0, behind, rate, t = map(float, sys.argv[1:])
l = time.localtime(t0 - behind + (t - t0) * rate)
print(l.tm_hour * 3600 + l.tm_min * 60 + l.tm_sec)' "$t0" "$behind" "$rate" "$1"
}
from=$(pc_second $((stopped + 60)))
to=$(pc_second $((stopped + 80)))
later() { [ "$(date +%s)" -gt $((stopped + 82)) ]; }
check "the clock runs on through the silence" wait_for 120 later
dialog_open() { [ -n "$(visible_named 'Vesperdial 設定')" ]; }
check "S opens the correction dialog" eval 'menu_command 254 354 s && wait_for 10 dialog_open'
check "whose status tells the last answer and its ± as of now" \
    wait_for 10 eval "field status | grep -qE '^127\.0\.0\.1:$relay から .* \([0-9]{1,2}:[0-9]{2} の応答, 誤差 ±[0-9]+ ms\)\$'"
field status | sed 's/^/     /'
shot 01-after-silence
xdotool key alt+F4
menu_command 254 354 x
check "the clock ends" wait_for 15 app_ended
check "its frames were logged" wait_for 10 test -s "$dir/starts.txt"
cp "$dir/starts.txt" "$shots/starts.txt"; echo "$t0" >"$shots/t0"

# Each frame's delay after the true tenth it shows: the true time at its
# start (from the PC's reading, the drift undone) minus the shown time.
delays() {
    tr -d '\r' <"$dir/starts.txt" | python3 -c '
import statistics, sys, time
t0, behind, rate, lo, hi = map(float, sys.argv[1:])
# The PC clock and the true one share no midnight: work in epoch seconds.
pc_start = t0 - behind
day = time.mktime(time.localtime(pc_start)[:3] + (0, 0, 0, 0, 0, -1))
out = []
for line in sys.stdin:
    f = line.split()
    if len(f) != 2:
        continue
    pc_ms, shown_ms = int(f[0]), int(f[1])
    if not lo * 1000 <= pc_ms < (hi + 1) * 1000:
        continue
    pc = day + pc_ms / 1000
    true = t0 + (pc - pc_start) / rate
    true_ms = (true - day) * 1000
    out.append(true_ms - shown_ms)
if not out:
    sys.exit("no frames in the window")
out.sort()
print("frames %d, delay after the true tenth: median %.1f ms, 5 %% %.1f, 95 %% %.1f" %
      (len(out), statistics.median(out), out[len(out) // 20], out[len(out) * 19 // 20]))
' "$t0" "$behind" "$rate" "$from" "$to"
}
result=$(delays)
echo "     $result"
median=$(sed -n 's/.*median \(-\?[0-9.]*\) ms.*/\1/p' <<<"$result")
check "a minute into the silence the face shows the true time to the tenth (median 0..25 ms after it)" \
    python3 -c "import sys; sys.exit(0 if 0 <= float('$median') <= 25 else 1)"

finish
