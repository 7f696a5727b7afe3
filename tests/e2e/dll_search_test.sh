#!/bin/bash
# A downloaded exe often runs from the Downloads folder, where a DLL may be
# planted under a system DLL's name. comdlg32 is loaded only when the colour
# dialog first opens, and then from the system folder: with a stand-in
# comdlg32.dll beside the exe, the clock starts without comdlg32, opens the
# colour dialog through its menu, ends, and the stand-in was never loaded.
# shell32 likewise: loaded for the tray icon once the first frame shows,
# from the system folder, never a shell32.dll beside the exe.
# wtsapi32 (the session's lock and unlock) too: loaded after the first
# frame, from the system folder, never a wtsapi32.dll beside the exe.
# ws2_32 (the time server): loaded when the clock first asks one (here at
# start, with sync=1, a server of the test's own on loopback), from the
# system folder, never a ws2_32.dll beside the exe. iphlpapi (the network's
# notices, which the clock listens for while it asks by itself): loaded
# when the ticked box starts the time service, from the system folder,
# never an iphlpapi.dll beside the exe.
# dwmapi (whether a window is cloaked): loaded when a window on the clock's
# monitor is first judged for full screen (here an ordinary window of a
# stand-in program, there before the clock starts), from the system folder,
# never a dwmapi.dll beside the exe.
# oleacc (the clock's accessible name): loaded when an accessibility client
# first asks for the clock window's object (here a small client of the
# test's own), from the system folder, never an oleacc.dll beside the exe.
#
# Wine prefers its own built-in DLLs whatever lies beside the exe, so the
# test tells it to take the first comdlg32.dll (shell32.dll, wtsapi32.dll) file found on
# the search path ("n,b"), as Windows does (it has no built-ins). version.dll cannot be
# tested so: Wine's own user32 imports it, so with "n,b" a stand-in beside
# the exe is loaded with user32, before any of the program's code runs.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots dll-search

# The DLLs the exe imports, loaded with it before any of its code runs: only
# these, as README says. advapi32 comes with the stack protector (its guard
# is a random number from RtlGenRandom), and the registry calls are taken
# from it directly; like the other five it is one of
# the system's known DLLs, always mapped from System32. Every other one is
# loaded from System32 when first needed.
imports=$(x86_64-w64-mingw32-objdump -p "$VESPER_EXE" | awk '/DLL Name:/ { print tolower($3) }' | sort | tr '\n' ' ')
check "the exe imports kernel32, user32, gdi32, comctl32, msvcrt and advapi32 only" \
    test "$imports" = "advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll "

dir=$work/Downloads
mkdir -p "$dir"
check "the stand-in DLL builds" x86_64-w64-mingw32-gcc-win32 -O2 -shared -o "$work/planted.dll" \
    "$here/planted_dll.c"
cp "$work/planted.dll" "$dir/comdlg32.dll"
cp "$work/planted.dll" "$dir/shell32.dll"
cp "$work/planted.dll" "$dir/wtsapi32.dll"
cp "$work/planted.dll" "$dir/ws2_32.dll"
cp "$work/planted.dll" "$dir/iphlpapi.dll"
cp "$work/planted.dll" "$dir/dwmapi.dll"
cp "$work/planted.dll" "$dir/oleacc.dll"
# The clock at a known place: its hub at screen (254, 354); it asks a time
# server of the test's own at start.
write_clock_settings "$dir" clBlack 200 300
python3 "$here/sntp_server.py" "$work/sntp.port" good &
helper_pids+=($!)
check "the time server of the test is up" wait_for 10 test -s "$work/sntp.port"
printf '[time]\r\nserver=127.0.0.1:%s\r\nsync=1\r\n' "$(cat "$work/sntp.port")" >>"$dir/Vesperdial.ini"

standin_exe=$work/fullscreen_standin.exe
check "the stand-in program builds" x86_64-w64-mingw32-gcc -O1 -o "$standin_exe" \
    "$here/fullscreen_standin.c" -luser32 -lgdi32
reader_exe=$work/accessible_name.exe
check "the accessibility client builds" x86_64-w64-mingw32-gcc -O1 -o "$reader_exe" \
    "$here/accessible_name.c" -loleacc -lole32 -loleaut32 -luuid
