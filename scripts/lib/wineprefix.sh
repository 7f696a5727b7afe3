#!/bin/bash
# Makes the Wine prefix given as $1 if it does not exist yet; safe to run
# from several processes at once.
set -u
prefix=$1
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.vesper-ready" ]; then
    rm -rf "$prefix"
    WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        wineboot -i </dev/null >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    touch "$prefix/.vesper-ready"
fi
