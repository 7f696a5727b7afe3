// The resource id under which the application looks for the program's main
// icon (the windows' and the tray's icon). Plain C: resource scripts include
// it too.
#pragma once

#define IDI_MAIN_ICON 1

// The information window's picture: the icon's face as a 32 x 32,
// 16-colour image of its own.
#define IDI_INFO_PICTURE 2