(exec wine "$standin_exe" window </dev/null >/dev/null 2>&1) &
helper_pids+=($!)
standin_shown() { [ "$(wine "$standin_exe" foreground </dev/null 2>/dev/null | tr -d '\r')" = Stand-in ]; }
check "an ordinary window of another program is in front" wait_for 30 standin_shown

export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;comdlg32=n,b;shell32=n,b;wtsapi32=n,b;ws2_32=n,b;iphlpapi=n,b;dwmapi=n,b;oleacc=n,b"
start_clock "$dir"
check "the clock starts beside the stand-ins" wait_for 60 clock_visible
sleep 1

# The colour dialog: the one window of the program other than the clock
# that is visible and larger than 200 x 200 (the stand-in's is another's).
colour_dialog() {
    local w
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Stand-in ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
        [ "$WIDTH" -gt 200 ] && [ "$HEIGHT" -gt 200 ] && echo "$w" && return 0
    done
    return 1
}
dialog_shown() { colour_dialog >/dev/null; }
dialog_gone() { ! dialog_shown; }
# Wine maps each DLL it loads from its file: its own built-ins from its own
# folder, a DLL beside the exe from there.
comdlg32_loaded() { grep '/comdlg32\.dll$' "/proc/$app_pid/maps" | grep -qv -F "$dir/"; }
check "comdlg32 is not loaded at start" test ! -e "$dir/comdlg32.loaded" -a -r "/proc/$app_pid/maps"
check "nor Wine's own" eval '! comdlg32_loaded'
shell32_loaded() { grep '/shell32\.dll$' "/proc/$app_pid/maps" | grep -qv -F "$dir/"; }
check "the tray icon brings the system's shell32" wait_for 10 shell32_loaded
wtsapi32_loaded() { grep '/wtsapi32\.dll$' "/proc/$app_pid/maps" | grep -qv -F "$dir/"; }
check "the session notifications bring the system's wtsapi32" wait_for 10 wtsapi32_loaded
ws2_32_loaded() { grep '/ws2_32\.dll$' "/proc/$app_pid/maps" | grep -qv -F "$dir/"; }
check "the time server's query brings the system's ws2_32" wait_for 10 ws2_32_loaded
dwmapi_loaded() { grep '/dwmapi\.dll$' "/proc/$app_pid/maps" | grep -qv -F "$dir/"; }
check "the window in front, judged, brings the system's dwmapi" wait_for 10 dwmapi_loaded
check "and the server was asked" wait_for 10 test -s "$work/sntp.port.count"
iphlpapi_loaded() { grep '/iphlpapi\.dll$' "/proc/$app_pid/maps" | grep -qv -F "$dir/"; }
check "the ticked box's network notices bring the system's iphlpapi" wait_for 10 iphlpapi_loaded
oleacc_loaded() { grep '/oleacc\.dll$' "/proc/$app_pid/maps" | grep -qv -F "$dir/"; }
check "oleacc is not loaded before a client asks" eval '! oleacc_loaded && test ! -e "$dir/oleacc.loaded"'
# The client runs from its own folder: its oleacc is the system's. Wine 8
# hands no IAccessible from one process to another (E_NOINTERFACE, for its
# own standard objects too), so the name itself is read in-process by
# tests/wine/clock_accessible_test.cpp; here the question is what counts.
wine "$reader_exe" </dev/null >/dev/null 2>&1
reader=$?
check "the client finds the clock window and asks it" test "$reader" -ne 3
check "the client's question brings the system's oleacc" wait_for 10 oleacc_loaded
check "C in its menu opens the colour dialog" menu_command 254 354 c
check "the colour dialog shows" wait_for 10 dialog_shown
shot 01-colour-dialog
check "with the system's comdlg32" comdlg32_loaded
xdotool key Escape
check "Escape closes it" wait_for 10 dialog_gone
check "X in its menu ends the program" menu_command 254 354 x
check "it ends" wait_for 15 app_ended

check "the comdlg32.dll beside the exe was never loaded" test ! -e "$dir/comdlg32.loaded"
check "nor the shell32.dll" test ! -e "$dir/shell32.loaded"
check "nor the wtsapi32.dll" test ! -e "$dir/wtsapi32.loaded"
check "nor the ws2_32.dll" test ! -e "$dir/ws2_32.loaded"
check "nor the iphlpapi.dll" test ! -e "$dir/iphlpapi.loaded"
check "nor the dwmapi.dll" test ! -e "$dir/dwmapi.loaded"
check "nor the oleacc.dll" test ! -e "$dir/oleacc.loaded"

finish
