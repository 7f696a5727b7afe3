#!/bin/bash
# Windows that fit, with the real program on a screen the size of a
# 1366 x 768 laptop's work area (708 pixels high: Wine has no taskbar), at
# 96, 144 and 192 DPI: the settings dialog opened over a clock in the middle
# of the screen shows beside the disc, not over it; the version window (534
# x 544 client pixels at 96 DPI, taller than the screen at 144 and 192) is
# wholly on screen, caption and close button included, its memo scrolling.
# The clock itself keeps its own rule and may stand partly off screen.
# Screenshots are kept in $VESPER_BUILD_DIR/e2e-form-placement: look at them.
export VESPER_SCREEN=1366x708x24
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots form-placement
unmanaged_windows
check "the screen is the laptop's work area (${screen_w}x$screen_h)" test "${screen_w}x$screen_h" = 1366x708

# geometry NAME: "x y w h" of the visible window of that name (frame included).
geometry() {
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$w" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "$X $Y $WIDTH $HEIGHT"
}
shown() { geometry "$1" >/dev/null; }
gone() { ! shown "$1"; }
on_screen() {  # on_screen X Y W H
    [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$screen_w" ] && [ $(($2 + $4)) -le "$screen_h" ]
}
apart() {  # apart X Y W H  L T R B: the rectangles do not meet
    [ $(($1 + $3)) -le "$5" ] || [ "$1" -ge "$7" ] || [ $(($2 + $4)) -le "$6" ] || [ "$2" -ge "$8" ]
}

# The clock itself keeps its own rule: a position that shows enough of the
# disc stays, partly off screen too. At 96 DPI: the prefix is kept between
# runs, and the last run left it at 192.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f </dev/null >/dev/null 2>&1
wineserver -w
dir=$work/corner
write_clock_settings "$dir" clBlack -40 -30
start_clock "$dir"
check "a clock partly off the top-left corner shows" wait_for 60 clock_visible
sleep 1
check "where it was stored ($(clock_position))" test "$(clock_position)" = "-40 -30"
# Wine's tray window stands over that corner: end it without its menu.
kill "$app_pid"
check "it ends" wait_for 20 app_ended
wineserver -w

for dpi in 96 144 192; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f </dev/null >/dev/null 2>&1
    wineserver -w
    size=$(((125 * dpi + 48) / 96))
    left=$(((screen_w - size) / 2))
    top=$(((screen_h - size) / 2))
    dir=$work/dpi$dpi
    mkdir -p "$dir"
    # Opaque, so a press anywhere on the disc reaches the clock.
    clock_settings clBlack $left $top 2 >"$dir/Vesperdial.ini"
    start_clock "$dir"
    check "$dpi DPI: the clock shows in the middle" wait_for 60 clock_visible ${size}x${size}
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$(clock_window ${size}x${size})")"
    # The disc: image pixels 2..102 at 96 DPI, scaled, behind the 3-pixel frame.
    d0=$((3 + 2 * dpi / 96))
    d1=$((3 + 102 * dpi / 96))
    disc="$((X + d0)) $((Y + d0)) $((X + d1)) $((Y + d1))"
    cx=$((X + (d0 + d1) / 2))
    cy=$((Y + (d0 + d1) / 2))

    check "$dpi DPI: S opens the settings dialog" menu_command $cx $cy s
    check "$dpi DPI: it shows" wait_for 10 shown 'Vesperdial 設定'
    sleep 1
    read -r dx dy dw dh <<<"$(geometry 'Vesperdial 設定')"
    xdotool mousemove 0 0
    shot $dpi-1-settings-beside-clock
    check "$dpi DPI: the dialog is wholly on screen ($dx $dy $dw $dh)" on_screen $dx $dy $dw $dh
    # shellcheck disable=SC2086
    check "$dpi DPI: and clear of the disc ($disc)" apart $dx $dy $dw $dh $disc
    xdotool key alt+F4
    check "$dpi DPI: the dialog closes" wait_for 10 gone 'Vesperdial 設定'

    check "$dpi DPI: V opens the version window" menu_command $cx $cy v
    check "$dpi DPI: it shows" wait_for 10 shown Pixlune
    sleep 1
    read -r vx vy vw vh <<<"$(geometry Pixlune)"
    xdotool mousemove 0 0
    shot $dpi-2-version-window
    check "$dpi DPI: the version window is wholly on screen ($vx $vy $vw $vh)" on_screen $vx $vy $vw $vh
    # Its close button, at the caption's right end, closes it.
    xdotool mousemove $((vx + vw - 6 - 8 * dpi / 96)) $((vy + 4 + 8 * dpi / 96)) click 1
    check "$dpi DPI: its close button is there and closes it" wait_for 10 gone Pixlune

    check "$dpi DPI: X ends the program" menu_command $cx $cy x
    check "$dpi DPI: it ends" wait_for 20 app_ended
done

finish
