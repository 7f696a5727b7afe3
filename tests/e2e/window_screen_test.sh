#!/bin/bash
# The clock on a virtual screen, over a window of a known colour: the face
# ticks with its white keyed out (the window beneath shows through); a click
# on a white pixel of the disc reaches the window beneath, one on a numeral
# does not; the hands stand where a frozen wall clock puts them; a drag
# moves the clock and the next close writes the new top and left; in the
# opaque mode the disc is white and the corners outside it show what is
# beneath. Screenshots are kept in $VESPER_BUILD_DIR/e2e-window for a look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots window
black=000000  # the window beneath
blue=0000FF   # the hands: "Color=clBlue" is $00FF0000, blue
white=FFFFFF

# The window beneath first (without a window manager, topmost is not
# enforced against windows mapped later): xev in reverse video is black and
# logs the clicks it gets. It lies under the lower part of the disc (image
# rows from 57 down); the upper part is over the screen's background.
xev -rv -bw 0 -geometry 400x70+100+360 -name beneath >"$work/xev.log" 2>&1 &
helper_pids+=($!)
beneath_shown() { [ -n "$(visible_named beneath)" ]; }
wait_for 10 beneath_shown

dir=$work/run
left=200
top=300
write_clock_settings "$dir" clBlue $left $top
# A frozen wall clock (the timer still runs): 03:00:40 on the 17th.
start_clock "$dir" env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2024-05-17 03:00:40'
check "the clock shows" wait_for 60 clock_visible
check "at the stored place" test "$(clock_position)" = "$left $top"
sleep 2
shot 01-transparent

s=$shots/01-transparent.png
check "no white pixel of the face is drawn (keyed out)" face "$s" $left $top none-of $white -3 -3 122 122
check "the background shows inside the disc" face "$s" $left $top count-at-least 1500 $desk 8 8 100 55
check "the window beneath shows inside the disc" face "$s" $left $top count-at-least 1000 $black 8 62 100 100
check "numerals, ticks and hands are drawn in the hand colour" \
    face "$s" $left $top count-at-least 400 $blue 8 8 100 100
check "tick 0 is the 2x2 block at (51,4)" face "$s" $left $top colour-at 51 4 $blue
check "tick 1 is at (56,4)" face "$s" $left $top colour-at 56 4 $blue
check "the hour hand points at three" face "$s" $left $top colour-near 61 51 1 $blue
check "the minute hand points at twelve" face "$s" $left $top colour-near 52 30 2 $blue
check "the second hand points at forty seconds" face "$s" $left $top colour-near 29 63 2 $blue
check "nothing points at nine" face "$s" $left $top colour-at 38 51 $desk
check "the lower-right bevel is the near-white that stays visible" \
    face "$s" $left $top count-at-least 10 FEFFFF 64 45 82 60
# On Wine the clock paints its keyed white outside the disc too (see the
# window's code); on Windows the region alone does it.
check "the corners outside the disc show the background" face "$s" $left $top colour-at -1 -1 $desk
check "the top-right corner too" face "$s" $left $top colour-at 119 -1 $desk

# Click-through: a keyed pixel passes the click to the window beneath; a
# numeral keeps it.
hole=$(face "$s" $left $top disc-pixel $black 5 20 62 80 95 | tail -1)
numeral=$(numeral_pixel "$s" $left $top $blue)
check "found a keyed pixel and a numeral pixel" test -n "$hole" -a -n "$numeral"
read -r hx hy <<<"$hole"
read -r nx ny <<<"$numeral"
presses() { grep -c ButtonPress "$work/xev.log"; }
before=$(presses)
xdotool mousemove $((left + 3 + hx)) $((top + 3 + hy)) click 1
sleep 1
check "a click on a white pixel of the disc reaches the window beneath" test "$(presses)" -gt "$before"
before=$(presses)
xdotool mousemove $((left + 3 + nx)) $((top + 3 + ny)) click 1
sleep 1
check "a click on a numeral does not" test "$(presses)" -eq "$before"

# Drag by a numeral: the clock follows the mouse and stays where released.
xdotool mousemove $((left + 3 + nx)) $((top + 3 + ny)) mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove_relative -- 10 -5
    sleep 0.1
done
xdotool mouseup 1
sleep 1
# The first movement starts the system's move loop, which follows the mouse
# from there: the clock moves by the rest of the way.
echo "moved from $left $top to $(clock_position)"
check "a drag moves the clock with the mouse" test "$(clock_position)" = "$((left + 50)) $((top - 25))"
read -r left top <<<"$(clock_position)"
shot 02-dragged
check "the face ticks on at the new place" face "$shots/02-dragged.png" $left $top colour-at 51 4 $blue

# Opaque: the whole disc is drawn (white included); the corners of the
# window, outside the disc, show the window beneath.
numeral=$(numeral_pixel "$shots/02-dragged.png" $left $top $blue)
read -r nx ny <<<"$numeral"
check "the transparent/opaque command is reached from the menu" \
    menu_command $((left + 3 + nx)) $((top + 3 + ny)) Escape
# The first item has no access key: choose it with the arrow keys.
xdotool mousemove $((left + 3 + nx)) $((top + 3 + ny)) mousedown 3
wait_for 3 menu_near $((left + 3 + nx)) $((top + 3 + ny))
xdotool mouseup 3 key Down Return
# The opaque face and its shape come a repaint or two later (later still on
# a busy machine): the picture is taken once they are there, 5 s at most.
s=$shots/03-opaque.png
opaque_shown() {
    shot 03-opaque
    face "$s" $left $top count-at-least 4000 $white 8 8 100 100 >/dev/null &&
        face "$s" $left $top colour-at -1 -1 $desk >/dev/null && face "$s" $left $top colour-at 119 -1 $desk >/dev/null
}
sleep 1
wait_for 5 opaque_shown
check "opaque: the face background is white" face "$s" $left $top count-at-least 4000 $white 8 8 100 100
check "opaque: the corners outside the disc show what is beneath" \
    face "$s" $left $top colour-at -1 -1 $desk
check "opaque: the top-right corner too" face "$s" $left $top colour-at 119 -1 $desk

# The next close writes the new position.
check "X ends the program" menu_command $((left + 3 + nx)) $((top + 3 + ny)) x
check "the program ends" wait_for 15 app_ended
check "the close writes the new top and left" \
    test "$(tr -d '\r' <"$dir/Vesperdial.ini" | grep -E '^(top|left)=' | tr '\n' ' ')" = "top=$top left=$left "
check "and the opaque mode" grep -q '^tome_zen=2' "$dir/Vesperdial.ini"

finish
