# shellcheck shell=bash
# Sourced: configures a build folder once.
#
#   vesper_configure BUILD_DIR CMAKE_ARGS...
#
# Runs cmake CMAKE_ARGS... (quietly) only when BUILD_DIR has no cache yet; a
# configured folder reconfigures itself on the next build when needed.
vesper_configure() {
    local dir=$1
    shift
    [ -f "$dir/CMakeCache.txt" ] || cmake "$@" >/dev/null
}
