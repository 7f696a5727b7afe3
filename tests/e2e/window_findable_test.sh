#!/bin/bash
# Stored settings that would lose the clock, with the real program on a
# 1024x768 screen: a position leaving only a sliver of the disc on screen
# (left=1018) brings the clock back onto the screen, and a hand colour that
# is the key's white ("Color=clWhite") draws numerals, ticks and hands one
# step darker, so they show and a press on them reaches the clock; the file
# still says clWhite after the next close. Screenshots are kept in
# $VESPER_BUILD_DIR/e2e-window-findable for a look.
export VESPER_SCREEN=1024x768x24
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots window-findable
white=FFFFFF
nearwhite=FEFFFF  # $FFFFFE as a screenshot reads it (RRGGBB)

dir=$work/run
write_clock_settings "$dir" clWhite 1018 300
start_clock "$dir"
check "the clock shows" wait_for 60 clock_visible
# The whole disc inside the screen: window left 1024 - 105, top as stored.
check "a sliver at left=1018 comes back onto the screen" test "$(clock_position)" = "919 300"
read -r left top <<<"$(clock_position)"
# The numeral pressed below is picked from this screenshot.
wait_for 20 second_hand_off_twelve
shot_when 01-white-hands face "$left" "$top" count-at-least 400 $nearwhite 8 8 100 100
s=$shots/01-white-hands.png
check "no white pixel of the face is drawn (keyed out)" face "$s" "$left" "$top" none-of $white -3 -3 122 122
check "numerals, ticks and hands show one step off white" \
    face "$s" "$left" "$top" count-at-least 400 $nearwhite 8 8 100 100
check "tick 0 in place" face "$s" "$left" "$top" colour-at 51 4 $nearwhite

# A right press on a numeral's near-white pixels opens the clock's menu;
# exit from it. At the screen's right edge the menu opens to the left of
# the press, so any menu of the program counts.
press_opens_menu() { press_until_menu "$1" "$2" program_menu_shown; }
n=$(numeral_pixel "$s" "$left" "$top" $nearwhite)
check "a block of the numeral 12 is drawn" test -n "$n"
read -r nx ny <<<"$n"
check "no menu before the press" no_program_menu
check "a press on the numeral opens the clock's menu" press_opens_menu $((left + 3 + nx)) $((top + 3 + ny))
shot 02-menu
wait_for 10 menu_has_keyboard
xdotool key x
check "exit ends the program" wait_for 15 app_ended
check "the file still holds clWhite" grep -q $'^Color=clWhite\r$' "$dir/Vesperdial.ini"
check "and the place the clock was shown at" grep -q $'^left=919\r$' "$dir/Vesperdial.ini"

finish
