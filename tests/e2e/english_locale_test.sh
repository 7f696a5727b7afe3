#!/bin/bash
# The program under an English display language (Wine's C locale is en-US)
# at 192 DPI, as a user of any Windows but a Japanese one meets it: every
# window's caption and every control's text is English (no Japanese
# character), no static, button or check box text is cut, and the access
# letters are the Japanese ones: S, C, Z, V, H, X in the clock's menu; N, A,
# W, G, B, F, J in the settings. A hand-written lang=ja brings the Japanese
# back on the same system. Screenshots in $VESPER_BUILD_DIR/e2e-english.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export VESPER_LANG=C.UTF-8
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots english
unmanaged_windows
# Read by Wine when a program starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f </dev/null >/dev/null 2>&1
wineserver -w

texts_exe=$work/window_texts.exe
x86_64-w64-mingw32-gcc -O1 -o "$texts_exe" "$VESPER_SOURCE_DIR/tests/e2e/window_texts.c" -lgdi32 ||
    { echo "cannot build window_texts"; exit 1; }
# The program's shown windows and their controls (window_texts.c).
texts() { wine "$texts_exe" </dev/null 2>/dev/null | tr -d '\r'; }
# A shown window of the program with this caption.
has_window() { texts | grep -q "^window|$1|"; }
no_window() { ! has_window "$1"; }
# The lines of the window captioned $1 and its children.
window_lines() { texts | awk -F'|' -v name="$1" '$1 == "window" { on = $2 == name } on'; }
no_japanese() {  # no kana, kanji or full-width form in standard input
    python3 -c 'import sys; t = sys.stdin.read(); bad = [c for c in t if 0x3000 <= ord(c) <= 0x9FFF or 0xFF00 <= ord(c) <= 0xFFEF]; print("".join(bad)[:40]) if bad else None; sys.exit(1 if bad else 0)'
}
window_in_english() { window_lines "$1" | no_japanese; }
nothing_cut() { ! window_lines "$1" | awk -F'|' '$1 == "child" && $9 == 1 { print "cut: " $3; bad = 1 } END { exit !bad }'; }
# checked CAPTION TEXT: 1 or 0, the check of the control with that text.
checked() { window_lines "$1" | awk -F'|' -v t="$2" '$1 == "child" && $3 == t { print $8; exit }'; }
is_checked() { [ "$(checked "$1" "$2")" = "$3" ]; }
# field N: the text of the Nth edit (top to bottom) of the settings.
field() { window_lines "Vesperdial settings" | awk -F'|' '$1 == "child" && $2 == "Edit"' | sort -t'|' -k5n | sed -n "${1}p" | cut -d'|' -f3; }
field_is() { [ "$(field "$1")" = "$2" ]; }
# up_arrow N: a click on the upper half of the Nth up-down (top to bottom).
up_arrow() {
    local line x y
    line=$(window_lines "Vesperdial settings" | awk -F'|' '$1 == "child" && $2 == "msctls_updown32"' |
        sort -t'|' -k5n | sed -n "${1}p")
    IFS='|' read -r _ _ _ x y _ _ _ _ <<<"$line"
    xdotool mousemove $((x + 8)) $((y + 8)) click 1
}

dir=$work/run
write_clock_settings "$dir" clBlack 200 150
# A time server on loopback that never answers: the query stays on this machine.
printf '[time]\r\nserver=127.0.0.1:9\r\n' >>"$dir/Vesperdial.ini"
start_clock "$dir"
check "the clock shows at 192 DPI" wait_for 60 clock_visible 250x250
# The hub of the 250-pixel window at (200, 150).
hub_x=$((200 + 108)) hub_y=$((150 + 108))
xdotool mousemove 5 700
sleep 1

check "S opens the settings, captioned in English" \
    eval 'menu_command $hub_x $hub_y s && wait_for 10 has_window "Vesperdial settings"'
