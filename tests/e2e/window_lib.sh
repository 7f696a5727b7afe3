# shellcheck shell=bash
# Shared by the clock window's end-to-end tests: a private Xvfb and Wine
# prefix, the program started from a folder of its own (its settings file
# lies beside it), screenshots, and pixel checks on them.
set -u

: "${VESPER_EXE:?}" "${VESPER_BUILD_DIR:?}" "${VESPER_SOURCE_DIR:?}"
# shellcheck source=scripts/lib/xvfb.sh
. "$VESPER_SOURCE_DIR/scripts/lib/xvfb.sh"

# shellcheck source=scripts/lib/wine-env.sh
. "$VESPER_SOURCE_DIR/scripts/lib/wine-env.sh"
# A prefix of the script's own, fresh each run (a copy of the build folder's
# template, removed on exit), and a display of its own: scripts run side by
# side never share a desktop, a registry or a wineserver.
mkdir -p "$VESPER_BUILD_DIR/wineprefix-run" || exit 1
own_prefix=$(mktemp -d "$VESPER_BUILD_DIR/wineprefix-run/e2e-$(basename "$0" .sh).XXXXXX") || exit 1
vesper_wine_env "$own_prefix"
unset DISPLAY
start_xvfb || { echo "cannot start Xvfb"; exit 1; }
# The virtual screen's size in pixels (VESPER_SCREEN, else Xvfb's default).
# shellcheck disable=SC2034  # for the scripts that source this
read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"

work=$(mktemp -d)
app_pid=
helper_pids=()
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    local p
    for p in "${helper_pids[@]}"; do kill "$p" 2>/dev/null; done
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    rm -rf "$work" "$own_prefix"
}
trap cleanup EXIT

"$VESPER_SOURCE_DIR/scripts/lib/wineprefix.sh" "$VESPER_BUILD_DIR/wineprefix" "$WINEPREFIX" || exit 1

# The screen's background colour (RRGGBB) behind every test's windows.
desk=3A6EA5

# e2e_shots NAME: screenshots go to $VESPER_BUILD_DIR/e2e-NAME, emptied first,
# taken over a background of the colour $desk.
e2e_shots() {
    shots=$VESPER_BUILD_DIR/e2e-$1
    rm -rf "$shots"
    mkdir -p "$shots"
    xsetroot -solid "#$desk"
}

# Wine draws the frames and captions itself (no window manager on the
# virtual display), and hidden windows really unmap. The prefix is the
# script's own, so the other tests do not get this.
unmanaged_windows() {
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
}

# clock_settings COLOUR LEFT TOP [TOME_ZEN]: a settings file as the program
# writes it (CR LF), on standard output.
clock_settings() {
    printf '[form]\r\ntome=255\r\ntome_zen=%d\r\nColor=%s\r\n[mainform]\r\ntop=%d\r\nleft=%d\r\n' \
        "${4:-1}" "$1" "$3" "$2"
}
# write_clock_settings DIR COLOUR LEFT TOP: DIR/Vesperdial.ini so.
write_clock_settings() {
    mkdir -p "$1"
    clock_settings "$2" "$3" "$4" >"$1/Vesperdial.ini"
}
# The settings file FILE holds each of the five keys once.
has_every_key() {
    test "$(tr -d '\r' <"$1" | grep -c -E '^(tome|tome_zen|Color|top|left)=')" -eq 5
}

