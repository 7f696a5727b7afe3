#!/bin/bash
# Out of the way of full-screen programs: a stand-in program shows a window
# covering the whole screen and comes to the front; the clock leaves the
# topmost band, stands below it and draws no frames; when the stand-in ends
# or leaves full screen the clock is back on top within a second, without
# the focus; an ordinary window brought to the front stays below the clock.
# The window on top of the clock's monitor decides, not the foreground: a
# presenter's window off that monitor taking the focus leaves the clock
# aside, and the slide show's end (the presenter's window still in front)
# brings it back.
# With "fullscreen=0" (the settings box unticked) the clock stays over the
# full-screen window. Judged by Windows' z-order (EnumWindows), which Wine
# keeps right while the X windows do not follow it (no window manager).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots fullscreen
unmanaged_windows

standin_exe=$work/fullscreen_standin.exe
x86_64-w64-mingw32-gcc -O1 -o "$standin_exe" "$VESPER_SOURCE_DIR/tests/e2e/fullscreen_standin.c" -luser32 -lgdi32 ||
    { echo "cannot build the stand-in"; exit 1; }
standin() { wine "$standin_exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# The z-order of the clock and the stand-in, top first, on one line.
order() { standin zorder | paste -sd, -; }
order_is() { [ "$(order)" = "$1" ]; }
start_standin() {
    (exec wine "$standin_exe" "$1" </dev/null >/dev/null 2>&1) &
    standin_pid=$!
}
standin_gone() { ! kill -0 "$standin_pid" 2>/dev/null; }
# Milliseconds since local midnight, as the frame log counts.
now_ms() { echo $((10#$(date +%H) * 3600000 + 10#$(date +%M) * 60000 + 10#$(date +%S) * 1000 + 10#$(date +%N) / 1000000)); }
# Frames the clock started between two such times (its log, at exit).
frames_between() { awk -v a="$1" -v b="$2" '$1 >= a && $1 < b { n++ } END { print n + 0 }' "$starts"; }

dir=$work/run
write_clock_settings "$dir" clBlack 200 150
starts=$work/frame-starts.txt
start_clock "$dir" env VESPER_FRAME_LOG="$work/frames.txt" VESPER_FRAME_STARTS="$starts"
check "the clock shows" wait_for 60 clock_visible
sleep 1
check "alone, it is topmost ($(order))" order_is "Vesper topmost"

start_standin cover
check "a full-screen stand-in comes to the front: the clock steps below it" \
    wait_for 5 order_is "Stand-in,Vesper"
sleep 1
shot 01-aside
aside_from=$(now_ms)
sleep 3
aside_to=$(now_ms)
check "the clock is still there, below it ($(order))" order_is "Stand-in,Vesper"
# A second start of the same copy asks the running clock to show itself:
# not over the full-screen program still in front.
(cd "$dir" && wine Vesperdial.exe </dev/null >/dev/null 2>&1)
sleep 1
check "a second start leaves it below the full-screen program ($(order))" order_is "Stand-in,Vesper"

standin close
check "the stand-in ends" wait_for 10 standin_gone
ended=$(date +%s%N)
check "the clock is back on top" wait_for 5 order_is "Vesper topmost"
back_ms=$((($(date +%s%N) - ended) / 1000000))
check "within a second (${back_ms} ms)" test $back_ms -lt 1000
back_from=$(now_ms)
sleep 2
back_to=$(now_ms)

start_standin window
check "an ordinary window at the front stays below the clock" \
    wait_for 5 order_is "Vesper topmost,Stand-in"
sleep 1
check "and after a while too ($(order))" order_is "Vesper topmost,Stand-in"
standin close
check "the ordinary window ends" wait_for 10 standin_gone

start_standin cover
check "full screen again: aside" wait_for 5 order_is "Stand-in,Vesper"
(exec wine "$standin_exe" presenter </dev/null >/dev/null 2>&1) &
presenter_pid=$!
helper_pids+=("$presenter_pid")
foreground_is() { [ "$(standin foreground)" = "$1" ]; }
check "a presenter's window off the clock's monitor takes the focus" wait_for 10 foreground_is Presenter
check "the slide show still on top of the clock's monitor: the clock stays aside" \
    eval '! wait_for 2 order_is "Vesper topmost,Stand-in"'
standin close
check "the slide show ends" wait_for 10 standin_gone
check "the clock is back on top, the presenter's window still in front" wait_for 5 order_is "Vesper topmost"
check "with the focus left there" foreground_is Presenter
standin close-presenter
presenter_gone() { ! kill -0 "$presenter_pid" 2>/dev/null; }
check "the presenter's window ends" wait_for 10 presenter_gone

start_standin cover
check "full screen again: aside" wait_for 5 order_is "Stand-in,Vesper"
standin shrink
check "the stand-in leaves full screen: the clock is back on top" \
    wait_for 2 order_is "Vesper topmost,Stand-in"
check "without taking the focus ($(standin foreground))" test "$(standin foreground)" = Stand-in
standin close
check "the stand-in ends" wait_for 10 standin_gone

# The clock's own menu still works afterwards, and it ends normally.
check "X ends the clock" menu_command 254 204 x
check "it ends" wait_for 20 app_ended
wineserver -w
aside_frames=$(frames_between "$aside_from" "$aside_to")
back_frames=$(frames_between "$back_from" "$back_to")
check "no frame while aside ($aside_frames in $((aside_to - aside_from)) ms)" test "$aside_frames" -eq 0
check "ten a second when back ($back_frames in $((back_to - back_from)) ms)" test "$back_frames" -ge 15

# Unticked in the settings dialog (Alt+G): the clock stays over full-screen
# programs, as it always did.
start_clock "$dir"
check "the clock shows again" wait_for 60 clock_visible
sleep 1
check "S opens the settings dialog" menu_command 254 204 s
dialog_shown() { xdotool search --onlyvisible --name '^Vesperdial 設定$' >/dev/null 2>&1; }
check "it shows" wait_for 10 dialog_shown
sleep 1
xdotool key alt+g
sleep 0.5
shot 02-box-unticked
# Esc closes the dialog as its close button does. Not Alt+F4: under Wine on
# a busy machine the clock now and then acts on no key after Alt+F4 closed
# the dialog (docs/testing.md), and this test is about full screen.
xdotool key Escape
dialog_gone() { ! dialog_shown; }
check "the dialog closes" wait_for 10 dialog_gone
start_standin cover
sleep 2
# (Read until seen: one read of the z-order by a fresh Wine process can come
# back empty on a busy machine.)
check "with fullscreen=0 it stays on top of the full-screen window ($(order))" \
    wait_for 5 order_is "Vesper topmost,Stand-in"
standin close
check "the stand-in ends" wait_for 10 standin_gone
check "X ends the clock" menu_command 254 204 x
check "it ends" wait_for 20 app_ended
check "fullscreen=0 is kept" grep -q $'^fullscreen=0\r$' "$dir/Vesperdial.ini"
finish
