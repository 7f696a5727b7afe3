#!/bin/bash
# The face's size from the menu, at 96 and 144 DPI: 大きさ(&Z) and 200 %(&2)
# from the keyboard make the window twice as large about the disc's centre,
# with four times the drawn pixels and no white left unkeyed; the size is
# saved, and a restart shows the clock at it, in its place; the settings
# dialog opens beside the larger disc; a drag at 200 % moves it; 100 %(&1)
# brings the designed clock back where it was. Screenshots are kept in
# $VESPER_BUILD_DIR/e2e-size: look at them.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots size
unmanaged_windows

red=FF0000  # "Color=clRed": numerals, ticks, hands and hub
white=FFFFFF
left=200
top=150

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
apart() {  # apart X Y W H  L T R B: the rectangles do not meet
    [ $(($1 + $3)) -le "$5" ] || [ "$1" -ge "$7" ] || [ $(($2 + $4)) -le "$6" ] || [ "$2" -ge "$8" ]
}
# Rounded half up, as the face's lengths are: length * dpi * size / 9600.
scaled() { echo $((($1 * $2 * $3 + 4800) / 9600)); }
# The red pixels of the window whose corner is X Y and side W in shot NAME.
red_count() { face "$shots/$1.png" "$2" "$3" count $red -3 -3 $(($4 - 3)) $(($4 - 3)) | tail -1; }

for dpi in 96 144; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f </dev/null >/dev/null 2>&1
    wineserver -w
    w100=$(scaled 125 $dpi 100)
    w200=$(scaled 125 $dpi 200)
    # The disc's centre stays: the corner moves by the growth of the disc's
    # middle, 52 designed pixels from the image's corner.
    shift=$(($(scaled 52 $dpi 200) - $(scaled 52 $dpi 100)))
    left200=$((left - shift))
    top200=$((top - shift))
    dir=$work/dpi$dpi
    write_clock_settings "$dir" clRed $left $top
    frozen=(env FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 faketime -f '2024-05-17 03:00:40')
    start_clock "$dir" "${frozen[@]}"
    check "$dpi DPI: the clock shows at 100 %" wait_for 60 clock_visible ${w100}x$w100
    xdotool mousemove 5 700
    sleep 2
    shot $dpi-1-size100
    n100=$(red_count $dpi-1-size100 $left $top $w100)

    # The hub lies at the disc's centre at every size: a press there
    # reaches the clock.
    c100=$(($(scaled 52 $dpi 100) + 3))
    check "$dpi DPI: Z then 2 chooses 200 %" menu_command $((left + c100)) $((top + c100)) z
    xdotool key 2
    check "$dpi DPI: the clock is twice as large" wait_for 10 clock_visible ${w200}x$w200
    check "$dpi DPI: about the disc's centre ($left200 $top200)" test "$(clock_position ${w200}x$w200)" = "$left200 $top200"
    xdotool mousemove 5 700
    sleep 2
    shot $dpi-2-size200
    n200=$(red_count $dpi-2-size200 $left200 $top200 $w200)
    echo "red pixels: $n100 at 100 %, $n200 at 200 %"
    check "$dpi DPI: about four times the drawn pixels" test $((n200 * 10)) -ge $((n100 * 32)) -a $((n200 * 10)) -le $((n100 * 48))
    check "$dpi DPI: no white pixel is left unkeyed" \
        face "$shots/$dpi-2-size200.png" $left200 $top200 none-of $white -3 -3 $((w200 - 3)) $((w200 - 3))

    c200=$(($(scaled 52 $dpi 200) + 3))
    check "$dpi DPI: X ends the clock" menu_command $((left200 + c200)) $((top200 + c200)) x
    check "$dpi DPI: it ends" wait_for 20 app_ended
    check "$dpi DPI: the size is saved" grep -q $'^size=200\r$' "$dir/Vesperdial.ini"
    wineserver -w

    start_clock "$dir" "${frozen[@]}"
    check "$dpi DPI: a restart shows it at 200 %" wait_for 60 clock_visible ${w200}x$w200
    check "$dpi DPI: in its place" test "$(clock_position ${w200}x$w200)" = "$left200 $top200"

    check "$dpi DPI: S opens the settings dialog" menu_command $((left200 + c200)) $((top200 + c200)) s
    check "$dpi DPI: it shows" wait_for 10 shown 'Vesperdial 設定'
    sleep 1
    read -r dx dy dw dh <<<"$(geometry 'Vesperdial 設定')"
    d0=$((3 + $(scaled 52 $dpi 200) - $(scaled 50 $dpi 200)))
    d1=$((3 + $(scaled 52 $dpi 200) + $(scaled 50 $dpi 200)))
    disc="$((left200 + d0)) $((top200 + d0)) $((left200 + d1)) $((top200 + d1))"
    xdotool mousemove 5 700
    shot $dpi-3-settings
    # shellcheck disable=SC2086
    check "$dpi DPI: the dialog is beside the larger disc ($dx $dy $dw $dh; disc $disc)" apart $dx $dy $dw $dh $disc
    xdotool key alt+F4
    check "$dpi DPI: the dialog closes" wait_for 10 gone 'Vesperdial 設定'

    # A drag by the hub: the first movement starts the move loop.
    xdotool mousemove $((left200 + c200)) $((top200 + c200)) mousedown 1
    for step in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- 10 -5
        sleep 0.1
    done
    xdotool mouseup 1
    sleep 1
    moved="$((left200 + 50)) $((top200 - 25))"
    check "$dpi DPI: a drag at 200 % moves the clock ($(clock_position ${w200}x$w200))" \
        test "$(clock_position ${w200}x$w200)" = "$moved"
    read -r mx my <<<"$moved"

    check "$dpi DPI: Z then 1 chooses 100 %" menu_command $((mx + c200)) $((my + c200)) z
    xdotool key 1
    check "$dpi DPI: the designed clock is back" wait_for 10 clock_visible ${w100}x$w100
    check "$dpi DPI: about the same centre" test "$(clock_position ${w100}x$w100)" = "$((mx + shift)) $((my + shift))"
    xdotool mousemove 5 700
    sleep 1
    shot $dpi-4-size100-again
    check "$dpi DPI: X ends the clock" menu_command $((mx + shift + c100)) $((my + shift + c100)) x
    check "$dpi DPI: it ends" wait_for 20 app_ended
    check "$dpi DPI: 100 % stays in the file, as the file had the key" grep -q $'^size=100\r$' "$dir/Vesperdial.ini"
    wineserver -w
done
finish
