#include "placement/PlacementWin.h"

#include <windows.h>

#include "win32/RectConversion.h"

namespace vesper {

std::vector<MonitorArea> DisplayMonitors() {
    std::vector<MonitorArea> monitors;
    auto collect = [](HMONITOR monitor, HDC, LPRECT, LPARAM lp) -> BOOL {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (::GetMonitorInfoW(monitor, &mi))
            reinterpret_cast<std::vector<MonitorArea>*>(lp)->push_back(
                MonitorArea{win::ToRect(mi.rcMonitor), win::ToRect(mi.rcWork)});
        return TRUE;
    };
    ::EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

}  // namespace vesper
