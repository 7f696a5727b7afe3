#!/bin/bash
# The program by keyboard alone, at 144 DPI (VESPER_E2E_DPI=N for another):
# with the clock focused, Shift+F10 opens its menu over the disc; Esc closes
# it and Shift+F10 opens it again without a click; S opens the correction
# dialog, whose first field takes Up (the date box turns red); Tab reaches
# the seconds' reset button and Enter presses it (the red goes); Alt+F4
# closes the dialog, and Esc closes it too; the menu key and V show the
# version window, where Ctrl+A selects the text and Esc closes it. Then the
# lock: L in the menu, and a drag by the face leaves the clock where it is;
# L again, and the drag moves it. Screenshots of the menu, the dialog
# and the version window are kept in $VESPER_BUILD_DIR/e2e-keyboard for a
# look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

dpi=${VESPER_E2E_DPI:-144}
e2e_shots keyboard
unmanaged_windows
# Read by Wine when a program starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
wineserver -w

# The first visible clock window, whatever its scaled size.
any_clock() {
    local w
    for w in $(visible_named Vesper); do
        xdotool getwindowgeometry "$w" | grep -q 'Geometry: \([0-9]*\)x\1$' && echo "$w" && return 0
    done
    return 1
}
# Menus of the program whose top-left corner lies inside the rectangle
# x0 y0 x1 y1.
menu_inside() {
    xwininfo -root -tree | grep '(has no name): ("vesperdial.exe"' |
        grep -o ' [0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]* ' |
        awk -v x0="$1" -v y0="$2" -v x1="$3" -v y1="$4" -F'[x+]' '
            $1 > 40 && $2 > 40 && $3 >= x0 && $3 <= x1 && $4 >= y0 && $4 <= y1 { found = 1 }
            END { exit !found }'
}
# Pixels of exactly RRGGBB in the rectangle W H X Y of the picture PNG.
count_colour() {
    convert "$1" -crop "$3x$4+$5+$6" +repage -format %c histogram:info:- |
        awk -v want="#$2" 'toupper($3) == toupper(want) { n += $1 } END { print n + 0 }'
}
red_at_least() { test "$(count_colour "$1" FF0000 "${@:3}")" -ge "$2"; }
no_red() { test "$(count_colour "$1" FF0000 "${@:2}")" -eq 0; }
dialog() { visible_named 'Vesperdial 設定' | head -1; }
has_dialog() { [ -n "$(dialog)" ]; }
no_dialog() { [ -z "$(dialog)" ]; }

dir=$work/run
# The opaque face (tome_zen=2): a click anywhere on the disc reaches it.
mkdir -p "$dir"
clock_settings clBlack 300 200 2 >"$dir/Vesperdial.ini"
start_clock "$dir"
check "the clock shows" wait_for 60 any_clock
clock=$(any_clock)
eval "$(xdotool getwindowgeometry --shell "$clock")"
cx=$X cy=$Y cw=$WIDTH
echo "clock at $cx,$cy, $cw pixels at $dpi DPI"
# The band right of the hub that holds the date box (clear of a dialog that
# may cover the window's lower corner).
band="$((cw * 3 / 10)) $((cw / 4)) $((cx + cw / 2)) $((cy + cw * 3 / 8))"
sleep 1
# The disc's centre lies in the middle third of the window.
menu_over_disc() { menu_inside $((cx + cw / 3)) $((cy + cw / 3)) $((cx + 2 * cw / 3)) $((cy + 2 * cw / 3)); }
# Give the clock the keyboard (a click on the face; everything after is
# keys), again if the first click came before the window took input.
focus_and_shift_f10() {
    local i
    for i in 1 2 3; do
        xdotool mousemove $((cx + cw / 2)) $((cy + cw / 3)) click 1
        sleep 0.5
        xdotool mousemove 5 5
        xdotool key shift+F10
        wait_for 3 menu_over_disc && return 0
        xdotool key Escape
    done
    return 1
}
check "Shift+F10 opens the menu over the disc's centre" focus_and_shift_f10
shot 01-menu
no_menu_over_disc() { ! menu_over_disc; }
xdotool key Escape
check "Esc closes the menu" wait_for 5 no_menu_over_disc
check "the clock has the keyboard" wait_for 10 has_keyboard Vesper
xdotool key shift+F10
check "and the keyboard is the clock's again: Shift+F10 opens it once more" wait_for 10 menu_over_disc

xdotool key s
check "S opens the correction dialog" wait_for 5 has_dialog
# Keys typed before the dialog has the keyboard would be lost.
check "the dialog has the keyboard" wait_for 10 has_keyboard 'Vesperdial 設定'
shot 02-dialog
check "no correction: no red on the face" no_red "$shots/02-dialog.png" $band
xdotool key Up Up Up
shot_when 03-seconds-up red_at_least 20 $band
check "Up in the seconds field turns the date box red" red_at_least "$shots/03-seconds-up.png" 20 $band
# Edit2, BitBtn2, BitBtn3, Edit3, BitBtn1.
xdotool key Tab Tab Tab Tab Tab
shot 04-on-reset-button
xdotool key Return
shot_when 05-reset no_red $band
check "Enter on the seconds' reset button takes the red away" no_red "$shots/05-reset.png" $band
check "Enter closed nothing" has_dialog
xdotool key alt+F4
check "Alt+F4 closes the dialog" wait_for 5 no_dialog
# The clock has the keyboard again only once the dialog has gone and the
# clock is active once more: a key before that reaches no window.
check "the clock has the keyboard again" wait_for 10 has_keyboard Vesper
xdotool key Menu
check "the menu key opens the menu" wait_for 10 menu_over_disc
xdotool key s
check "S opens the dialog again" wait_for 5 has_dialog
check "the dialog has the keyboard again" wait_for 10 has_keyboard 'Vesperdial 設定'
xdotool key Escape
check "Esc closes the dialog as its close button does" wait_for 5 no_dialog

check "and then the clock" wait_for 10 has_keyboard Vesper
xdotool key Menu
check "the menu key opens the menu too" wait_for 10 menu_over_disc
xdotool key v
check "V shows the version window" wait_for 5 bash -c "xdotool search --onlyvisible --name '^Pixlune\$' >/dev/null"
wait_for 10 has_keyboard Pixlune
xdotool key ctrl+a
shot 06-version-select-all

version_gone() { ! xdotool search --onlyvisible --name '^Pixlune$' >/dev/null; }
xdotool key Escape
check "Esc closes the version window" wait_for 5 version_gone

# A drag by the face, from a point of the disc 60 pixels right and 30 down.
drag_face() {
    xdotool mousemove $((cx + cw / 2)) $((cy + cw / 3)) mousedown 1
    local step
    for step in 1 2 3; do
        xdotool mousemove_relative -- 20 10
        sleep 0.1
    done
    xdotool mouseup 1
    sleep 1
    xdotool mousemove 5 5
}
clock_corner() { eval "$(xdotool getwindowgeometry --shell "$clock")"; echo "$X,$Y"; }
at_start=$(clock_corner)
# The command runs once the menu has gone, before any later input.
check "L in the menu locks the position" menu_command $((cx + cw / 2)) $((cy + cw / 3)) l
wait_for 5 no_program_menu
drag_face
check "locked, a drag leaves the clock where it is" test "$(clock_corner)" = "$at_start"
check "L in the menu again lets it go" menu_command $((cx + cw / 2)) $((cy + cw / 3)) l
wait_for 5 no_program_menu
drag_face
moved() { test "$(clock_corner)" != "$at_start"; }
check "and the drag moves it" wait_for 5 moved

kill "$app_pid" 2>/dev/null
finish