shot 01-settings
check "the settings are all English" window_in_english "Vesperdial settings"
check "no text of the settings is cut at 192 DPI" nothing_cut "Vesperdial settings"
# A, W, G: the three boxes toggle by their letters.
for pair in "a|Set &automatically" "w|Open when &Windows starts" "g|Never over full-screen apps (&G)"; do
    key=${pair%%|*} box=${pair#*|}
    before=$(checked "Vesperdial settings" "$box")
    xdotool key "alt+$key"
    check "Alt+${key^^} toggles \"$box\"" wait_for 5 is_checked "Vesperdial settings" "$box" $((1 - before))
done
# B, F, J: each row's reset after its up arrow raised it.
row=1
for key in b f j; do
    up_arrow $row
    check "the up arrow of row $row raises it" wait_for 5 eval "! field_is $row 0"
    xdotool key "alt+$key"
    check "Alt+${key^^} resets row $row" wait_for 5 field_is $row 0
    row=$((row + 1))
done
# N: the time server's button; its status line speaks English too.
status() { window_lines "Vesperdial settings" | awk -F'|' '$1 == "child" && $2 == "Static"' | sort -t'|' -k5n | tail -1 | cut -d'|' -f3; }
xdotool key alt+n
check "Alt+N asks the time server and says so in English" \
    wait_for 15 eval '[ -n "$(status)" ] && status | no_japanese'
shot 02-settings-used
check "the status line is not cut" nothing_cut "Vesperdial settings"
xdotool key Escape
check "Esc closes the settings" wait_for 10 no_window "Vesperdial settings"

check "V opens the version window" eval 'menu_command $hub_x $hub_y v && wait_for 10 has_window Pixlune'
shot 03-version
check "the version memo is English" window_in_english Pixlune
check "it tells the history in English" eval 'window_lines Pixlune | grep -q "\[History\]"'
xdotool key Escape
check "Esc closes the version window" wait_for 10 no_window Pixlune

icon=$(tray_icon)
check "the tray icon is there" test -n "$icon"
xdotool mousemove ${icon% *} ${icon#* } click 1
check "a left press on the icon shows the information window" wait_for 10 eval 'window_lines Vesper | grep -q "^child|Static|Vesperdial|"'
shot 04-information
check "the information window is English" window_in_english Vesper
check "no text of the information window is cut at 192 DPI" nothing_cut Vesper
xdotool key Escape
xdotool mousemove 5 700

# C: the colour dialog; Z: the size submenu; H: hide.
windows_now() { texts | grep -c '^window|'; }
base=$(windows_now)
menu_command $hub_x $hub_y c
check "C opens the colour dialog" wait_for 10 eval '[ "$(windows_now)" -gt "$base" ]'
shot 05-colour
xdotool key Escape
check "Esc closes it" wait_for 10 eval '[ "$(windows_now)" -eq "$base" ]'
menus() { xwininfo -root -tree | grep -c '(has no name): ("vesperdial.exe"'; }
menu_open $hub_x $hub_y
one=$(menus)
xdotool key z
check "Z opens the size submenu" wait_for 5 eval '[ "$(menus)" -gt "$one" ]'
shot 06-size
xdotool key Escape Escape
menu_command $hub_x $hub_y h
check "H hides the clock" wait_for 10 clock_hidden
xdotool mousemove ${icon% *} ${icon#* } click 3
check "the tray icon's menu opens" wait_for 5 menu_near ${icon% *} ${icon#* }
# The keyboard stays where the click left it: the show/hide row by the
# mouse, its middle 181 pixels below the menu's top at 192 DPI under Wine
# (rows of 34 pixels with a picture, 30 without).
read -r _ menu_top _ _ <<<"$(menu_rect ${icon% *} ${icon#* })"
xdotool mousemove $((${icon% *} + 80)) $((menu_top + 181)) click 1
check "its Show/hide brings the clock back" wait_for 10 clock_visible 250x250
xdotool mousemove 5 700
menu_command $hub_x $hub_y x
check "X ends the program" wait_for 30 app_ended
check "the clock wrote no language key" eval '! grep -q "^lang=" "$dir/Vesperdial.ini"'

# lang=ja on the same English system: the Japanese texts.
sed -i 's/^\[form\]\r$/[form]\r\nlang=ja\r/' "$dir/Vesperdial.ini"
check "lang=ja is in the file" grep -q '^lang=ja' "$dir/Vesperdial.ini"
start_clock "$dir"
check "the clock starts again" wait_for 60 clock_visible 250x250
sleep 1
menu_command $hub_x $hub_y s
check "with lang=ja the settings are Japanese" wait_for 10 has_window 'Vesperdial 設定'
shot 07-settings-ja
check "and nothing of them is cut at 192 DPI" nothing_cut 'Vesperdial 設定'
check "lang=ja stays in the file after the close" eval 'xdotool key Escape; menu_command $hub_x $hub_y x && wait_for 30 app_ended && grep -q "^lang=ja" "$dir/Vesperdial.ini"'

finish
