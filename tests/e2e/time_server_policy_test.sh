#!/bin/bash
# On a managed PC the group policy "Configure Windows NTP Client" names the
# time server (HKLM\SOFTWARE\Policies\Microsoft\W32Time\Parameters, NtpServer
# and Type) and the time service's own NtpServer is not what Windows uses,
# often unreachable through the company's firewall. With no server in the
# settings the button asks the policy's server: here Debian's chronyd (-x,
# its own configuration on 127.0.0.1 at an unprivileged port, no command
# port), while the service's value names a loopback port where a listener
# only counts what comes and never answers. Without the policy the service's
# server is asked. Everything on loopback; the prefix is the test's own.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots time-server-policy
unmanaged_windows

test_chronyd
conf=$work/chrony

# The service's server: a port where nothing answers; what comes is counted.
python3 - "$work/dead" <<'EOF' &
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
open(sys.argv[1] + ".count", "w").write("0")
open(sys.argv[1] + ".port", "w").write(str(s.getsockname()[1]))
n = 0
while True:
    s.recv(2048)
    n += 1
    open(sys.argv[1] + ".count", "w").write(str(n))
EOF
helper_pids+=($!)
wait_for 10 test -s "$work/dead.port"
dead=$(cat "$work/dead.port")
dead_count() { cat "$work/dead.count"; }

policy='HKLM\SOFTWARE\Policies\Microsoft\W32Time\Parameters'
service='HKLM\SYSTEM\CurrentControlSet\Services\W32Time\Parameters'
wine reg add "$service" /v NtpServer /d "127.0.0.1:$dead,0x9" /f >/dev/null 2>&1
wine reg add "$service" /v Type /d NTP /f >/dev/null 2>&1
wine reg add "$policy" /v NtpServer /d "127.0.0.1:$port,0x9" /f >/dev/null 2>&1
wine reg add "$policy" /v Type /d NTP /f >/dev/null 2>&1
wineserver -w

dir=$work/run
write_clock_settings "$dir" clBlack 200 300
start_clock "$dir"
check "the clock shows" wait_for 30 clock_visible
sleep 1
dialog_open() { [ -n "$(visible_named 'Vesperdial 設定')" ]; }
check "S opens the correction dialog" eval 'menu_command 254 354 s && wait_for 10 dialog_open'
sleep 0.5
press_button() {
    local dialog
    dialog=$(visible_named 'Vesperdial 設定' | head -1)
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    # The button at client (8, 130), 170 x 25; the caption and frame take (3, 22).
    xdotool mousemove $((X + 3 + 90)) $((Y + 22 + 142)) click 1
}
press_button
answered_by() { field status | grep -qE "^127\.0\.0\.1:$1(: | から )"; }
check "the button asks the policy's server, and the status names it" wait_for 10 answered_by "$port"
field status | sed 's/^/     /'
check "the status gives what chronyd said" \
    eval "field status | grep -qE '^127\.0\.0\.1:$port(: 時刻は合っています \(差 [-+][0-9]+\.[0-9]{3}秒, | から [-+][0-9].* \()[0-9]{1,2}:[0-9]{2} の応答, 誤差 ±[0-9]+ ms\)\$'"
check "the service's server was not asked" test "$(dead_count)" = 0
shot 01-policy

# Without the policy: the service's server, which does not answer.
wine reg delete "$policy" /f >/dev/null 2>&1
press_button
check "without the policy the service's server is asked" wait_for 10 answered_by "$dead"
field status | sed 's/^/     /'
check "it got the query's three requests, each lost" test "$(dead_count)" = 3
check "and the status says no answer came" \
    eval "field status | grep -qx '127\.0\.0\.1:$dead: 応答がありません'"
shot 02-service

xdotool key alt+F4
sleep 0.5
menu_command 254 354 x
check "the clock ends" wait_for 15 app_ended
finish
