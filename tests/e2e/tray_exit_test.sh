#!/bin/bash
# Ending the program from the tray icon's menu, clicked with the mouse: with
# the clock shown, with the clock hidden, with the correction dialog open and
# with the colour dialog open. Each time the process must end by itself, with
# no further input after the click, leave no window behind and write the
# settings file exactly as often as a plain exit from the face's menu does.
# Screenshots are kept in $VESPER_BUILD_DIR/e2e-tray-exit for a look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots tray-exit
# Hidden windows really unmap with Wine drawing the frames itself.
unmanaged_windows

# The clock's hub lies at (54, 54) of its window, placed at (200, 300).
hub_x=254
hub_y=354
dir=$work/run
mkdir -p "$dir"
write_settings() { write_clock_settings "$dir" clBlack 200 300; }

# Every write that lands on the settings file is counted.
counter=$work/writes
python3 "$here/file_writes.py" "$dir" Vesperdial.ini "$counter" &
helper_pids+=($!)
wait_for 10 test -s "$counter" || { echo "cannot watch the settings folder"; exit 1; }
writes() { cat "$counter"; }

# The program's windows on the screen (visible, with a size), one a line.
program_windows() {
    xwininfo -root -tree | grep '("vesperdial.exe"' |
        grep -o ' [0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]*' | grep -v ' 1x1+' || true
}
no_program_window() { [ -z "$(program_windows)" ]; }

# Right release on the tray icon, then a left click on the menu's last item,
# "Vesperdialの終了": its middle lies 12 pixels above the menu's bottom edge
# (3 pixels of frame, rows about 18 high). Nothing else is sent afterwards.
exit_from_tray() {
    local name=$1 icon x y rect
    icon=$(tray_icon) || return 1
    x=${icon% *}
    y=${icon#* }
    for _ in 1 2 3; do
        xdotool mousemove "$x" "$y" click 3
        wait_for 5 menu_near "$x" "$y" && break
        xdotool key Escape
        sleep 0.5
    done
    rect=$(menu_rect "$x" "$y")
    [ -n "$rect" ] || return 1
    read -r mx my mw mh <<<"$rect"
    shot "$name-tray-menu"
    xdotool mousemove $((mx + mw / 2)) $((my + mh - 12))
    sleep 0.3
    xdotool click 1
    clicked_at=$(date +%s%N)
}

started_writes=0
start() {
    local before
    before=$(writes)
    write_settings
    # The watcher counts this write too: wait until it has, or it would be
    # taken for one of the program's.
    wait_for 5 eval '[ "$(writes)" -gt "$before" ]'
    started_writes=$(writes)
    start_clock "$dir"
    wait_for 20 clock_visible && wait_for 10 has_tray_icon && sleep 1
}
# After the click: the process ends by itself, nothing stays on the screen.
# The bound is generous; without a mended pump the program never ends.
ended_cleanly() {
    local name=$1
    check "$name: the process ends with no further input" wait_for 10 app_ended
    app_ended && echo "     ended $((($(date +%s%N) - clicked_at) / 1000000)) ms after the click (polled every 100 ms)"
    check "$name: no window of the program stays" no_program_window
    app_ended || { shot "$name-still-running"; kill "$app_pid"; wait_for 10 app_ended; }
    check "$name: the settings file holds every key" has_every_key "$dir/Vesperdial.ini"
    wineserver -w
    local n=$(($(writes) - started_writes))
    check "$name: the settings are written once ($n write(s), one save $once)" test "$n" -eq "$once"
}

# What one exit writes: the face's menu, its access key X.
check "the clock starts" start
menu_open "$hub_x" "$hub_y" && xdotool key x
check "X from the face's menu ends the program" wait_for 10 app_ended
wineserver -w
once=$(($(writes) - started_writes))
check "one exit writes the settings file" test "$once" -gt 0
echo "one save: $once write(s) on the file"

# 1. The clock shown.
check "shown: the clock starts" start
shot shown-before
check "shown: the exit item is clicked" exit_from_tray shown
ended_cleanly shown

# 2. The clock hidden first: only the tray icon is left.
check "hidden: the clock starts" start
menu_open "$hub_x" "$hub_y" && xdotool key h
check "hidden: H hides the clock" wait_for 5 clock_hidden
check "hidden: the exit item is clicked" exit_from_tray hidden
ended_cleanly hidden

# 3. The correction dialog open (modal).
check "correction: the clock starts" start
menu_open "$hub_x" "$hub_y" && xdotool key s
check "correction: the dialog opens" wait_for 5 eval '[ -n "$(visible_named "Vesperdial 設定")" ]'
shot correction-open
check "correction: the exit item is clicked" exit_from_tray correction
ended_cleanly correction

# 4. The colour dialog open (the system's, modal).
check "colour: the clock starts" start
before=$(program_windows | wc -l)
menu_open "$hub_x" "$hub_y" && xdotool key c
check "colour: the dialog opens" wait_for 5 eval '[ "$(program_windows | wc -l)" -gt "$before" ]'
sleep 0.5
shot colour-open
check "colour: the exit item is clicked" exit_from_tray colour
ended_cleanly colour
check "colour: the hand colour is kept" grep -q '^Color=clBlack' "$dir/Vesperdial.ini"

finish
