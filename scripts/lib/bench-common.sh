# Sourced by the measuring scripts (soak, idle-cost, startup-time).
# VESPER_BUILD_DIR picks the Windows build folder (default build/windows);
# it is configured with the windows preset when it does not exist yet.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bench_build=${VESPER_BUILD_DIR:-$bench_root/build/windows}
case $bench_build in /*) ;; *) bench_build=$bench_root/$bench_build ;; esac
# shellcheck source=scripts/lib/configure.sh
. "$bench_root/scripts/lib/configure.sh"
# shellcheck source=scripts/lib/wine-env.sh
. "$bench_root/scripts/lib/wine-env.sh"

# bench_build_targets TARGET...: installs what is missing and builds them.
bench_build_targets() {
    "$bench_root/scripts/lib/setup.sh" || return 1
    (cd "$bench_root" && vesper_configure "$bench_build" --preset windows -B "$bench_build") || return 1
    mkdir -p "$bench_build"
    local log=$bench_build/bench-build.log
    if ! cmake --build "$bench_build" -j "${VESPER_JOBS:-2}" --target "$@" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "build of $* failed (log: $log)" >&2
        return 1
    fi
}

# One line naming the machine and the moment, for every published figure.
bench_machine() {
    local cpu
    cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)
    printf '%s; %s cores (nproc), %s; load %s; %s\n' "$(date -u '+%Y-%m-%d %H:%M UTC')" "$(nproc)" \
        "${cpu:-unknown CPU}" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(wine --version 2>/dev/null | head -n1)"
}

# bench_prefix DIR: a fresh Wine prefix at DIR, a copy of the build folder's
# template, so that each program gets a wineserver of its own.
bench_prefix() {
    "$bench_root/scripts/lib/wineprefix.sh" "$bench_build/wineprefix" "$1"
}
