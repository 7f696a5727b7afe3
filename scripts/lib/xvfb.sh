# Sourced: start_xvfb starts Xvfb on a free display and exports DISPLAY and
# XVFB_PID. VESPER_SCREEN sets the geometry (default 1280x1024x24).
start_xvfb() {
    local fifo dir num
    dir=$(mktemp -d) || return 1  # never a fifo left at /displayfd
    fifo=$dir/displayfd
    mkfifo "$fifo" || { rm -rf "$dir"; return 1; }
    Xvfb -displayfd 3 -screen 0 "${VESPER_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$fifo" >/dev/null 2>&1 </dev/null &
    XVFB_PID=$!
    num=
    read -r -t 15 num <"$fifo"
    rm -rf "$dir"
    if [ -z "$num" ]; then
        kill "$XVFB_PID" 2>/dev/null
        return 1
    fi
    export DISPLAY=:$num XVFB_PID
}
