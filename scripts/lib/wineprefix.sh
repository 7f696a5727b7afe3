#!/bin/bash
# Wine prefixes for the tests and the scripts.
#
#   scripts/lib/wineprefix.sh TEMPLATE        makes the prefix TEMPLATE if it
#                                             is not ready yet (wineboot)
#   scripts/lib/wineprefix.sh TEMPLATE COPY   and then COPY, a fresh prefix of
#                                             its own made from TEMPLATE
#
# Safe to run from many processes at once: the template is made once, under a
# lock, and only read afterwards. Wine's first boot of a prefix (10 to 20 s,
# more on a busy machine) is paid once per build folder; a copy takes a tenth
# of a second and gets a wineserver, a registry, a desktop and a C: drive of
# its own, so programs in two copies never see each other.
#
# A copy hard-links the template's loadable binaries (DLLs, programs, drivers,
# code page tables: 675 of its 695 MB) and copies everything else (registry,
# ini files, the user's folders). Nothing rewrites those binaries in place
# once wineboot has made them, except wineboot's own update after Wine itself
# was upgraded; a template made by another Wine is made again first, so that
# update never runs in a copy.
set -u
# Wine takes only absolute prefix paths.
template=$(realpath -m "$1")
copy=${2:+$(realpath -m "$2")}
mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9

# The stamp Wine compares with its wine.inf to decide whether a prefix needs
# updating; a template with another stamp is made again.
wine_inf_stamp() {
    local inf
    for inf in /usr/share/wine/wine.inf /usr/lib/wine/wine.inf /opt/wine*/share/wine/wine.inf; do
        [ -f "$inf" ] && { stat -c %Y "$inf"; return; }
    done
}
if [ -f "$template/.vesper-ready" ]; then
    stamp=$(wine_inf_stamp)
    if [ -n "$stamp" ] && [ "$(head -c 64 "$template/.update-timestamp" 2>/dev/null | tr -dc 0-9)" != "$stamp" ]; then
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
[ -n "$copy" ] || exit 0

# Copies only read the template: they may run side by side.
flock -s 9
rm -rf "$copy"
mkdir -p "$copy" || exit 1
cp -a --link "$template/." "$copy/" || exit 1
(cd "$template" && find . -type f ! \( -name '*.dll' -o -name '*.exe' -o -name '*.drv' -o -name '*.sys' \
    -o -name '*.ocx' -o -name '*.cpl' -o -name '*.acm' -o -name '*.ax' -o -name '*.tlb' -o -name '*.ds' \
    -o -name '*.nls' -o -name '*.msstyles' \) -print0 |
    xargs -0 -r cp -a --parents --remove-destination -t "$copy/") || exit 1
