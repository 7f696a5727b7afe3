# shellcheck shell=bash
# Sourced: the Wine settings every script runs the clock with.
#
#   vesper_wine_env [PREFIX]    exports them (and WINEPREFIX when given)
#
# A Japanese desktop unless VESPER_LANG says otherwise: with it the face font resolves to a Japanese Gothic and
# the ANSI code page is 932. Wine's debugger is off: a program that crashes
# ends with Wine's one-line report on stderr, instead of waiting in the crash
# dialog on a virtual display until a test's time-out. WINEDEBUG and
# WINEDLLOVERRIDES keep a caller's own choice.
vesper_wine_env() {
    [ $# -gt 0 ] && export WINEPREFIX=$1
    export WINEARCH=win64
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
    # VESPER_LANG=C.UTF-8 gives an English display language (Wine maps C to
    # en-US); only the Japanese locale is generated on the test machines.
    export LANG=${VESPER_LANG:-ja_JP.UTF-8}
    export LC_ALL=$LANG
}
