#!/bin/bash
# Starting with Windows from the settings dialog of the real program: ticking
# the box (mouse or Alt+W) writes this copy's Run value, the quoted exe path;
# unticking removes it; another program's value and another copy's survive
# both. The box shows what is in the registry at each showing, Task
# Manager's "off" included. Screenshots are kept in
# $VESPER_BUILD_DIR/e2e-start-with-windows for a look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots start-with-windows
unmanaged_windows

run='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
# The Run key's values as "name|data" lines.
run_values() {
    wine reg query "$run" 2>/dev/null | tr -d '\r' |
        awk '/REG_(EXPAND_)?SZ/ { n = $1; sub(/^ +/, ""); split($0, a, /    REG_(EXPAND_)?SZ    /); print a[1] "|" a[2] }'
}
has_run_value() { run_values | grep -q -x -F "$1"; }
no_run_value_for() { ! run_values | grep -q -F "$1"; }

wine reg add "$run" /v 'Other program' /d '"C:\windows\notepad.exe" /x' /f >/dev/null 2>&1
wine reg add "$run" /v 'Vesperdial-0000ABCD' /d '"C:\windows\notepad.exe"' /f >/dev/null 2>&1
wineserver -w

dir=$work/Clock
write_clock_settings "$dir" clBlack 100 100
start_clock "$dir"
check "the clock shows" wait_for 60 clock_visible
sleep 1
exe_win=$(winepath -w "$dir/Vesperdial.exe" 2>/dev/null)
ours="\"$exe_win\""

dialog_window() { xdotool search --onlyvisible --name '^Vesperdial 設定$' 2>/dev/null | head -1; }
dialog_shown() { [ -n "$(dialog_window)" ]; }
dialog_gone() { ! dialog_shown; }
open_dialog() {
    menu_command 154 154 s && wait_for 5 dialog_shown
}
# The box's own pixels: its square left of the caption at client (8, 215).
box_point() {
    eval "$(xdotool getwindowgeometry --shell "$(dialog_window)")"
    echo "$((X + 3 + 8 + 6)) $((Y + 22 + 215 + 8))"
}

check "S opens the settings dialog" open_dialog
shot 01-dialog
check "nothing of this copy is registered yet" no_run_value_for "$exe_win"
read -r bx by <<<"$(box_point)"
xdotool mousemove "$bx" "$by" click 1
sleep 1
shot 02-ticked
check "a click on the box writes this copy's value" eval 'run_values | grep -q -F "|$ours"'
name=$(run_values | grep -F "|$ours" | cut -d'|' -f1)
check "named Vesperdial- and a hash of the folder" eval '[[ $name =~ ^Vesperdial-[0-9A-F]{8}$ ]]'
check "another program's value is still there" has_run_value 'Other program|"C:\windows\notepad.exe" /x'
check "another copy's value is still there" has_run_value 'Vesperdial-0000ABCD|"C:\windows\notepad.exe"'
xdotool mousemove "$bx" "$by" click 1
sleep 1
shot 03-unticked
check "a second click removes it" no_run_value_for "$exe_win"
check "and leaves another program's value" has_run_value 'Other program|"C:\windows\notepad.exe" /x'
check "and another copy's" has_run_value 'Vesperdial-0000ABCD|"C:\windows\notepad.exe"'

# The keyboard alone: Alt+W ticks, Space on the focused box unticks.
xdotool key alt+w
sleep 1
check "Alt+W ticks the box" eval 'run_values | grep -q -F "$name|$ours"'
xdotool key space
sleep 1
check "Space unticks it" no_run_value_for "$exe_win"
xdotool key alt+w
sleep 1
xdotool key alt+F4
check "the dialog closes" wait_for 5 dialog_gone
check "the value stays after the dialog closes" eval 'run_values | grep -q -F "$name|$ours"'

# Turned off in Task Manager: the box shows it clear; ticking turns it on.
wine reg add "$approved" /v "$name" /t REG_BINARY /d 030000000000000000000000 /f >/dev/null 2>&1
check "the settings dialog again" open_dialog
shot 04-turned-off
box_ticked() {  # the box's square holds dark pixels of its tick
    shot box
    read -r bx by <<<"$(box_point)"
    convert "$shots/box.png" -crop 7x7+$((bx - 3))+$((by - 3)) -depth 8 txt:- | grep -q -E '#[0-3][0-9A-F][0-3][0-9A-F][0-3][0-9A-F]'
}
check "a value turned off in Task Manager leaves the box clear" eval '! box_ticked'
xdotool key alt+w
sleep 1
check "ticking turns it on in Task Manager" eval \
    'wine reg query "$approved" /v "$name" 2>/dev/null | tr -d "\r" | grep -q "REG_BINARY    02"'
check "the box shows the tick" box_ticked
xdotool key alt+F4
check "the dialog closes" wait_for 5 dialog_gone

check "X in its menu ends the program" menu_command 154 154 x
check "it ends" wait_for 15 app_ended
check "the value outlives the program" eval 'run_values | grep -q -F "$name|$ours"'

finish
