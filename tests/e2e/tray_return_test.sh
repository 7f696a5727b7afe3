#!/bin/bash
# The tray icon comes back after the shell lost it, while the clock is
# hidden: a helper on the same desktop removes the icon behind the program's
# back and then broadcasts "TaskbarCreated" as Explorer does after a restart.
# The icon is back, and its menu shows the clock again.
# Screenshots are kept in $VESPER_BUILD_DIR/e2e-tray-return for a look.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots tray-return
unmanaged_windows

dir=$work/run
write_clock_settings "$dir" clBlack 200 300
start_clock "$dir"
check "the clock shows" wait_for 20 clock_visible
check "with its tray icon" wait_for 10 has_tray_icon
sleep 1

menu_command 254 354 h
check "H hides the clock" wait_for 5 clock_hidden
shot 01-hidden

check "the helper removes the icon" shell_events lose
check "the icon is gone" wait_for 10 no_tray_icon
shot 02-icon-lost

check "the helper broadcasts TaskbarCreated" shell_events broadcast
check "the icon comes back, the clock still hidden" wait_for 10 has_tray_icon
check "the clock stays hidden" clock_hidden
shot 03-icon-back

# The icon works: its menu's show/hide item, 表示/非表示, shows the clock.
icon=$(tray_icon)
icon_x=${icon% *}
icon_y=${icon#* }
xdotool mousemove "$icon_x" "$icon_y" click 3
check "a right release on the icon opens the menu" wait_for 5 menu_near "$icon_x" "$icon_y"
xdotool mousemove $((icon_x + 40)) $((icon_y + $(menu_item_offset showhide))) click 1
check "its show/hide item shows the clock again" wait_for 5 clock_visible
shot 04-shown

menu_command 254 354 x
check "X ends the program" wait_for 15 app_ended
finish
