#!/bin/bash
# The correction dialog's time server button against the tests' own servers
# on loopback (tests/e2e/sntp_server.py; never any other address: every run
# names its servers in [time]):
#   1. hostile answers, one kind a press: another origin, mode 3, leap 3,
#      stratum 16, a zero transmit time, 47 bytes, 1,000 bytes, an answer
#      from another port, no answer, RSTR; each leaves the corrections at 0
#      and says what happened; what looks lost (nothing that answers the
#      request) is asked again up to the three requests one address gets in
#      a query (each 2 s after the last), a server that answered wrongly or
#      not synchronised is not; after RSTR that server is never asked again;
#   2. RATE from the first server and no answer from the second ([::1]) to
#      any of its three requests: RATE is said; the next press
#      leaves the first alone (back-off) and the second, good now, sets the
#      corrections;
#   3. at every start (sync=1): DENY from the first server, the good second
#      one wins silently after the first frame, from its three requests;
#      DENY is never asked again;
#   4. 2036: the clock's time after 2036-02-07 06:28:16 UTC, the server ten
#      seconds ahead in NTP era 1: +10 s;
#   5. ending the program while a query waits on servers that never answer:
#      gone within two seconds, settings written (with the ticked box).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots time-server
unmanaged_windows

corrections_are() {  # corrections_are SEC MIN HOUR
    local all
    all=$(dialog_fields)
    [ "$(sed -n 's/^sec=//p' <<<"$all") $(sed -n 's/^min=//p' <<<"$all") $(sed -n 's/^hour=//p' <<<"$all")" = "$1 $2 $3" ]
}
status_is() { [ "$(field status)" = "$1" ]; }
status_matches() { field status | grep -qE "$1"; }

# server NAME BEHAVIOURS [OFFSET] [--v6]: a server of the tests in the
# background; its port in $work/NAME.port, its request count in .count.
server() {
    local name=$1
    shift
    python3 "$here/sntp_server.py" "$work/$name.port" "$@" &
    helper_pids+=($!)
    wait_for 10 test -s "$work/$name.port"
}
port() { cat "$work/$1.port"; }
asked() { cat "$work/$1.port.count" 2>/dev/null || echo 0; }
asked_is() { [ "$(asked "$1")" = "$2" ]; }

# run_clock DIR SERVERS [SYNC] [command prefix...]: the clock at (200, 300)
# asking SERVERS, started from DIR.
run_clock() {
    local dir=$1 servers=$2 sync=$3
    shift 3
    write_clock_settings "$dir" clBlack 200 300
    printf '[time]\r\nserver=%s\r\n' "$servers" >>"$dir/Vesperdial.ini"
    [ -n "$sync" ] && printf 'sync=%s\r\n' "$sync" >>"$dir/Vesperdial.ini"
    start_clock "$dir" "$@"
    wait_for 30 clock_visible || return 1
    sleep 1
}
dialog_open() { [ -n "$(visible_named 'Vesperdial 設定')" ]; }
open_dialog() { menu_command 254 354 s && wait_for 10 dialog_open && sleep 0.5; }
end_clock() {
    xdotool key alt+F4
    sleep 0.5
    menu_command 254 354 x
    wait_for 15 app_ended
}

querying=時刻サーバーに問い合わせ中…

# --- 1. hostile answers, one a press --------------------------------------
# Their times are 0.3 s ahead: an answer taken wrongly would set no field,
# only the face's sub-second rest, which the frame log shows.
server hostile wrong-origin*3,mode3,leap3,stratum16,zero-transmit,short47*3,long1000*3,other-port*3,silent*3,rstr 0.3
h="127.0.0.1:$(port hostile)"
mkdir -p "$work/one"
check "1: the clock starts asking $h" run_clock "$work/one" "$h" "" \
    env VESPER_FRAME_LOG="$(winpath "$work/one/frames.txt")" VESPER_FRAME_STARTS="$(winpath "$work/one/starts.txt")"
