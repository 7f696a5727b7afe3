#!/bin/bash
# A downloaded exe often runs from the Downloads folder, where a DLL may be
# planted under a system DLL's name. With stand-ins for comdlg32.dll and
# version.dll beside it, the clock starts, opens the colour dialog (which
# needs comdlg32), ends, and neither stand-in was ever loaded.
#
# Wine would prefer its own built-in DLLs whatever lies beside the exe, so
# the test tells it to take a DLL file found on the search path first
# ("n,b"), as Windows does (it has no built-ins).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

shots=$VESPER_BUILD_DIR/e2e-dll-search
rm -rf "$shots"
mkdir -p "$shots"
xsetroot -solid '#3a6ea5'

dir=$work/Downloads
mkdir -p "$dir"
check "the stand-in DLL builds" x86_64-w64-mingw32-gcc-posix -O2 -shared -o "$work/planted.dll" \
    "$here/planted_dll.c"
for name in comdlg32 version; do cp "$work/planted.dll" "$dir/$name.dll"; done
# The clock at a known place: its hub at screen (254, 354).
printf '[form]\r\ntome=255\r\ntome_zen=1\r\nColor=clBlack\r\n[mainform]\r\ntop=300\r\nleft=200\r\n' \
    >"$dir/Vesperdial.ini"

export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;comdlg32,version=n,b"
start_clock "$dir"
check "the clock starts beside the stand-ins" wait_for 60 clock_visible
sleep 1

# The colour dialog: the one window of the program other than the clock
# that is visible and larger than 200 x 200.
colour_dialog() {
    local w
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -gt 200 ] && [ "$HEIGHT" -gt 200 ] && echo "$w" && return 0
    done
    return 1
}
dialog_shown() { colour_dialog >/dev/null; }
dialog_gone() { ! dialog_shown; }
check "C in its menu opens the colour dialog" menu_command 254 354 c
check "the colour dialog shows" wait_for 10 dialog_shown
shot 01-colour-dialog
xdotool key Escape
check "Escape closes it" wait_for 10 dialog_gone
check "X in its menu ends the program" menu_command 254 354 x
check "it ends" wait_for 15 app_ended

for name in comdlg32 version; do
    check "the $name.dll beside the exe was never loaded" test ! -e "$dir/$name.loaded"
done

finish