failures=0
# check "what" command...: the first check that fails ends the script. Its
# clock goes with it at once (the EXIT trap ends the program and its
# wineserver): a script that went on would wait out every later wait_for,
# and a `wineserver -w` behind a clock that never closed waits for ever.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok   - $what"
    else
        echo "FAIL - $what"
        failures=$((failures + 1))
        # The screen as the check found it, for a look.
        [ -n "${shots:-}" ] && shot zz-at-failure
        echo "screenshots: ${shots:-none}"
        echo "the first failed check ends the test"
        exit 1
    fi
}
finish() {
    echo "screenshots: ${shots:-none}"
    [ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
    echo "all checks passed"
}
wait_for() {  # wait_for seconds command...
    local tries=$(($1 * 10))
    shift
    while [ $tries -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

shot() { import -window root "$shots/$1.png"; }
# shot_when NAME CHECK...: screenshots NAME until CHECK, given the picture's
# path first, holds (10 s at most), and keeps that picture: a window just
# shown, moved or changed is drawn a repaint or two later, later still on a
# busy machine. Fails when the picture never shows it.
shot_when() {
    local name=$1
    shift
    wait_for 10 shot_shows "$name" "$@"
}
shot_shows() { shot "$1" && "$2" "$shots/$1.png" "${@:3}" >/dev/null; }

# Visible windows with exactly this name, one id a line.
visible_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
# The clock window [of this size, 125x125 unless told].
clock_window() {
    local size=${1:-125x125} w
    for w in $(visible_named Vesper); do
        xdotool getwindowgeometry "$w" | grep -q "Geometry: $size\$" && echo "$w" && return 0
    done
    return 1
}
clock_visible() { clock_window "$@" >/dev/null; }
# The clock's outer top-left corner on screen: "x y" [of the window of this size].
clock_position() {
    eval "$(xdotool getwindowgeometry --shell "$(clock_window "$@")")"
    echo "$X $Y"
}
app_running() { kill -0 "$app_pid" 2>/dev/null; }
app_ended() { ! app_running; }

# start_clock DIR [command prefix...]: runs DIR/Vesperdial.exe (copied there
# on first use) in the background from DIR.
start_clock() {
    local dir=$1
    shift
    [ -f "$dir/Vesperdial.exe" ] || cp "$VESPER_EXE" "$dir/Vesperdial.exe"
    (cd "$dir" && exec "$@" wine Vesperdial.exe </dev/null >/dev/null 2>&1) &
    app_pid=$!
}

# The outer rectangle "x y w h" of a popup menu window of the program that
# opened at x,y; nothing when there is none.
menu_rect() {
    xwininfo -root -tree | grep '(has no name): ("vesperdial.exe"' |
        grep -o ' [0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]* ' |
        awk -v x="$1" -v y="$2" -F'[x+]' '
            $1 > 40 && $2 > 40 { dx = $3 - x; dy = $4 - y
                if (dx <= 0 && dx >= -4 && dy <= 0 && dy >= -4) { print $3, $4, $1, $2; exit } }'
}
menu_near() { [ -n "$(menu_rect "$1" "$2")" ]; }
# Whether any popup menu of the program shows.
program_menu_shown() {
    xwininfo -root -tree | grep '(has no name): ("vesperdial.exe"' |
        grep -qE ' ([4-9][0-9]|[1-9][0-9]{2,})x([4-9][0-9]|[1-9][0-9]{2,})\+'
}
no_program_menu() { ! program_menu_shown; }
# press_until_menu X Y COMMAND...: right press at X,Y until COMMAND says a
# menu shows (the first press may come before the window takes input). A
# menu may take seconds to open on a busy machine: each press waits 10 s for
# it, and a press again comes only once no menu of the program shows, so it
# never lands on a menu that was on its way.
press_until_menu() {
    local x=$1 y=$2 i
    shift 2
    for i in 1 2 3; do
        xdotool mousemove "$x" "$y" mousedown 3
        if wait_for 10 "$@"; then
            xdotool mouseup 3
            return 0
        fi
        xdotool mouseup 3
        xdotool key Escape
        wait_for 5 no_program_menu
    done
    return 1
}
# Right press at x,y until the menu shows there.
menu_open() { press_until_menu "$1" "$2" menu_near "$1" "$2"; }
# The menu at x,y, then the access key once the menu has the keyboard.
menu_command() {
    menu_open "$1" "$2" && wait_for 10 menu_has_keyboard && xdotool key "$3"
}

# The clock menu's items above its separator, top to bottom, by their
# commands (mainwindow/TrayMenu.h, ClockCommand; wine_menu_commands_test
# holds this list to the menu's order). Rows are about 18 pixels high under
# the menu's 3-pixel frame.
clock_menu_items=(transparency settings colour size lock showhide version)
# menu_item_offset NAME: from the menu's top edge to the middle of NAME's row.
menu_item_offset() {
    local i
    for i in "${!clock_menu_items[@]}"; do
        if [ "${clock_menu_items[$i]}" = "$1" ]; then
            echo $((3 + 18 * i + 9))
            return 0
        fi
    done
    echo "no menu item $1" >&2
    return 1
}

# Questions about a screenshot, answered by a small script on its raw pixels:
#   face PNG LEFT TOP QUESTION ARGS...   (LEFT TOP: the window's corner)
# Image pixel (x, y) lies at screen (LEFT + 3 + x, TOP + 3 + y).
face() {
    local png=$1 left=$2 top=$3
    shift 3
    convert "$png" -depth 8 "rgb:$work/shot.rgb" || return 1
    local size
    size=$(identify -format '%w %h' "$png")
    python3 "$VESPER_SOURCE_DIR/tests/e2e/window_face.py" "$work/shot.rgb" $size "$left" "$top" "$@"
}

# numeral_pixel PNG LEFT TOP COLOUR: "x y" of an image pixel in the middle of
# a 2x2 block of COLOUR on the numeral 12 (the upper middle of the face).
numeral_pixel() {
    face "$1" "$2" "$3" disc-pixel "$4" 2 40 7 60 24 | tail -1
}
# has_numeral PNG LEFT TOP COLOUR: whether the numeral 12 is drawn so.
has_numeral() { test -n "$(numeral_pixel "$@")"; }
# Whether the second hand of a clock on the PC's time is away from the
# numeral 12 now and for 13 s more: a pixel picked there from a screenshot
# between 58 and 2 s past the minute may be the hand's, keyed out by the time
# of the press, which then reaches the desktop instead. Wait for it
# (wait_for 20) before a screenshot that picks a numeral's pixel to press.
second_hand_off_twelve() {
    local s
    s=$(date +%-S)
    [ "$s" -ge 5 ] && [ "$s" -le 45 ]
}

# The icon's "x y" in Wine's own small tray window, shown only with icons.
tray_icon() {
    local tray
    tray=$(xdotool search --onlyvisible --name '^Wine System Tray$' | head -1)
    [ -n "$tray" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$tray")"
    echo "$((X + 11)) $((Y + HEIGHT - 12))"
}
has_tray_icon() { tray_icon >/dev/null; }
no_tray_icon() { ! has_tray_icon; }
clock_hidden() { ! clock_visible; }

# shell_events WHAT...: what Windows' shell and session manager send and Wine
# does not, sent from another process on the same desktop (shell_events.c
# says what each WHAT does). The helper is built with the program's cross
# compiler on the first call; the script ends if it cannot be.
shell_events() {
    local exe=$work/shell_events.exe
    [ -f "$exe" ] || x86_64-w64-mingw32-gcc -O1 -o "$exe" "$VESPER_SOURCE_DIR/tests/e2e/shell_events.c" \
        -lshell32 -luser32 || { echo "cannot build the shell helper"; exit 1; }
    wine "$exe" "$@" </dev/null >/dev/null 2>&1
}

# keyboard_window: the title of the top-level window that has the keyboard
# focus (keyboard_window.c), built on the first call; has_keyboard TITLE:
# whether that is TITLE. Keys typed before the window has it are lost.
keyboard_window() {
    local exe=$work/keyboard_window.exe
    [ -f "$exe" ] || x86_64-w64-mingw32-gcc -O1 -o "$exe" "$VESPER_SOURCE_DIR/tests/e2e/keyboard_window.c" ||
        { echo "cannot build keyboard_window"; exit 1; }
    wine "$exe" "$@" </dev/null 2>/dev/null | tr -d '\r'
    return "${PIPESTATUS[0]}"
}
has_keyboard() { test "$(keyboard_window)" = "$1"; }
# Whether an open menu has the keyboard (its thread is the foreground one
# and tracks it): an access key typed before that reaches nobody.
menu_has_keyboard() { keyboard_window menu >/dev/null; }

# dialog_fields: the correction dialog's fields as another process reads
# them (dialog_texts.c): "sec=", "min=", "hour=" and "status=" lines; field
# NAME gives one value. The reader is built on the first call.
dialog_fields() {
    local exe=$work/dialog_texts.exe
    [ -f "$exe" ] || x86_64-w64-mingw32-gcc -O1 -o "$exe" "$VESPER_SOURCE_DIR/tests/e2e/dialog_texts.c" ||
        { echo "cannot build dialog_texts"; exit 1; }
    wine "$exe" </dev/null 2>/dev/null | tr -d '\r'
}
field() { dialog_fields | sed -n "s/^$1=//p"; }

# winpath PATH: a Unix path as the program sees it (drive Z:).
winpath() { echo 'Z:'"${1//\//\\}"; }

# test_chronyd: Debian's chronyd on loopback for this test alone
# (scripts/lib/chronyd.sh), ended with the test; its port in $port.
test_chronyd() {
    # shellcheck source=scripts/lib/chronyd.sh
    . "$VESPER_SOURCE_DIR/scripts/lib/chronyd.sh"
    start_chronyd "$work/chrony"
    local served=$?
    helper_pids+=("$CHRONY_PID")
    port=$CHRONY_PORT
    check "chronyd serves on 127.0.0.1:$port" test "$served" = 0
}

# Clock windows of the designed 96-DPI size on the screen; clocks N: exactly N.
clock_count() {
    local n=0 w
    for w in $(visible_named Vesper); do
        xdotool getwindowgeometry "$w" | grep -q 'Geometry: 125x125$' && n=$((n + 1))
    done
    echo $n
}
clocks() { test "$(clock_count)" -eq "$1"; }
# pid_ended PID / pid_running PID: whether that process has gone.
pid_ended() { ! kill -0 "$1" 2>/dev/null; }
pid_running() { kill -0 "$1" 2>/dev/null; }
# The clock's hub on the screen: (54, 54) of its window.
hub() { local x y; read -r x y <<<"$(clock_position)"; echo $((x + 54)) $((y + 54)); }
# drag_by_hub: the clock dragged by its hub 120 pixels right and 60 down, in
# six steps as a hand would.
drag_by_hub() {
    local hx hy step
    read -r hx hy <<<"$(hub)"
    xdotool mousemove "$hx" "$hy" mousedown 1
    for step in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- 20 10
        sleep 0.1
    done
    xdotool mouseup 1
    sleep 1
}
