#include "mainwindow/FullScreen.h"

#include <array>

namespace vesper {

namespace {
bool Covers(const Rect& outer, const Rect& inner) noexcept {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}
}  // namespace

bool IsShellWindowClass(std::string_view className) noexcept {
    // The desktop (Progman, and WorkerW behind the icons or the wallpaper),
    // the taskbar and the taskbars of the other monitors.
    constexpr std::array<std::string_view, 4> shell{"Progman", "WorkerW", "Shell_TrayWnd",
                                                    "Shell_SecondaryTrayWnd"};
    for (std::string_view name : shell)
        if (className == name) return true;
    return false;
}

bool FullScreenInFront(const FrontWindow& front, bool shellSaysFullScreen, const Rect& clockMonitor,
                       std::span<const MonitorArea> monitors) noexcept {
    if (!front.visible || front.minimised || front.own || IsShellWindowClass(front.className)) return false;
    if (clockMonitor.Width() <= 0 || clockMonitor.Height() <= 0) return false;
    if (Covers(front.client, clockMonitor)) return true;
    if (!shellSaysFullScreen) return false;
    const MonitorArea* own = MonitorOf(front.bounds, monitors);
    return own && own->monitor == clockMonitor;
}

bool ShellStateIsFullScreen(int userNotificationState) noexcept {
    return userNotificationState == 2 || userNotificationState == 3 || userNotificationState == 4;
}

}  // namespace vesper
