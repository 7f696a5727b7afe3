#!/bin/bash
# How the program ends when Windows, not the user, asks it to, sent by a
# helper on the same desktop as Windows would send it (Wine sends none of
# these itself):
#   1. WM_CLOSE to the hidden application window (tools that close a
#      program's windows one by one);
#   2. a log-off that another program cancels: query, then WM_ENDSESSION
#      FALSE; the clock must tick on;
#   3. the Restart Manager: query and WM_ENDSESSION TRUE with
#      ENDSESSION_CLOSEAPP;
#   4. a log-off (ENDSESSION_LOGOFF).
# Each end: the process goes by itself, its tray icon with it, and the
# settings file holds every key (it starts with one key only).
# Screenshots are kept in $VESPER_BUILD_DIR/e2e-session-end for a look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots session-end
unmanaged_windows

dir=$work/run
ini=$dir/Vesperdial.ini

start() {
    mkdir -p "$dir"
    printf '[mainform]\r\ntop=300\r\nleft=200\r\n' >"$ini"
    start_clock "$dir"
    wait_for 20 clock_visible && wait_for 10 has_tray_icon && sleep 1
}
# The face's pixels now, as a checksum: the second hand moves them.
face_sum() {
    import -window root -crop 125x125+200+300 +repage rgb:- 2>/dev/null | md5sum
}
ticking() {
    local a
    a=$(face_sum)
    sleep 1.2
    [ "$a" != "$(face_sum)" ]
}
ended() {  # ended NAME
    check "$1: the process ends by itself" wait_for 15 app_ended
    app_ended || { shot "$1-still-running"; kill "$app_pid"; wait_for 10 app_ended; }
    check "$1: its tray icon is gone" wait_for 5 no_tray_icon
    check "$1: the settings file holds every key" has_every_key "$ini"
    wineserver -w
}

check "the clock starts" start
shot 01-started
check "the helper closes the application window" shell_events close-app
ended "WM_CLOSE"

check "the clock starts again" start
check "it ticks" ticking
check "a log-off is asked and cancelled" shell_events end-session 0x80000000 cancel
check "the clock keeps running" app_running
check "and ticks on after the cancelled log-off" ticking
shot 02-after-cancel
check "its icon stays" has_tray_icon
printf '[mainform]\r\ntop=300\r\nleft=200\r\n' >"$ini"
check "the Restart Manager closes it" shell_events end-session 1
ended "ENDSESSION_CLOSEAPP"

check "the clock starts once more" start
check "a log-off ends the session" shell_events end-session 0x80000000
ended "ENDSESSION_LOGOFF"
finish
