#!/bin/bash
# The clock at 192 DPI (200 %) on a virtual screen: a 250-pixel window, the
# face drawn twice the size with its white keyed out, the ticks and hands
# where the scaled layout puts them, crisp (only the hand colour and the
# date box's own colours inside the disc). Screenshot kept in
# $VESPER_BUILD_DIR/e2e-dpi for a look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots dpi

# Read by Wine when a program starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f </dev/null >/dev/null 2>&1
wineserver -w

blue=0000FF  # "Color=clBlue"
white=FFFFFF

dir=$work/run
left=200
top=150
write_clock_settings "$dir" clBlue $left $top
# A frozen wall clock: 03:00:40 on the 17th.
start_clock "$dir" env FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 faketime -f '2024-05-17 03:00:40'
# The 250 x 250 clock window (the scaled 125).
check "the clock shows at twice its size" wait_for 60 clock_visible 250x250
eval "$(xdotool getwindowgeometry --shell "$(clock_window 250x250)")"
check "at the stored place" test "$X $Y" = "$left $top"
xdotool mousemove 5 700
sleep 2
shot 01-dpi192

s=$shots/01-dpi192.png
# At 192 DPI: dial centre (103,103), disc (4,4)-(204,204), ticks on a
# circle of 94 pixels, five-minute marks 4 pixels square.
check "no white pixel of the face is drawn (keyed out)" face "$s" $left $top none-of $white -3 -3 247 247
check "the background shows inside the disc" face "$s" $left $top count-at-least 6000 $desk 16 16 200 100
check "numerals, ticks and hands are drawn in the hand colour" \
    face "$s" $left $top count-at-least 1600 $blue 16 16 200 200
check "tick 0 is the 4x4 block at (102,8)" face "$s" $left $top colour-at 102 8 $blue
check "... to (105,11)" face "$s" $left $top colour-at 105 11 $blue
check "... and no bigger" face "$s" $left $top colour-at 106 8 $desk
check "tick 1 is the 2x2 block at (113,10)" face "$s" $left $top colour-at 114 11 $blue
check "tick 15 is the 4x4 block at (196,102)" face "$s" $left $top colour-at 199 105 $blue
check "the hour hand points at three" face "$s" $left $top colour-near 150 103 2 $blue
check "the minute hand points at twelve" face "$s" $left $top colour-near 104 60 2 $blue
check "nothing points at nine" face "$s" $left $top colour-at 70 103 $desk
check "the lower-right bevel is the near-white that stays visible" \
    face "$s" $left $top count-at-least 40 FEFFFF 128 90 166 120
finish
