#!/bin/bash
# Wine prefixes for the tests and the scripts.
#
#   scripts/lib/wineprefix.sh TEMPLATE            makes the prefix TEMPLATE if
#                                                 it is not ready (wineboot)
#   scripts/lib/wineprefix.sh TEMPLATE COPY       and then COPY, a fresh prefix
#                                                 of its own made from TEMPLATE
#   scripts/lib/wineprefix.sh TEMPLATE COPY keep  COPY made only when it is not
#                                                 a copy of this TEMPLATE yet
#
# Safe to run from many processes at once: the template is made once, under a
# lock, and only read afterwards. Wine's first boot of a prefix (10 to 20 s,
# more on a busy machine) is paid once per build folder; a copy takes a tenth
# of a second and gets a wineserver, a registry, a desktop and a C: drive of
# its own, so programs in two copies never see each other.
#
# A copy hard-links the template's loadable binaries (DLLs, programs, drivers,
# code page tables: 675 of its 695 MB) and copies everything else (registry,
# ini files, the user's folders), so a test run does not write gigabytes.
# On another file system than the template (a tmpfs /tmp), where no hard
# link reaches, a copy is a full one.
# Only Wine's own update of a prefix rewrites those binaries, in place, and
# so through the links into the template and every other copy: Wine runs it
# when the prefix's stamp differs from its wine.inf's time, as it does under
# a faked clock (libfaketime). A copy's stamp therefore says "disable" (Wine
# never updates it); the template is made again when Wine itself changed, or
# when a file of it was written all the same.
set -u
# Wine takes only absolute prefix paths.
template=$(realpath -m "$1")
copy=${2:+$(realpath -m "$2")}
keep=${3:-}
mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9

wine_inf_stamp() {
    local inf
    for inf in /usr/share/wine/wine.inf /usr/lib/wine/wine.inf; do
        [ -f "$inf" ] && { stat -c %Y "$inf"; return; }
    done
}
if [ -f "$template/.vesper-ready" ]; then
    stamp=$(wine_inf_stamp)
    if [ -n "$stamp" ] && [ "$(tr -dc 0-9 <"$template/.update-timestamp" 2>/dev/null)" != "$stamp" ]; then
        rm -f "$template/.vesper-ready"
    elif [ -n "$(find "$template" -type f -newer "$template/.vesper-ready" -print -quit)" ]; then
        echo "wineprefix: $template was written through a copy; making it again" >&2
        rm -f "$template/.vesper-ready"
    fi
fi
if [ ! -f "$template/.vesper-ready" ]; then
    rm -rf "$template"
    WINEPREFIX=$template WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        wineboot -i </dev/null >/dev/null 2>&1
    WINEPREFIX=$template wineserver -w
    [ -f "$template/system.reg" ] || { echo "wineprefix: wineboot made no prefix in $template" >&2; exit 1; }
    touch "$template/.vesper-ready"
fi

# The prefixes of the earlier layout, one kept for each e2e script and each
# DPI beside the template (695 MB each), are never used again.
if [ "$(basename "$template")" = wineprefix ]; then
    old=()
    for dir in "$(dirname "$template")"/wineprefix-*_test "$(dirname "$template")"/wineprefix-dpi[0-9]*; do
        [ -d "$dir" ] && old+=("$dir")
    done
    if [ ${#old[@]} -gt 0 ]; then
        for dir in "${old[@]}"; do rm -rf "$dir" "$dir.lock"; done
        echo "wineprefix: removed ${#old[@]} prefixes of the earlier layout from $(dirname "$template")" >&2
    fi
fi
[ -n "$copy" ] || exit 0

# Copies only read the template: they may be made side by side.
flock -s 9
made_from=$(cat "$template/.update-timestamp")
if [ "$keep" = keep ]; then
    # Kept while it is a copy of this template; a prefix made by anything
    # else is never touched.
    [ "$(cat "$copy/.vesper-made-from" 2>/dev/null)" = "$made_from" ] && exit 0
    [ -f "$copy/.vesper-made-from" ] || [ -z "$(ls -A "$copy" 2>/dev/null)" ] || exit 0
fi
rm -rf "$copy"
mkdir -p "$copy" || exit 1
# A hard link cannot leave its file system (EXDEV): a copy in a /tmp of its
# own (a tmpfs, as Debian 13 has by default) gets the whole template copied
# instead, shared block by block where the file system can (reflink).
if ln "$template/.vesper-ready" "$copy/.vesper-link-probe" 2>/dev/null; then
    rm -f "$copy/.vesper-link-probe"
    cp -a --link "$template/." "$copy/" || exit 1
    (cd "$template" && find . -type f ! \( -name '*.dll' -o -name '*.exe' -o -name '*.drv' -o -name '*.sys' \
        -o -name '*.ocx' -o -name '*.cpl' -o -name '*.acm' -o -name '*.ax' -o -name '*.tlb' -o -name '*.ds' \
        -o -name '*.nls' -o -name '*.msstyles' \) -print0 |
        xargs -0 -r cp -a --parents --remove-destination -t "$copy/") || exit 1
else
    cp -a --reflink=auto "$template/." "$copy/" || exit 1
fi
rm -f "$copy/.vesper-ready" "$copy/.update-timestamp"
printf disable >"$copy/.update-timestamp"
printf %s "$made_from" >"$copy/.vesper-made-from"
