# Sourced: start_chronyd DIR starts Debian's chronyd as a time server of
# the caller's own on 127.0.0.1: a free unprivileged port, its configuration
# and files in DIR, -x (it never sets this machine's clock), serving its
# local clock (local stratum 8), no command port. It sets CHRONY_PORT and
# CHRONY_PID and returns once chronyd answers a request (20 s at most); the
# caller ends it (kill "$CHRONY_PID").
start_chronyd() {
    local dir=$1 i
    command -v chronyd >/dev/null || {
        echo "chronyd is missing (scripts/lib/setup.sh installs it)" >&2
        return 1
    }
    CHRONY_PORT=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    mkdir -p "$dir"
    printf 'port %s\nbindaddress 127.0.0.1\nlocal stratum 8\nallow 127.0.0.1\ncmdport 0\npidfile %s\ndriftfile %s\n' \
        "$CHRONY_PORT" "$dir/chronyd.pid" "$dir/drift" >"$dir/chrony.conf"
    chronyd -x -d -u "$(id -un)" -f "$dir/chrony.conf" >"$dir/log" 2>&1 &
    CHRONY_PID=$!
    for i in $(seq 40); do
        chronyd_answers "$CHRONY_PORT" && return 0
        sleep 0.5
    done
    return 1
}

# chronyd_answers PORT: a server on 127.0.0.1:PORT answers a client request
# as a synchronised server does.
chronyd_answers() {
    python3 - "$1" <<'PY'
import socket, struct, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(1)
s.sendto(bytes([0x23]) + bytes(39) + struct.pack("!Q", 0x0123456789ABCDEF), ("127.0.0.1", int(sys.argv[1])))
try:
    data = s.recv(1024)
except OSError:
    sys.exit(1)
sys.exit(0 if len(data) >= 48 and data[0] & 7 == 4 and 1 <= data[1] <= 15 else 1)
PY
}
