#!/bin/bash
# The settings file as package managers arrange it, with the real program:
#  1. kept in a folder of its own and hard-linked beside the exe (Scoop's
#     persist): a drag and an exit write the one file both names lead to;
#  2. the exe started through a symbolic link in another folder (winget's
#     Links): the settings are read and written beside the real exe, none
#     beside the link; and the settings file itself a symbolic link: written
#     through it, the link kept;
#  3. one folder through two drive letters (as SUBST or a mapped share gives
#     it; here two drive links in the prefix): one clock.
# Screenshots in $VESPER_BUILD_DIR/e2e-settings-links.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots settings-links

exit_clock() {
    local hx hy
    read -r hx hy <<<"$(hub)"
    menu_command "$hx" "$hy" x && wait_for 30 app_ended
}
# The file's inode and link count.
identity() { stat -c '%i %h' "$1"; }
# The settings file FILE holds the place "LEFT TOP".
holds_place() {
    local left=${2% *} top=${2#* }
    tr -d '\r' <"$1" | grep -qx "top=$top" && tr -d '\r' <"$1" | grep -qx "left=$left"
}

# 1. A hard-linked settings file.
app=$work/scoop/app
persist=$work/scoop/persist
mkdir -p "$app" "$persist"
write_clock_settings "$persist" clBlack 100 100
ln "$persist/Vesperdial.ini" "$app/Vesperdial.ini"
before=$(identity "$persist/Vesperdial.ini")
start_clock "$app"
check "the clock shows" wait_for 60 clock_visible
check "at the kept file's place" test "$(clock_position)" = "100 100"
sleep 1
drag_by_hub
moved=$(clock_position)
check "the drag moved the clock" test "$moved" != "100 100"
shot 01-hard-link-dragged
check "the exit ends it" exit_clock
check "both names are still one file" test "$(identity "$app/Vesperdial.ini")" = "$before"
check "the kept file holds the new place" holds_place "$persist/Vesperdial.ini" "$moved"
check "with every key once" has_every_key "$persist/Vesperdial.ini"
check "nothing else beside the exe" test "$(ls "$app")" = "$(printf 'Vesperdial.exe\nVesperdial.ini')"

# 2. Started through a symbolic link.
real=$work/winget/package
links=$work/winget/Links
mkdir -p "$real" "$links"
cp "$VESPER_EXE" "$real/Vesperdial.exe"
ln -s "$real/Vesperdial.exe" "$links/Vesperdial.exe"
write_clock_settings "$real" clBlack 300 120
sed -i '/^tome=/d' "$real/Vesperdial.ini"  # for the exit to add
start_clock "$links"
check "the clock started through the link shows" wait_for 60 clock_visible
check "at the place of the settings beside the real exe" test "$(clock_position)" = "300 120"
sleep 1
shot 02-through-a-link
check "the exit ends it" exit_clock
check "no settings file beside the link" test ! -e "$links/Vesperdial.ini"
check "the real exe's settings were written (the missing key added)" has_every_key "$real/Vesperdial.ini"
check "the link is still a link" test -L "$links/Vesperdial.exe"

# 2b. The settings file itself a symbolic link to a file kept elsewhere.
sym=$work/symlinked
kept=$work/kept
mkdir -p "$sym" "$kept"
write_clock_settings "$kept" clBlack 420 160
sed -i '/^tome=/d' "$kept/Vesperdial.ini"
ln -s ../kept/Vesperdial.ini "$sym/Vesperdial.ini"
start_clock "$sym"
check "the clock with a linked settings file shows" wait_for 60 clock_visible
check "at the place of the file the link leads to" test "$(clock_position)" = "420 160"
check "the exit ends it" exit_clock
check "the settings file is still the link" test "$(readlink "$sym/Vesperdial.ini")" = ../kept/Vesperdial.ini
check "the file it leads to was written (the missing key added)" has_every_key "$kept/Vesperdial.ini"
check "nothing else beside the link" test "$(ls "$sym")" = "$(printf 'Vesperdial.exe\nVesperdial.ini')"
check "nor beside the file it leads to (no temporary or backup file left)" test "$(ls "$kept")" = Vesperdial.ini

# 3. One folder through two drive letters.
one=$work/shared
write_clock_settings "$one" clBlack 200 400
cp "$VESPER_EXE" "$one/Vesperdial.exe"
for d in m n; do ln -sfn "$one" "$WINEPREFIX/dosdevices/$d:"; done
trap 'rm -f "$WINEPREFIX/dosdevices/m:" "$WINEPREFIX/dosdevices/n:"; cleanup' EXIT
(cd "$work" && exec wine 'M:\Vesperdial.exe' </dev/null >/dev/null 2>&1) &
app_pid=$!
first=$app_pid
check "the clock through M: shows" wait_for 60 clock_visible
sleep 1
(cd "$work" && exec wine 'N:\Vesperdial.exe' </dev/null >/dev/null 2>&1) &
second=$!
check "a start through N: ends by itself" wait_for 30 pid_ended "$second"
sleep 1
shot 03-two-drive-letters
check "one clock" clocks 1
check "the first runs on" kill -0 "$first"
check "the exit ends it" exit_clock

finish
