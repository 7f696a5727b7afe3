#!/bin/bash
# A Wine prefix copied from the build folder's template (scripts/lib/
# wineprefix.sh), on the template's file system and on another one: a /tmp
# that is a tmpfs (Debian 13's default) takes no hard link from the build
# folder, so the benchmark scripts' prefixes there are full copies. Either
# way the copy holds the template's files, its registry is its own (a write
# to it never reaches the template) and Wine never updates it. The template
# here is a small stand-in with the marks a made template has, so no wineboot
# runs; the other file system is a tmpfs mounted in a mount namespace of the
# test's own (else /dev/shm).
set -u
: "${VESPER_SOURCE_DIR:?}"
script=$VESPER_SOURCE_DIR/scripts/lib/wineprefix.sh
work=$(mktemp -d)
other=
cleanup() {
    rm -rf "$work"
    [ -n "$other" ] && [ "${other#/dev/shm/}" != "$other" ] && rm -rf "$other"
}
trap cleanup EXIT

failures=0
check() {  # check "what" command...
    local what=$1
    shift
    if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

# The stand-in: a DLL, a registry, the stamp of this machine's wine.inf and
# the ready mark written last, as scripts/lib/wineprefix.sh leaves them.
template=$work/build/wineprefix
mkdir -p "$template/drive_c/windows/system32"
echo 'a loadable binary' >"$template/drive_c/windows/system32/stand-in.dll"
echo 'REGEDIT4' >"$template/system.reg"
stamp=
for inf in /usr/share/wine/wine.inf /usr/lib/wine/wine.inf; do
    [ -f "$inf" ] && { stamp=$(stat -c %Y "$inf"); break; }
done
printf %s "$stamp" >"$template/.update-timestamp"
touch "$template/.vesper-ready"

# copy_holds COPY: the copy made from the template is a prefix of its own.
copy_holds() {
    local copy=$1
    cmp -s "$copy/drive_c/windows/system32/stand-in.dll" "$template/drive_c/windows/system32/stand-in.dll" &&
        [ "$(cat "$copy/.update-timestamp")" = disable ] &&
        [ "$(cat "$copy/.vesper-made-from")" = "$stamp" ] &&
        [ ! -e "$copy/.vesper-ready" ] && [ ! -e "$copy/.vesper-link-probe" ] &&
        echo 'written in the copy' >>"$copy/system.reg" && [ "$(cat "$template/system.reg")" = REGEDIT4 ]
}
links() { stat -c %h "$template/drive_c/windows/system32/stand-in.dll"; }

# 1. Beside the template: its binaries are hard links, the rest copies.
check "a copy on the template's file system is made" "$script" "$template" "$work/build/wineprefix-run/same"
check "and holds the template's files as its own" copy_holds "$work/build/wineprefix-run/same"
check "its DLL is a hard link to the template's" test "$(links)" = 2
rm -rf "$work/build/wineprefix-run"
check "the template's DLL has no other name left" test "$(links)" = 1

# 2. On another file system.
other_fs() {
    local dir=$1
    [ "$(stat -c %d "$dir")" != "$(stat -c %d "$template")" ]
}
if unshare -m true 2>/dev/null; then
    mkdir -p "$work/tmpfs"
    export template stamp script
    export -f copy_holds
    # shellcheck disable=SC2016  # expanded by the inner shell
    check "a copy on a tmpfs is made, without an error, and holds the template's files as its own" \
        unshare -m bash -c 'mount -t tmpfs vesper-test "$1" || exit 1
            [ "$(stat -c %d "$1")" != "$(stat -c %d "$template")" ] || exit 1
            "$script" "$template" "$1/prefix" 2>"$1/errors" || { cat "$1/errors"; exit 1; }
            [ ! -s "$1/errors" ] || { cat "$1/errors"; exit 1; }
            copy_holds "$1/prefix"' _ "$work/tmpfs"
else
    other=$(mktemp -d /dev/shm/vesper-prefix-test.XXXXXX)
    check "/dev/shm is another file system" other_fs "$other"
    check "a copy on another file system is made" "$script" "$template" "$other/prefix"
    check "and holds the template's files as its own" copy_holds "$other/prefix"
fi
check "the template's DLL still has one name" test "$(links)" = 1

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
