// The resource id under which the application looks for the program's main
// icon (the windows' and the tray's icon). Plain C: resource scripts include
// it too.
#pragma once

#define IDI_MAIN_ICON 1
