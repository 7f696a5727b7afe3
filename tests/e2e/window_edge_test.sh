#!/bin/bash
# The clock dragged partly past the screen's left edge and back, and one
# started partly off screen from its stored place and dragged in: the
# corners of the window outside the disc show the screen beneath at every
# step, never black (under Wine the part of a window on the screen is a
# surface of its own, made afresh when that part changes).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots window-edge
black=000000

# drag_to LEFT TOP: presses the hub (image 51, 51) and moves the clock's
# corner there in steps, the system's move loop following the mouse.
drag_to() {
    local x y hx hy i
    read -r x y <<<"$(clock_position)"
    hx=$((x + 3 + 51)) hy=$((y + 3 + 51))
    xdotool mousemove -- $hx $hy sleep 0.3 mousedown 1 sleep 0.2 mousemove -- $((hx + 5)) $((hy + 5)) sleep 0.2
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove -- $((hx + ($1 - x) * i / 10)) $((hy + ($2 - y) * i / 10)) sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 1
    xdotool mousemove 10 $((screen_h - 10))  # the hint away
    sleep 0.5
}

# corners_clear SHOT WHAT [left|right|both]: no black in the window's corners
# outside the disc (the 13-pixel squares at the window's corners), those on
# screen.
corners_clear() {
    local s=$1 what=$2 sides=${3:-both} x y
    read -r x y <<<"$(clock_position)"
    if [ "$sides" != right ]; then
        check "$what: the top-left corner shows the screen" face "$s" "$x" "$y" none-of $black -3 -3 10 10
        check "$what: the bottom-left corner too" face "$s" "$x" "$y" none-of $black -3 109 10 122
    fi
    check "$what: the top-right corner too" face "$s" "$x" "$y" none-of $black 109 -3 122 10
    check "$what: the bottom-right corner too" face "$s" "$x" "$y" none-of $black 109 109 122 122
    check "$what: the screen's colour there" face "$s" "$x" "$y" colour-at 119 119 "$desk"
}

dir=$work/drag
write_clock_settings "$dir" clBlue 300 300
start_clock "$dir"
check "the clock shows" wait_for 60 clock_visible
sleep 1.5
xdotool mousemove 10 $((screen_h - 10))
sleep 0.5
shot 01-start
corners_clear "$shots/01-start.png" "at start"

drag_to -40 300
read -r x _ <<<"$(clock_position)"
check "dragged partly past the left edge ($(clock_position))" test "$x" -lt 0
shot 02-past-the-edge
corners_clear "$shots/02-past-the-edge.png" "past the edge" right

drag_to 300 300
read -r x _ <<<"$(clock_position)"
check "dragged back ($(clock_position))" test "$x" -gt 200
shot 03-back
corners_clear "$shots/03-back.png" "dragged back"
kill "$app_pid"
check "it ends" wait_for 20 app_ended
wineserver -w

# Stored partly off screen: it starts there, and is dragged in.
dir=$work/stored
write_clock_settings "$dir" clBlue -40 300
start_clock "$dir"
check "the clock stored partly off screen shows" wait_for 60 clock_visible
sleep 1.5
xdotool mousemove 10 $((screen_h - 10))
sleep 0.5
check "where it was stored ($(clock_position))" test "$(clock_position)" = "-40 300"
shot 04-stored-off
corners_clear "$shots/04-stored-off.png" "started past the edge" right
drag_to 300 300
shot 05-stored-dragged-in
corners_clear "$shots/05-stored-dragged-in.png" "then dragged in"

finish
