# shellcheck shell=bash
# Sourced: the Wine settings every script runs the clock with.
#
#   vesper_wine_env [PREFIX]    exports them (and WINEPREFIX when given)
#
# A Japanese desktop: with it the face font resolves to a Japanese Gothic and
# the ANSI code page is 932. WINEDEBUG and WINEDLLOVERRIDES keep a caller's
# own choice.
vesper_wine_env() {
    [ $# -gt 0 ] && export WINEPREFIX=$1
    export WINEARCH=win64
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
    export LANG=ja_JP.UTF-8
    export LC_ALL=ja_JP.UTF-8
}
