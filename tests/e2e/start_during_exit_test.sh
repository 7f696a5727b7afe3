#!/bin/bash
# A start of the same copy while the running clock cannot answer (its menu
# is open, so its loop is the menu's) and then closes: the start waits, the
# clock ends, and the start goes on as the clock, at the place the first one
# wrote at its exit. With the menu closed instead, the same wait ends with
# the clock's answer: one clock. Screenshots in $VESPER_BUILD_DIR/e2e-start-during-exit.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots start-during-exit


a=$work/A
write_clock_settings "$a" clBlack 100 100
start_clock "$a"
first=$app_pid
check "the clock shows" wait_for 60 clock_visible
check "with its tray icon" wait_for 20 has_tray_icon
sleep 1

# Dragged by its hub: the place to be written at the exit.
drag_by_hub
moved=$(clock_position)
check "the drag moved the clock" test "$moved" != "100 100"

# 1. The menu open, a second start, the menu closed: the clock answers.
read -r hx hy <<<"$(hub)"
check "the menu opens" menu_open "$hx" "$hy"
start_clock "$a"
second=$app_pid
sleep 2
check "the second start waits for an answer while the menu is open" pid_running "$second"
xdotool key Escape
check "once the menu closes the clock answers and the start ends" wait_for 20 pid_ended "$second"
check "one clock" clocks 1
check "the clock runs on" pid_running "$first"

# 2. The menu open, a second start, then the exit from that menu.
read -r hx hy <<<"$(hub)"
check "the menu opens again" menu_open "$hx" "$hy"
start_clock "$a"
second=$app_pid
sleep 2
check "the second start waits" pid_running "$second"
shot 01-menu-and-a-waiting-start
xdotool key x
check "the first clock ends" wait_for 30 pid_ended "$first"
check "the waiting start goes on as the clock" wait_for 60 clock_visible
sleep 1
shot 02-the-new-clock
check "its process runs" pid_running "$second"
check "one clock" clocks 1
check "at the place the first clock wrote at its exit" test "$(clock_position)" = "$moved"
check "the settings file holds that place" \
    grep -q "^top=${moved#* }"$'\r'"\$" "$a/Vesperdial.ini"

app_pid=$second
read -r hx hy <<<"$(hub)"
check "X in the new clock's menu ends it" menu_command "$hx" "$hy" x
check "it ends" wait_for 30 app_ended

finish
