#!/bin/bash
# Start-up and shutdown around the settings file, with the real program:
# the first close in an empty folder writes exactly the default file; a
# "Color" that is no colour shows the error box and then a normal clock,
# and the next close writes a valid colour; with a settings file that cannot
# be written (a directory of that name: tests run as root), closing shows
# the error and still ends the program. A layer mode outside 1..3 shows the
# transparent clock and stays in the file; a file with lone CR line ends
# reads as the profile functions read it and keeps its bytes. Screenshots are kept in
# $VESPER_BUILD_DIR/e2e-window-settings for a look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots window-settings
black=000000
white=FFFFFF

# The error box: a visible window captioned with the title (the program's
# own window of that name is never shown).
error_box() { visible_named Vesperdial | head -1; }
box_shown() { [ -n "$(error_box)" ]; }
box_gone() { ! box_shown; }
# Presses the box's default button, once the box has the keyboard.
dismiss_box() {
    local box
    box=$(error_box)
    [ -n "$box" ] || return 1
    xdotool windowfocus "$box" 2>/dev/null
    wait_for 10 has_keyboard Vesperdial || return 1
    xdotool key Return
    wait_for 5 box_gone
}
# close_clock NAME COLOUR: closes the clock through its menu: right press on
# a numeral drawn in COLOUR (once the face shows it), then X. Wine's tray
# window covers the top-left corner, a clock at 0,0 included, once the icon
# is there (seconds after the clock on a busy machine): the numeral's pixel
# is picked from a screenshot with the tray shown, so it is one in sight,
# and with the second hand elsewhere.
close_clock() {
    local left top n
    read -r left top <<<"$(clock_position)"
    wait_for 30 has_tray_icon || return 1
    wait_for 20 second_hand_off_twelve || return 1
    shot_when "$1" has_numeral "$left" "$top" "$2" || return 1
    n=$(numeral_pixel "$shots/$1.png" "$left" "$top" "$2")
    [ -n "$n" ] || return 1
    read -r nx ny <<<"$n"
    menu_command $((left + 3 + nx)) $((top + 3 + ny)) x
}

# 1. An empty folder: defaults, and the first close writes the example file.
dir=$work/empty
mkdir -p "$dir"
start_clock "$dir"
check "the clock shows" wait_for 60 clock_visible
check "at the default place" test "$(clock_position)" = "0 0"
check "closing through the menu" close_clock 01-defaults $black
check "ends the program" wait_for 15 app_ended
clock_settings clBlack 0 0 >"$work/expected.ini"
check "the first close writes exactly the default file" cmp "$dir/Vesperdial.ini" "$work/expected.ini"

# 2. A "Color" that is no colour.
dir=$work/badcolour
write_clock_settings "$dir" Black 400 300
start_clock "$dir"
check "the error box shows" wait_for 60 box_shown
shot 02-colour-error
check "dismissing it" dismiss_box
check "then the clock shows" wait_for 10 clock_visible
check "at its stored place" test "$(clock_position)" = "400 300"
shot_when 03-after-colour-error face 400 300 count-at-least 400 $black 8 8 100 100
check "a normal clock: the white is keyed out" face "$shots/03-after-colour-error.png" 400 300 none-of $white -3 -3 122 122
check "the background shows through the disc" \
    face "$shots/03-after-colour-error.png" 400 300 count-at-least 3000 $desk 8 8 100 100
check "black numerals, ticks and hands" \
    face "$shots/03-after-colour-error.png" 400 300 count-at-least 400 $black 8 8 100 100
check "tick 0 in place" face "$shots/03-after-colour-error.png" 400 300 colour-at 51 4 $black
check "closing through the menu" close_clock 04-closing $black
check "ends the program" wait_for 15 app_ended
check "the next close writes a valid colour" grep -q '^Color=clBlack' "$dir/Vesperdial.ini"

# 3. A layer mode outside 1..3 (only a file edited by hand has one): the
# transparent clock, and the close writes the mode back as it was.
dir=$work/badmode
mkdir -p "$dir"
clock_settings clBlack 400 300 99 >"$dir/Vesperdial.ini"
# The pointer off the face, where the last close left it: no hint over it.
xdotool mousemove $((screen_w - 5)) $((screen_h - 5))
start_clock "$dir"
check "a clock with mode 99 shows" wait_for 60 clock_visible
check "at its stored place" test "$(clock_position)" = "400 300"
shot_when 05-mode-99 face 400 300 count-at-least 400 $black 8 8 100 100
check "drawn: black numerals, ticks and hands" \
    face "$shots/05-mode-99.png" 400 300 count-at-least 400 $black 8 8 100 100
check "keyed out: the white is not drawn" face "$shots/05-mode-99.png" 400 300 none-of $white -3 -3 122 122
check "the background shows through the disc" \
    face "$shots/05-mode-99.png" 400 300 count-at-least 3000 $desk 8 8 100 100
check "closing through the menu" close_clock 06-mode-99-closing $black
check "ends the program" wait_for 15 app_ended
check "the mode stays in the file" grep -q $'^tome_zen=99\r$' "$dir/Vesperdial.ini"

# 4. A settings file whose lines end in a lone CR, as the profile functions
# also read them, and a CR inside a CR LF line: the clock at its stored place
# in its colour, and the close keeps every byte.
dir=$work/crfile
mkdir -p "$dir"
printf '[form]\rtome=255\rtome_zen=1\rColor=clRed\rjunk=1\r\n[mainform]\rtop=300\rleft=400\r' \
    >"$dir/Vesperdial.ini"
xdotool mousemove $((screen_w - 5)) $((screen_h - 5))
start_clock "$dir"
check "a clock from a CR-only file shows" wait_for 60 clock_visible
check "at its stored place" test "$(clock_position)" = "400 300"
shot_when 07-cr-file face 400 300 count-at-least 400 FF0000 8 8 100 100
check "in the stored colour: red numerals, ticks and hands" \
    face "$shots/07-cr-file.png" 400 300 count-at-least 400 FF0000 8 8 100 100
check "transparent, as stored" face "$shots/07-cr-file.png" 400 300 none-of $white -3 -3 122 122
check "closing through the menu" close_clock 08-cr-file-closing FF0000
check "ends the program" wait_for 15 app_ended
check "the close keeps every byte" cmp "$dir/Vesperdial.ini" \
    <(printf '[form]\rtome=255\rtome_zen=1\rColor=clRed\rjunk=1\r\n[mainform]\rtop=300\rleft=400\r')

# 5. A settings file that cannot be written.
dir=$work/unwritable
mkdir -p "$dir/Vesperdial.ini"
start_clock "$dir"
check "the clock shows" wait_for 60 clock_visible
check "closing through the menu" close_clock 09-unwritable $black
check "the error box shows" wait_for 10 box_shown
shot 10-write-error
check "dismissing it" dismiss_box
check "the program still ends" wait_for 15 app_ended

finish
