#!/bin/bash
# The settings file in the forms users give it, with the real program: a file
# that Notepad saved as "Unicode" (UTF-16LE with its byte order mark and a
# Japanese comment) is read, and the close writes it back in UTF-16LE with
# the comment intact; in a folder that takes no new file (chattr +i) the
# close writes the file in place, keeping its mode 600; a settings file that
# is a link stays a link and the file it leads to gets the values.
# Screenshots are kept in $VESPER_BUILD_DIR/e2e-settings-file.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots settings-file
red=FF0000

# utf16 FILE: standard input as UTF-16LE with a byte order mark, LF turned
# into CR LF as Notepad writes it.
utf16() {
    python3 -c 'import sys; sys.stdout.buffer.write(b"\xff\xfe" + sys.stdin.read().replace("\n", "\r\n").encode("utf-16-le"))' >"$1"
}
# The file as text (UTF-8, LF) when it is UTF-16LE with its mark; fails
# otherwise, or when its line ends are not all CR LF.
utf16_text() {
    python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
if not data.startswith(b"\xff\xfe") or len(data) % 2:
    sys.exit("not UTF-16LE with a byte order mark")
text = data[2:].decode("utf-16-le")
if text.replace("\r\n", "").find("\n") >= 0 or text.replace("\r\n", "").find("\r") >= 0:
    sys.exit("line ends other than CR LF")
sys.stdout.write(text.replace("\r\n", "\n"))' "$1"
}

# clock_menu SHOT COLOUR KEYS...: opens the menu on a numeral of COLOUR (found
# on a screenshot named SHOT) and presses KEYS there.
clock_menu() {
    local name=$1 colour=$2 left top n
    shift 2
    # The pointer left over the face from the last press would show the
    # face's hint over the numerals.
    xdotool mousemove 1200 900
    sleep 0.5
    read -r left top <<<"$(clock_position)"
    wait_for 20 second_hand_off_twelve || return 1
    shot_when "$name" has_numeral "$left" "$top" "$colour" || return 1
    n=$(numeral_pixel "$shots/$name.png" "$left" "$top" "$colour")
    [ -n "$n" ] || return 1
    read -r nx ny <<<"$n"
    menu_open $((left + 3 + nx)) $((top + 3 + ny)) && wait_for 10 menu_has_keyboard && xdotool key "$@"
}

# 1. A "Unicode" file from Notepad.
dir=$work/unicode
mkdir -p "$dir"
comment='; 時計の設定 — メモ帳で「Unicode」として保存'
utf16 "$dir/Vesperdial.ini" <<EOF
$comment
[form]
tome=255
tome_zen=1
Color=clRed

[mainform]
top=300
left=400
EOF
xdotool mousemove 1200 900
start_clock "$dir"
check "the clock shows" wait_for 60 clock_visible
check "at the place the file holds" test "$(clock_position)" = "400 300"
sleep 1
shot 01-unicode
check "with the hand colour the file holds" \
    face "$shots/01-unicode.png" 400 300 count-at-least 400 $red 8 8 100 100
check "tick 0 in that colour" face "$shots/01-unicode.png" 400 300 colour-at 51 4 $red
# Opaque (the menu's first item), so that the close has a new value to write.
check "switching to opaque" clock_menu 02-menu $red Down Return
sleep 1
check "closing through the menu" clock_menu 03-closing $red x
check "ends the program" wait_for 15 app_ended
cat >"$work/expected.txt" <<EOF
$comment
[form]
tome=255
tome_zen=2
Color=clRed

[mainform]
top=300
left=400
EOF
utf16_text "$dir/Vesperdial.ini" >"$work/saved.txt"
check "the file is still UTF-16LE with CR LF" utf16_text "$dir/Vesperdial.ini"
check "with its comment and the new values" diff "$work/expected.txt" "$work/saved.txt"

# Opaque and back is no change; opaque once is: tome_zen 1 becomes 2.
ascii_settings() {
    printf '; kept\r\n'
    clock_settings clRed 400 300
}
opaque_settings() {
    printf '; kept\r\n'
    clock_settings clRed 400 300 2
}
opaque_settings >"$work/expected.ini"
# run_and_close NAME DIR: starts the clock in DIR, switches it to opaque and
# closes it through the menu.
run_and_close() {
    xdotool mousemove 1200 900
    start_clock "$2"
    check "$1: the clock shows" wait_for 60 clock_visible
    check "$1: at the place the file holds" test "$(clock_position)" = "400 300"
    sleep 1
    check "$1: switching to opaque" clock_menu "$1-menu" $red Down Return
    sleep 1
    check "$1: closing through the menu" clock_menu "$1-closing" $red x
    # An error box would keep the program until it is dismissed.
    check "$1: ends the program without an error" wait_for 15 app_ended
}

# 2. A folder that takes no new file but holds a writable settings file, as an
# administrator may prepare one. chattr +i needs a file system that has it
# (ext4, xfs, btrfs; not tmpfs or overlayfs): the work folder's, or the
# build folder's.
immutable_parent=
for parent in "$work" "$VESPER_BUILD_DIR"; do
    probe=$(mktemp -d "$parent/chattr-probe.XXXXXX")
    if chattr +i "$probe" 2>/dev/null; then
        chattr -i "$probe"
        immutable_parent=$parent
    fi
    rmdir "$probe"
    [ -n "$immutable_parent" ] && break
done
if [ -z "$immutable_parent" ]; then
    echo "SKIP - the immutable-folder check: chattr +i works neither in $work nor in $VESPER_BUILD_DIR"
else
    dir=$(mktemp -d "$immutable_parent/e2e-immutable.XXXXXX")
    cp "$VESPER_EXE" "$dir/Vesperdial.exe"
    ascii_settings >"$dir/Vesperdial.ini"
    chmod 600 "$dir/Vesperdial.ini"
    chattr +i "$dir"
    run_and_close 04-immutable "$dir"
    check "the folder still refuses new files" test "$(touch "$dir/x" 2>&1 && echo made)" != made
    chattr -i "$dir"
    check "the file holds the new values" cmp "$dir/Vesperdial.ini" "$work/expected.ini"
    check "and keeps its mode 600" test "$(stat -c %a "$dir/Vesperdial.ini")" = 600
    check "nothing else was left in the folder" test "$(ls -A "$dir" | tr '\n' ' ')" = "Vesperdial.exe Vesperdial.ini "
    rm -rf "$dir"
fi

# 3. A settings file that is a link to a file in another folder.
dir=$work/linked
mkdir -p "$dir" "$work/real"
ascii_settings >"$work/real/clock.ini"
ln -s ../real/clock.ini "$dir/Vesperdial.ini"
run_and_close 05-link "$dir"
check "the link stays a link to its file" test "$(readlink "$dir/Vesperdial.ini")" = ../real/clock.ini
check "the file it leads to holds the new values" cmp "$work/real/clock.ini" "$work/expected.ini"
check "nothing else was left beside it" test "$(ls -A "$work/real")" = clock.ini

finish
