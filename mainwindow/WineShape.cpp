#include "mainwindow/WineShape.h"

#include "mainwindow/formmein.h"
#include "win32/Handles.h"
#include "win32/Wine.h"

namespace vesper {

namespace {
// Tests switch the repair off to run the path Windows takes.
bool RepairOn() {
    return win::RunningOnWine() && Tformmein::Env().wineShapeRepair;
}
}  // namespace

void WineShapeRepair::WindowMoved() noexcept {
    if (!RepairOn()) return;
    RECT window{};
    if (!::GetWindowRect(window_.Handle(), &window)) return;
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT part{};
    ::IntersectRect(&part, &window, &screen);
    ::OffsetRect(&part, -window.left, -window.top);
    if (::EqualRect(&part, &onScreen_)) return;
    onScreen_ = part;
    pending_ = true;
}

void WineShapeRepair::FrameShown() {
    if (!pending_ || !RepairOn()) return;
    if (!window_.Visible()) return;
    pending_ = false;
    HWND hwnd = window_.Handle();
    win::UniqueRegion disc = window_.DiscRegion();
    if (!disc) return;
    const std::int32_t mode = AppliedLayerMode(window_.State.LayerMode);
    if (window_.User32Module && (mode == LayerColorKey || mode == LayerColorKeyAndAlpha)) {
        window_.RegionHeldByWindow.Set(hwnd, {}, false);  // the system deletes the disc
        ::RedrawWindow(hwnd, nullptr, nullptr,
                       RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    window_.RegionHeldByWindow.Set(hwnd, std::move(disc), true);
}

bool WineShapeRepair::PaintFrame() {
    if (!RepairOn()) return false;
    HWND hwnd = window_.Handle();
    const win::WindowDc frame(hwnd, win::WindowDc::WholeWindow);
    const HDC dc = frame.get();
    if (!dc) return true;
    RECT window{}, client{};
    ::GetWindowRect(hwnd, &window);
    ::GetClientRect(hwnd, &client);
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ::OffsetRect(&client, -window.left, -window.top);
    ::OffsetRect(&window, -window.left, -window.top);
    ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    win::UniqueBrush key(::CreateSolidBrush(win::ColorToRGB(window_.State.KeyColor)));
    ::FillRect(dc, &window, key.get());
    return true;
}

}  // namespace vesper
