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
# A prefix per script: one display per Wine prefix.
vesper_wine_env "$VESPER_BUILD_DIR/wineprefix-$(basename "$0" .sh)"
unset DISPLAY
start_xvfb || { echo "cannot start Xvfb"; exit 1; }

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
    rm -rf "$work"
}
trap cleanup EXIT

"$VESPER_SOURCE_DIR/scripts/lib/wineprefix.sh" "$WINEPREFIX" || exit 1
wineserver -w

failures=0
check() {  # check "what" command...
    local what=$1
    shift
    if "$@"; then
        echo "ok   - $what"
    else
        echo "FAIL - $what"
        failures=$((failures + 1))
    fi
}
finish() {
    echo "screenshots: $shots"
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

# Visible windows with exactly this name, one id a line.
visible_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
clock_window() {
    local w
    for w in $(visible_named Vesper); do
        xdotool getwindowgeometry "$w" | grep -q "Geometry: 125x125$" && echo "$w" && return 0
    done
    return 1
}
clock_visible() { clock_window >/dev/null; }
# The clock's outer top-left corner on screen: "x y".
clock_position() {
    eval "$(xdotool getwindowgeometry --shell "$(clock_window)")"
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

# A popup menu window of the program near x,y.
menu_near() {
    xwininfo -root -tree | grep '(has no name): ("vesperdial.exe"' |
        grep -o ' [0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]* ' |
        awk -v x="$1" -v y="$2" -F'[x+]' '
            $1 > 40 && $2 > 40 { dx = $3 - x; dy = $4 - y
                if (dx <= 0 && dx >= -4 && dy <= 0 && dy >= -4) found = 1 }
            END { exit !found }'
}
# Right press at x,y until the menu shows there (the first press may come
# before the window takes input).
menu_open() {
    local x=$1 y=$2 i
    for i in 1 2 3; do
        xdotool mousemove "$x" "$y" mousedown 3
        if wait_for 3 menu_near "$x" "$y"; then
            xdotool mouseup 3
            return 0
        fi
        xdotool mouseup 3
        xdotool key Escape
        sleep 0.5
    done
    return 1
}
# The menu at x,y, then the access key.
menu_command() {
    menu_open "$1" "$2" && xdotool key "$3"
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
