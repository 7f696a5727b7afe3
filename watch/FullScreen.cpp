#include "watch/FullScreen.h"

#include <array>

namespace vesper {

namespace {
bool Covers(const Rect& outer, const Rect& inner) noexcept {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}
bool Overlap(const Rect& a, const Rect& b) noexcept {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Empty(const Rect& r) noexcept {
    return r.Width() <= 0 || r.Height() <= 0;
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

WindowVerdict JudgeWindow(const FrontWindow& w, const Rect& clockMonitor,
                          std::span<const MonitorArea> monitors) noexcept {
    if (Empty(clockMonitor)) return WindowVerdict::LookBelow;
    if (!w.visible || w.minimised || w.clickThrough || Empty(w.bounds) || IsShellWindowClass(w.className))
        return WindowVerdict::LookBelow;
    if (!w.own) {
        if (!w.maximised && Covers(w.client, clockMonitor)) return WindowVerdict::FullScreen;
        if (Covers(w.bounds, clockMonitor) && !(w.maximised && w.captioned))
            return WindowVerdict::FullScreenIfShellSays;
    }
    // Not covering: does the user see it on this monitor?
    bool onMonitor = false;
    if (w.maximised) {
        const MonitorArea* home = MonitorOf(w.bounds, monitors);
        onMonitor = home && home->monitor == clockMonitor;
    } else {
        // The client area: the frame's invisible resize borders reach a few
        // pixels onto the next monitor.
        onMonitor = !Empty(w.client) && Overlap(w.client, clockMonitor);
    }
    if (!onMonitor) return WindowVerdict::LookBelow;
    if (w.own) return WindowVerdict::InFront;
    if (w.topmost || w.tool) return WindowVerdict::LookBelow;
    return WindowVerdict::InFront;
}

InFront JudgeZOrder(std::size_t count, const std::function<FrontWindow(std::size_t, std::string&)>& describe,
                    const std::function<bool(std::size_t)>& cloaked,
                    const std::function<bool()>& shellSaysFullScreen, const Rect& clockMonitor,
                    std::span<const MonitorArea> monitors) {
    std::string className;
    for (std::size_t i = 0; i < count; ++i) {
        const WindowVerdict verdict = JudgeWindow(describe(i, className), clockMonitor, monitors);
        if (verdict == WindowVerdict::LookBelow || cloaked(i)) continue;
        switch (verdict) {
            case WindowVerdict::FullScreen:
                return {true, i};
            case WindowVerdict::FullScreenIfShellSays:
                return {shellSaysFullScreen(), i};
            default:
                return {false, i};
        }
    }
    return {};
}

bool ShellStateIsFullScreen(int userNotificationState) noexcept {
    return userNotificationState == 2 || userNotificationState == 3 || userNotificationState == 4;
}

}  // namespace vesper
