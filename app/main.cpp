#include <windows.h>

#include "mainwindow/Program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return vesper::RunProgram(instance);
}
