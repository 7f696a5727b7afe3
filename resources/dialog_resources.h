// Resource ids of the popup menu's pictures and the reset buttons' picture,
// shared by the C++ code and the resource script.
#pragma once

// 128 x 16: the popup menu's eight 16 x 16 pictures; fuchsia is transparent.
#define IDB_MENU_IMAGES 201
// 32 x 16: the reset picture and its greyed twin; olive is transparent.
#define IDB_RESET_BUTTON 202
