#!/bin/bash
# The rules of the program's code that no compiler checks, read from its
# sources (the folders that build Vesperdial.exe):
#  - one GUI thread: threads are started only by the named workers below,
#    each of which touches no window and no clock state and hands its result
#    to the GUI thread by a posted message; no standard-library thread;
#  - callbacks the system runs on a thread of its own (the network's change
#    notices) only in watch/NetworkWatch.cpp, where they post a
#    message and touch nothing else;
#  - every DLL loaded at run time comes from System32 through
#    win32/SystemLibrary.h, the one place that calls LoadLibrary and
#    GetProcAddress;
#  - every handle has one owner (win32/Handles.h), which releases it;
#  - every text the user sees is in the texts table (texts/): no other
#    source holds one (tests/user_texts_check.py says how it tells);
#  - the program-wide form pointers are used only by the main block and the
#    menu's commands, and the clock window's test seam (Tformmein::Env) is
#    read only by the clock window's files and written by tests alone
#    (docs/recipes.md, "Who may reach what");
#  - the folders are the layers: nothing includes or links upwards
#    (tests/layers_check.py);
#  - docs/code-map.md names every source file and folder, and only what
#    exists (tests/code_map_check.py says what counts as a source file);
#    docs/recipes.md lists the clock's start steps as the code calls them;
#  - the clock window's layered-window flags come from the one layering
#    rule (clockface/WindowLayers.h).
# Adding a worker or a loader means adding it here, after reading why.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
folders=(app clockface correction info mainwindow placement settings timesync tray watch win32)

failed=0
only_in() { # what, allowed files..., -- pattern
    local what=$1 pattern=$2
    shift 2
    local found
    found=$(grep -rlE "$pattern" "${folders[@]}" | sort)
    local allowed
    allowed=$(printf '%s\n' "$@" | sort)
    if [ "$found" != "$allowed" ]; then
        echo "FAIL: $what only in: $*"
        echo "  found in: $(echo "$found" | tr '\n' ' ')"
        failed=1
    else
        echo "ok: $what only in: $*"
    fi
}

# The one worker: the time server query. Nothing else starts a thread, not
# even one that only waits (a later start's call is waited for by the GUI
# thread's own loop, Application::WatchHandle); nor a wait that the system
# runs on a pool thread of its own.
only_in "threads are started" 'CreateThread|_beginthread|CreateTimerQueueTimer|QueueUserWorkItem|CreateThreadpool|RegisterWaitForSingleObject|SetThreadpoolWait' \
    timesync/TimeQuery.cpp
if grep -rnE 'std::(thread|jthread|async)\b' "${folders[@]}"; then
    echo "FAIL: a standard-library thread in the program"
    failed=1
else
    echo "ok: no standard-library thread in the program"
fi
# The network's change notices call back on a system thread, whenever the
# network changes: such a callback may only post to the GUI thread (it
# would otherwise race the clock state), and its registration is cancelled
# from the GUI thread, which waits for a callback that runs; so they live
# in one file, where both are kept so.
only_in "callbacks on a system thread are registered" '("|::)Notify(NetworkConnectivityHintChange|IpInterfaceChange|UnicastIpAddressChange|RouteChange2|AddrChange)\b' \
    watch/NetworkWatch.cpp
only_in "DLLs are loaded" '::(LoadLibrary|GetProcAddress)' win32/SystemLibrary.h
# One owner for every handle: the calls that release one are made by the
# owners in win32/Handles.h; beside them only the image list (its own
# move-only owner), the settings file's close whose failure counts (a write
# the disk refused shows there), and the system's words freed by a
# ScopeExit. A release chosen at run time goes through UniqueRegistration.
only_in "handles are released" '::(CloseHandle|RegCloseKey|FindClose|DeleteObject|DeleteDC|DestroyIcon|DestroyMenu|FreeLibrary|UnhookWindowsHookEx|UnhookWinEvent|closesocket|ReleaseDC|ImageList_Destroy|LocalFree)\(' \
    win32/Handles.h win32/ImageList.cpp settings/FileStoreWin.cpp win32/Win32Error.cpp

only_in "the form pointers are used" '\b(formmein|Formvajon|FormInfo|FormSetei) *->' \
    app/Program.cpp mainwindow/formmein_menu.cpp
only_in "the clock window's test seam is read" 'Env\(\)' \
    mainwindow/formmein.h mainwindow/formmein.cpp mainwindow/WineShape.cpp
only_in "the clock window's test seam is written" 'Env\(\)\.[A-Za-z]+ *=[^=]'
# The clock window's layering has one rule (clockface/WindowLayers.h): the
# layered-window flags are named there and where windows.h checks them, and
# nowhere else chooses them.
only_in "the layered-window flags are chosen" '\bLWA_(COLORKEY|ALPHA)\b' \
    clockface/WindowLayers.h mainwindow/formmein.cpp

if python3 tests/user_texts_check.py "$root" "${folders[@]}"; then
    echo "ok: user texts only in texts/"
else
    echo "FAIL: user texts outside texts/ (above)"
    failed=1
fi

if python3 tests/layers_check.py "$root"; then
    echo "ok: every include and every target's link goes to a layer below"
else
    echo "FAIL: a dependency upwards (above; tests/layers_check.py has the layers)"
    failed=1
fi

if python3 tests/code_map_check.py "$root"; then
    echo "ok: docs/code-map.md names every source file and folder, and nothing gone"
else
    echo "FAIL: docs/code-map.md and the tree differ (above)"
    failed=1
fi

if python3 tests/start_steps_check.py "$root"; then
    echo "ok: docs/recipes.md lists the clock's start steps as the code calls them"
else
    echo "FAIL: the start's steps in docs/recipes.md and formmein.cpp differ (above)"
    failed=1
fi

if [ $failed -eq 0 ]; then echo "code rules: 13 passed, 0 failed"; else echo "code rules: FAILED"; fi
exit $failed
