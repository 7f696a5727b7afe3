#!/bin/bash
# The correction dialog's time server button against a real NTP server that
# nobody here wrote: Debian's chronyd, run by the test alone (-x: it never
# sets this machine's clock) with a configuration of its own on 127.0.0.1 at
# an unprivileged port, serving its local clock (local stratum 8), no command
# port. The clock runs with its wall clock 1 h 23 min 5.45 s behind
# (libfaketime, an offset: it keeps running); a click on the button sets
# corrections of 1 h 23 min 5 s, and the face keeps the 0.45 s beyond them:
# its frame log's shown time follows the true time within a frame. An
# up-down step then drops the rest and the face goes back to whole seconds.
#
# Needs the machine to itself: the frame pacing checks (95 % of frames within
# 20 ms after their tenth) measure how punctually the timer fires, which any
# other load on the processor spoils.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots time-server-chrony
unmanaged_windows

test_chronyd
conf=$work/chrony
check "with the system clock left alone" grep -q "Disabled control of system clock" "$conf/log"

shift_s=4985  # 1 h 23 min 5 s
shift_exact=4985.45
dir=$work/run
write_clock_settings "$dir" clBlack 200 300
printf '[time]\r\nserver=127.0.0.1:%s\r\n' "$port" >>"$dir/Vesperdial.ini"
start_clock "$dir" env FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 FAKETIME="-$shift_exact" \
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
    VESPER_FRAME_LOG="$(winpath "$dir/frames.txt")" VESPER_FRAME_STARTS="$(winpath "$dir/starts.txt")"
check "the clock shows, 1 h 23 min 5.45 s behind" wait_for 30 clock_visible
sleep 1
dialog_open() { [ -n "$(visible_named 'Vesperdial 設定')" ]; }
check "S opens the correction dialog" eval 'menu_command 254 354 s && wait_for 10 dialog_open'
sleep 0.5
shot 01-before
dialog=$(visible_named 'Vesperdial 設定' | head -1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# The button at client (8, 130), 170 x 25; the caption and frame take (3, 22).
xdotool mousemove $((X + 3 + 90)) $((Y + 22 + 142)) click 1
status_done() { field status | grep -q "^127\.0\.0\.1:$port から "; }
check "a click on the button asks chronyd and says what came" wait_for 10 status_done
all=$(dialog_fields)
echo "$all" | sed 's/^/     /'
sec=$(sed -n 's/^sec=//p' <<<"$all")
min=$(sed -n 's/^min=//p' <<<"$all")
hour=$(sed -n 's/^hour=//p' <<<"$all")
total=$((hour * 3600 + min * 60 + sec))
check "the corrections make up the shift within a second ($hour h $min min $sec s)" \
    test "$total" -ge $((shift_s - 1)) -a "$total" -le $((shift_s + 1))
check "each with the sign of the whole" test "$hour" -ge 0 -a "$min" -ge 0 -a "$sec" -ge 0
check "the status gives the offset to the millisecond, when it came and the error" \
    eval "field status | grep -qE '^127\.0\.0\.1:$port から \+1時間23分5\.4[0-9]{2}秒 \([0-9]{1,2}:[0-9]{2} の応答, 誤差 ±[0-9]+ ms\)\$'"
sleep 0.5
xdotool mousemove 700 900
sleep 0.3
shot 02-corrected
check "the date box turns red" face "$shots/02-corrected.png" 200 300 count-at-least 21 FF0000 65 46 79 56
# The frames of the next seconds, as seconds since midnight of the clock's
# own (shifted) local time.
pc_second() { python3 -c 'import sys, time; l = time.localtime(time.time() - float(sys.argv[1])); print(l.tm_hour * 3600 + l.tm_min * 60 + l.tm_sec)' "$shift_exact"; }
from1=$(($(pc_second) + 1))
sleep 8
to1=$(($(pc_second) - 1))
# One step up by hand: 1 h 23 min 6 s, and no rest.
xdotool mousemove $((X + 3 + 110)) $((Y + 22 + 14)) click 1
check "an up-down step moves the seconds to 6" eval '[ "$(field sec)" = 6 ]'
from2=$(($(pc_second) + 1))
sleep 8
to2=$(($(pc_second) - 1))
xdotool key alt+F4
sleep 0.5
menu_command 254 354 x
check "the clock ends" wait_for 15 app_ended
check "its frames were logged" wait_for 10 test -s "$dir/starts.txt"
tr -d '\r' <"$dir/starts.txt" >"$work/starts.txt"
pace() { python3 "$here/../../scripts/lib/frame-starts.py" "$work/starts.txt" "$@" | sed 's/^/     /'; return "${PIPESTATUS[0]}"; }
check "after the answer the face shows the true time to the tenth, paced on it" \
    pace --from "$from1" --to "$to1" --offset "$shift_exact" --check
check "after a step by hand it shows whole seconds on the PC's tenths" \
    pace --from "$from2" --to "$to2" --check
# 1 h 23 min 6 s shown against 1 h 23 min 5.45 s true: 0.55 s ahead.
check "which puts the face 0.55 s ahead of the true time" \
    eval "pace --from $from2 --to $to2 --offset $shift_exact | grep -qE 'delay median -5[3-5][0-9]'"

finish
