#!/bin/bash
# Kills a process that saves the settings in a loop (SIGKILL from outside, at
# random moments) and checks after every kill that what the next start reads
# is what saves could leave: every key old or every key new (a save is one
# write), every other line intact, never half a file and never the defaults.
# Then stops a save at each of its steps (the process kills itself there),
# replaced and written in place through a second name, with the same check.
# At the end one more save must leave no copy.
#
#   scripts/lib/test-crashsafe.sh [KILLS]     default 150
set -u
cd "$(dirname "$0")/../.."
. scripts/lib/configure.sh

kills=${1:-${VESPER_CRASHSAFE_KILLS:-150}}
build=${VESPER_CRASHSAFE_BUILD:-build/crashsafe}
vesper_configure "$build" -S fuzz -B "$build" -DVESPER_FUZZ_TARGETS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
cmake --build "$build" -j2 --target settings_saver >/dev/null || {
    echo "crashsafe: build failed" >&2
    exit 1
}
saver=$build/settings_saver

# A folder on the build's disk (not a RAM disk), fresh each run.
work=$(mktemp -d "$PWD/$build/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
ini=$work/Vesperdial.ini
"$saver" init "$ini" || { echo "crashsafe: init failed"; exit 1; }

declare -A states=()
leftovers=0
for ((i = 1; i <= kills; i++)); do
    "$saver" loop "$ini" &
    pid=$!
    # 0 to 149 ms: a save of five keys takes some tens of milliseconds, so
    # kills land before, inside and between writes.
    sleep "0.$(printf '%03d' $((RANDOM % 150)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if ! out=$("$saver" check "$ini"); then
        echo "crashsafe: after kill $i the file is no state a save could leave ($out)"
        exit 1
    fi
    state=${out#state=}
    state=${state%% *}
    states[$state]=$((${states[$state]:-0} + 1))
    temps=${out##*temps=}
    temps=${temps%% *}
    [ "$temps" -gt 0 ] && leftovers=$((leftovers + 1))
done

# Each step of a save, twice (old to new, then back), through a plain file
# and through a file of two names (the write in place and its journal).
stops=0
for way in replaced inplace; do
    if [ $way = inplace ]; then "$saver" link "$ini" || { echo "crashsafe: link failed"; exit 1; }; fi
    for step in 0 1 2 3 4 5 6; do
        for round in 1 2; do
            "$saver" stop "$step" "$ini" 2>/dev/null &
            wait $! 2>/dev/null
            if ! out=$("$saver" check "$ini"); then
                echo "crashsafe: stopped at step $step ($way) the next start reads no state a save could leave ($out)"
                exit 1
            fi
            stops=$((stops + 1))
        done
    done
done

"$saver" once "$ini" || { echo "crashsafe: save after the kills failed"; exit 1; }
"$saver" check "$ini" >/dev/null || { echo "crashsafe: final file wrong"; exit 1; }
if ! "$saver" clean "$ini"; then
    echo "crashsafe: a later save did not clean up the temporary files"
    exit 1
fi

# The same steps against the Windows store under Wine, one stop each (a
# Wine start costs a second or so): the cut between ReplaceFileW's own steps
# through a stand-in that moves the old file aside and ends the process.
wine_stops=0
winexe=build/windows/tests/settings_saver.exe
if [ -d build/windows ] && cmake --build build/windows --target settings_saver >/dev/null 2>&1 && [ -f "$winexe" ]; then
    export VESPER_WINEPREFIX=$work/wineprefix
    wdir=$work/wine
    mkdir -p "$wdir"
    wini="Z:${wdir//\//\\}\\Vesperdial.ini"
    wsaver() { scripts/wine-run "$winexe" "$@" 2>/dev/null; }
    wsaver init "$wini" || { echo "crashsafe: Wine init failed"; exit 1; }
    for way in replaced inplace; do
        if [ $way = inplace ]; then wsaver link "$wini" || { echo "crashsafe: Wine link failed"; exit 1; }; fi
        for step in 0 1 2 3 4 5 6; do
            wsaver stop "$step" "$wini"
            if ! out=$(wsaver check "$wini"); then
                echo "crashsafe: Windows store stopped at step $step ($way): the next start reads no state a save could leave ($out)"
                exit 1
            fi
            wine_stops=$((wine_stops + 1))
        done
    done
    wsaver once "$wini" && wsaver check "$wini" >/dev/null && wsaver clean "$wini" ||
        { echo "crashsafe: Windows store: the save after the stops failed or left copies"; exit 1; }
else
    echo "crashsafe: no Windows build (build/windows): the Windows store's steps not run"
fi

summary=
for s in $(printf '%s\n' "${!states[@]}" | sort); do summary+=" $s:${states[$s]}"; done
echo "crashsafe: $kills kills and $stops stops at a save's steps (POSIX store), $wine_stops (Windows store under Wine), every start a legal state;$summary; copies left by $leftovers kills, all removed by the next save"
