#!/bin/bash
# One clock per settings file, with the real program: a second start of the
# same copy ends at once (before it makes any window or tray icon), leaves
# one clock, and does not touch the settings file; with the clock hidden it
# shows it again. A copy in another folder (its own settings file) is a clock
# of its own; a copy in a third folder whose settings file is a hard link to
# the first's is not. And the
# clock is a tool window: Wine tells the X desktop to keep it out of task
# bars and pagers. Screenshots are kept in $VESPER_BUILD_DIR/e2e-one-clock.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots one-clock

file_state() { stat -c '%s %Y' "$1"; md5sum <"$1"; }

a=$work/A
write_clock_settings "$a" clBlack 100 100
c=$work/C
mkdir -p "$c"
ln "$a/Vesperdial.ini" "$c/Vesperdial.ini"
check "the settings file has two names" test "$(stat -c %h "$a/Vesperdial.ini")" -eq 2
start_clock "$a"
first=$app_pid
check "the clock shows" wait_for 60 clock_visible
check "with its tray icon" wait_for 20 has_tray_icon
sleep 1
before=$(file_state "$a/Vesperdial.ini")
check "the clock is a tool window: out of task bars and pagers" \
    eval 'xprop -id "$(clock_window)" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_PAGER'

# A second start of the same copy.
start_clock "$a"
second=$app_pid
check "a second start ends by itself" wait_for 20 pid_ended "$second"
sleep 1
shot 01-second-start
check "one clock" clocks 1
check "the settings file is untouched" test "$(file_state "$a/Vesperdial.ini")" = "$before"
check "the first clock runs on" kill -0 "$first"

# Hidden: a second start shows it again.
check "H in the menu hides the clock" menu_command 154 154 h
check "it hides" wait_for 10 clock_hidden
start_clock "$a"
check "a second start shows the hidden clock" wait_for 20 clock_visible
check "and ends" wait_for 20 pid_ended "$app_pid"
shot 02-shown-again
check "still one clock" clocks 1
check "the settings file is still untouched" test "$(file_state "$a/Vesperdial.ini")" = "$before"

# A copy in another folder.
b=$work/B
write_clock_settings "$b" clBlack 400 100
start_clock "$b"
other=$app_pid
check "a copy in another folder is a clock of its own" wait_for 60 clocks 2
sleep 1
shot 03-two-copies
check "it keeps running" kill -0 "$other"

# A copy whose settings file is another name of the first copy's (a hard
# link, made before the first copy started, as Scoop persists settings):
# one file, one clock, whichever name.
start_clock "$c"
check "a copy on the other name of the first's settings file ends by itself" wait_for 20 pid_ended "$app_pid"
check "still two clocks" clocks 2
check "the first clock runs on" kill -0 "$first"
check "the shared file is untouched" test "$(file_state "$a/Vesperdial.ini")" = "$before"

app_pid=$first
check "X in the first clock's menu ends it" menu_command 154 154 x
check "it ends" wait_for 15 pid_ended "$first"
check "the other copy runs on" kill -0 "$other"
app_pid=$other
check "X in the other clock's menu ends it" menu_command 454 154 x
check "it ends" wait_for 15 app_ended

finish
