#!/bin/bash
# The popup menu and its commands in the real program on a virtual display:
# a right press on the face opens the menu at the press point; items answer
# their access keys; S opens the correction dialog, and raising the seconds
# turns the date box red while it is open; H hides the clock and the tray
# icon's menu shows it again; V shows the version window once, however
# often it is chosen; X ends the program and writes the settings file.
# Screenshots are kept in $VESPER_BUILD_DIR/e2e-dialogs for a look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots dialogs
# The windows here draw their own captions.
unmanaged_windows

# Visible windows with exactly this name and size, one id a line.
windows_named() {
    local name=$1 size=$2 w
    for w in $(visible_named "$name"); do
        xdotool getwindowgeometry "$w" | grep -q "Geometry: $size\$" && echo "$w"
    done
}
has_window() { [ -n "$(windows_named "$1" "$2")" ]; }
no_window() { [ -z "$(windows_named "$1" "$2")" ]; }

# The program carries its version, its pictures and its manifest.
resources=$(x86_64-w64-mingw32-windres -J coff -O rc -i "$VESPER_EXE" 2>/dev/null)
has_resource() { grep -q -- "$1" <<<"$resources"; }
check "file version 1.3" has_resource 'FILEVERSION 1, 3, 0, 0'
check "product name Vesperdial" has_resource '"ProductName", "Vesperdial"'
check "an application manifest" has_resource 'RT_MANIFEST'
check "the menu and button pictures" has_resource '^202 2 '

# The clock at a known place: window (200, 300); the hub (image 51, 51) lies
# at screen (254, 354), the date box (image 65..78, 46..55) from (268, 349).
dir=$work/run
write_clock_settings "$dir" clBlack 200 300
start_clock "$dir"
check "the clock shows" wait_for 20 clock_visible
sleep 1

check "a right press on the face opens the menu at the press point" menu_open 254 354
shot 01-face-menu

# S: the correction dialog, modal; the clock ticks on inside it.
xdotool key s
check "S opens the correction dialog" wait_for 5 has_window 'Vesperdial 設定' 293x284
dialog=$(xdotool search --onlyvisible --name '^Vesperdial 設定$' | head -1)
at_screen_centre() { xdotool getwindowgeometry "$1" | grep -q "Position: $2 "; }
screen=$(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
check "the dialog is centred on the screen" \
    at_screen_centre "$dialog" "$(((${screen% *} - 293) / 2)),$(((${screen#* } - 284) / 2))"
shot 02-dialog
# The date box: image (65, 46) to (79, 56), the clock's corner at (200, 300).
date_box() { face "$shots/$1.png" 200 300 "${@:2}" 65 46 79 56; }
check "no correction: the date box is not red" date_box 02-dialog none-of FF0000
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# UpDown1 at client (102, 8); the dialog's caption and frame take (3, 22).
for _ in 1 2 3; do
    xdotool mousemove $((X + 3 + 110)) $((Y + 22 + 12)) click 1
    sleep 0.2
done
sleep 0.5
shot 03-seconds-raised
check "raising the seconds turns the date box red while the dialog is open" \
    date_box 03-seconds-raised count-at-least 21 FF0000
xdotool key alt+b
sleep 0.5
shot 04-seconds-reset
check "Alt+B resets the seconds and the date box loses its red" \
    date_box 04-seconds-reset none-of FF0000
xdotool key alt+F4
check "the dialog closes" wait_for 5 no_window 'Vesperdial 設定' 293x284

# V twice: one version window.
menu_command 254 354 v
check "V shows the version window" wait_for 5 has_window Pixlune 540x569
menu_command 254 354 v
sleep 1
check "V a second time shows no second version window" test "$(windows_named Pixlune 540x569 | wc -l)" -eq 1
shot 05-version
close_button() {  # clicks the close button at the right of a window's caption
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH - 12)) $((Y + 10)) click 1
}
close_button "$(windows_named Pixlune 540x569)"
check "the version window hides on close" wait_for 5 no_window Pixlune 540x569

# The tray icon: Wine shows it in its own small tray window.
check "the tray icon is there" has_tray_icon
icon=$(tray_icon)
icon_x=${icon% *}
icon_y=${icon#* }

xdotool mousemove "$icon_x" "$icon_y" click 1
check "a left press on the tray icon shows the information window" wait_for 5 has_window Vesper 237x113
shot 06-information
close_button "$(windows_named Vesper 237x113)"
check "the information window hides on close" wait_for 5 no_window Vesper 237x113

# H hides the clock; the tray icon's menu brings it back.
menu_command 254 354 h
check "H hides the clock" wait_for 5 clock_hidden
xdotool mousemove "$icon_x" "$icon_y" click 3
check "a right release on the tray icon opens the menu at the cursor" wait_for 5 menu_near "$icon_x" "$icon_y"
shot 07-tray-menu
xdotool mousemove 700 700 click 1
no_menu_at() { ! menu_near "$1" "$2"; }
check "a click elsewhere closes the tray menu" wait_for 5 no_menu_at "$icon_x" "$icon_y"
# The keyboard stays where that click left it, so choose with the mouse:
# the show/hide item, 表示/非表示, found by its row (menu_item_offset).
xdotool mousemove "$icon_x" "$icon_y" click 3
wait_for 5 menu_near "$icon_x" "$icon_y"
xdotool mousemove $((icon_x + 40)) $((icon_y + $(menu_item_offset showhide))) click 1
check "H in the tray menu shows the clock again" wait_for 5 clock_visible
shot 08-shown-again

# X ends the program, which writes its settings.
rm -f "$dir/Vesperdial.ini"
menu_command 254 354 x
check "X ends the program" wait_for 15 app_ended
check "the settings file is written" grep -q '^left=200' "$dir/Vesperdial.ini"
check "with every key" has_every_key "$dir/Vesperdial.ini"

finish