check "1: nothing is asked before a press" asked_is hostile 0
check "1: S opens the correction dialog" open_dialog
shot 01-dialog
# What|how many requests the press sends|the status.
expect=(
    "wrong-origin|3|$h: 不正な応答でした"
    "mode3|1|$h: 不正な応答でした"
    "leap3|1|$h: 時刻が同期していません"
    "stratum16|1|$h: 時刻が同期していません"
    "zero-transmit|1|$h: 不正な応答でした"
    "short47|3|$h: 不正な応答でした"
    "long1000|3|$h: 不正な応答でした"
    "other-port|3|$h: 応答がありません"
    "silent|3|$h: 応答がありません"
    "rstr|1|$h: 問い合わせを拒否されました (RSTR)"
)
n=0
for e in "${expect[@]}"; do
    what=${e%%|*}
    rest=${e#*|}
    sent=${rest%%|*}
    text=${rest#*|}
    n=$((n + sent))
    xdotool key alt+n
    check "1: $what: the press sends $sent request(s)" wait_for 10 asked_is hostile $n
    check "1: $what: the status says \"$text\"" wait_for 10 status_is "$text"
    check "1: $what: and no more" asked_is hostile $n
    check "1: $what: the corrections stay 0" corrections_are 0 0 0
done
shot 02-after-rstr
xdotool key alt+n
check "1: after RSTR the server is not asked again" \
    wait_for 10 status_is "$h: 拒否されたので問い合わせません"
sleep 2
check "1: and no request went out" asked_is hostile $n
check "1: the clock ends" end_clock
# Each frame's shown time against the PC's time it read: no rest moved the
# face off the PC's tenths (0.3 s would put the median near 700 ms).
on_pc_tenths() {
    tr -d '\r' <"$work/one/starts.txt" | awk '$1 >= 0 { d = ($1 - $2) % 1000; if (d < 0) d += 1000; print d }' |
        sort -n | awk '{ v[NR] = $1 } END { m = v[int((NR + 1) / 2)]; print "     median", m, "ms over", NR, "frames"; exit !(NR > 50 && m < 150) }'
}
check "1: the face stayed on the PC's tenths throughout" on_pc_tenths

# --- 2. RATE, then the good second server -----------------------------------
server rate rate,good 4985.4
server six silent*3,good 4985.4 --v6
r="127.0.0.1:$(port rate)"
g="[::1]:$(port six)"
check "2: the clock starts asking $r $g" run_clock "$work/two" "$r $g" ""
check "2: S opens the correction dialog" open_dialog
xdotool key alt+n
check "2: RATE from the first, nothing from the second" \
    wait_for 10 status_is "$r: 問い合わせが多すぎると断られました (RATE)"
check "2: the corrections stay 0" corrections_are 0 0 0
check "2: the first was asked once, the second three times" eval 'asked_is rate 1 && asked_is six 3'
xdotool key alt+n
check "2: the good IPv6 server sets the corrections" wait_for 10 corrections_are 5 23 1
check "2: the status names it, the offset and the round trip" \
    status_matches "^\[::1\]:$(port six) から \+1時間23分5\.[0-9]{3}秒 \([0-9]{1,2}:[0-9]{2} の応答, 誤差 ±[0-9]+ ms\)$"
check "2: the server that said RATE was left alone" asked_is rate 1
sleep 0.5
shot 03-corrected
# The date box turns red: image (65, 46) to (79, 56), the clock's corner at (200, 300).
check "2: the date box shows the corrections" face "$shots/03-corrected.png" 200 300 count-at-least 21 FF0000 65 46 79 56
check "2: the clock ends" end_clock

# --- 3. at every start: DENY, then the good one ------------------------------
server deny deny
server good good -300.2
d="127.0.0.1:$(port deny)"
o="127.0.0.1:$(port good)"
check "3: the clock starts with sync=1 asking $d $o" run_clock "$work/three" "$d $o" 1
check "3: after the first frame it asks once, silently, and the good server wins" \
    wait_for 15 corrections_are 0 -5 0
check "3: the first was asked once, the second three times" eval 'asked_is deny 1 && asked_is good 3'
check "3: S opens the dialog, its box ticked" open_dialog
shot 04-at-start
xdotool key alt+n
check "3: a press asks the good server again, three times" wait_for 10 asked_is good 6
check "3: and never the one that said DENY" asked_is deny 1
check "3: the corrections stay" wait_for 10 status_matches "^$o から -5分0\.[0-9]{3}秒 "
check "3: the clock ends" end_clock
check "3: sync=1 stays in the file" grep -q $'^sync=1\r$' "$work/three/Vesperdial.ini"

# --- 4. 2036 -------------------------------------------------------------------
# The clock's wall clock shifted to 2036-02-07 07:00 UTC (an offset: it runs);
# the server ten seconds ahead of it, its timestamps in era 1.
shift_s=$(($(date -u -d '2036-02-07 07:00:00' +%s) - $(date -u +%s)))
server era "good" "$((shift_s + 10))"
e="127.0.0.1:$(port era)"
check "4: the clock starts in 2036 asking $e" run_clock "$work/four" "$e" "" \
    env FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 FAKETIME="+${shift_s}" \
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
check "4: S opens the correction dialog" open_dialog
xdotool key alt+n
check "4: the correction is +10 s" wait_for 10 corrections_are 10 0 0
check "4: the status says +10秒" status_matches "^$e から \+10\.[0-9]{3}秒 "
check "4: the clock ends" end_clock

# --- 5. ending the program during a query ------------------------------------
server mute1 silent
server mute2 silent
server mute3 silent
m="127.0.0.1:$(port mute1) 127.0.0.1:$(port mute2) 127.0.0.1:$(port mute3)"
check "5: the clock starts asking three silent servers" run_clock "$work/five" "$m" ""
rm -f "$work/five/Vesperdial.ini"
check "5: S opens the correction dialog" open_dialog
xdotool key alt+a
sleep 0.3
xdotool key alt+n
check "5: the query is out" wait_for 5 status_is "$querying"
xdotool key alt+F4
menu_command 254 354 x
start=$(date +%s%N)
wait_for 10 app_ended
took=$((($(date +%s%N) - start) / 1000000))
echo "     the program took $took ms to end"
check "5: the program is gone within two seconds of X" test "$took" -lt 2000
check "5: its settings were written" has_every_key "$work/five/Vesperdial.ini"
check "5: with the ticked box" grep -q $'^sync=1\r$' "$work/five/Vesperdial.ini"

finish
