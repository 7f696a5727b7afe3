#include "tray/TaskTrayMini.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "clockface/Utf8.h"

namespace vesper {

namespace {

std::size_t Cp932Width(char32_t cp) {
    return (cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F)) ? 1 : 2;
}

}  // namespace

std::size_t Cp932Length(std::string_view utf8) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        auto [len, cp] = NextUtf8Char(utf8, i);
        bytes += Cp932Width(cp);
        i += len;
    }
    return bytes;
}

std::string CutTipToCp932(std::string_view utf8, std::size_t maxBytes) {
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto [len, cp] = NextUtf8Char(utf8, i);
        if (bytes + Cp932Width(cp) > maxBytes) break;
        bytes += Cp932Width(cp);
        i += len;
    }
    return std::string(utf8.substr(0, i));
}

// --- TrayUnit ---------------------------------------------------------------

TTaskTrayMini* TrayUnit::Find(std::intptr_t wParam) const {
    // The shell's WParam carries the 32-bit id; compare as the list stores it.
    const auto id =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uintptr_t>(wParam)));
    for (const Entry& e : trayList_) {
        if (e.id == id) return e.object;  // first match; null if that one is gone
    }
    return nullptr;
}

std::int32_t TrayUnit::Register(TTaskTrayMini& tray) {
    std::int32_t id = 1;
    if (!trayList_.empty()) {
        const std::int32_t last = trayList_.back().id;
        if (last == std::numeric_limits<std::int32_t>::max())
            throw std::overflow_error("No tray icon id left");
        id = last + 1;
    }
    trayList_.push_back(Entry{id, &tray});
    return id;
}

bool TrayUnit::TaskbarCreated() {
    bool all = true;
    for (const Entry& e : trayList_)
        if (e.object && e.object->IconAdded() && !e.object->TaskbarCreated()) all = false;
    return all;
}

void TrayUnit::RemoveIcons() {
    for (const Entry& e : trayList_)
        if (e.object) e.object->RemoveIcon();
}

void TrayUnit::RetryTick() {
    bool pending = false;
    for (const Entry& e : trayList_) {
        if (!e.object || e.object->retriesLeft_ <= 0) continue;
        e.object->RetryAdd();
        pending = pending || e.object->retriesLeft_ > 0;
    }
    if (!pending) platform_.StopRetryTimer();
}

void TrayUnit::Unregister(TTaskTrayMini& tray) noexcept {
    // The entry stays so ids keep counting on; only its object goes.
    for (Entry& e : trayList_) {
        if (e.object == &tray) e.object = nullptr;
    }
    if (CallbackWindow.CurrentTray == &tray) CallbackWindow.CurrentTray = nullptr;
}

// --- TMyCallback ------------------------------------------------------------

void TMyCallback::RetryTimer() {
    unit_.RetryTick();
}

void TMyCallback::WMTaskTray(std::intptr_t wParam, std::intptr_t lParam) {
    TTaskTrayMini* found = unit_.Find(wParam);
    if (!found) return;
    CurrentTray = found;
    TrayPlatform& platform = unit_.Platform();
    const TrayPoint at = platform.CursorPos();

    // Everything is taken from the component before any call: the event or a
    // nested message may change CurrentTray or even destroy the component.
    TTaskTrayMini& tray = *found;
    using B = TTaskTrayMini::TMouseButton;
    auto raise = [&](const TTaskTrayMini::TMouseEvent& event, bool enabled, B button,
                     TTaskTrayMini::TShiftState shift) {
        if (!event || !enabled) return;
        TTaskTrayMini::TMouseEvent call = event;
        platform.SetForeground(tray.OwnerHandle());
        call(tray, button, shift, at.x, at.y);
        platform.ProcessMessages();
    };

    switch (lParam) {
        case kTrayLButtonDown:
            raise(tray.OnMouseDown, tray.EnableMouseDown, B::mbLeft, TTaskTrayMini::ssLeft);
            break;
        case kTrayLButtonUp:
            raise(tray.OnMouseUp, tray.EnableMouseUp, B::mbLeft, TTaskTrayMini::ssLeft);
            break;
        case kTrayRButtonUp: {  // the menu, whatever the Enable flags say
            if (!tray.popupMenuR_) break;
            PopupMenuRef menu = tray.popupMenuR_;
            platform.SetForeground(tray.OwnerHandle());
            if (menu) menu.get()->Popup(at.x, at.y);
            platform.ProcessMessages();
            break;
        }
        case kTrayMButtonDown:
            raise(tray.OnMMouseDown, tray.EnableMMouseDown, B::mbMiddle, TTaskTrayMini::ssMiddle);
            break;
        case kTrayMButtonUp:
            raise(tray.OnMMouseUp, tray.EnableMMouseUp, B::mbMiddle, TTaskTrayMini::ssMiddle);
            break;
        case kTrayMouseMove:
            tray.PointerRests();
            break;
        default:  // right press, double clicks
            break;
    }
}

// --- TTaskTrayMini ----------------------------------------------------------

TTaskTrayMini::TTaskTrayMini(NativeWindow owner, TrayUnit& unit)
    : TTaskTrayMini([owner] { return owner; }, unit) {}

TTaskTrayMini::TTaskTrayMini(std::function<NativeWindow()> owner, TrayUnit& unit)
    : unit_(unit), owner_(std::move(owner)) {
    iconId_ = unit_.Register(*this);
    notifyData_.uCallbackMessage = WM_TASKTRAY;
    notifyData_.uID = static_cast<std::uint32_t>(iconId_);
}

TTaskTrayMini::~TTaskTrayMini() {
    unit_.Unregister(*this);
    // An icon left behind would linger in the notification area with nobody
    // to answer it.
    if (added_) {
        try {
            unit_.Platform().NotifyIcon(NotifyCall::Delete, notifyData_);
        } catch (...) {
        }
    }
}

bool TTaskTrayMini::SetIcon(std::uint8_t Kind, NativeIcon Icon, std::string_view Tip) {
    // A delete must name the window the icon was added with, and must not
    // create a callback window while the owner is being torn down.
    NativeWindow callback = (Kind == 2 && notifyData_.hWnd)
                                ? notifyData_.hWnd
                                : unit_.Platform().CallbackHandle(OwnerHandle(), unit_.CallbackWindow);
    notifyData_.hWnd = callback;
    notifyData_.uID = static_cast<std::uint32_t>(iconId_);
    notifyData_.uFlags =
        NotifyIconRecord::kFlagMessage | NotifyIconRecord::kFlagIcon | NotifyIconRecord::kFlagTip;
    notifyData_.hIcon = Icon;
    notifyData_.uCallbackMessage = WM_TASKTRAY;
    notifyData_.szTip = CutTipToCp932(Tip);

    switch (Kind) {
        case 0:
            added_ = true;
            return Add();
        case 1:
            return unit_.Platform().NotifyIcon(NotifyCall::Modify, notifyData_);
        case 2:
            added_ = false;
            retriesLeft_ = 0;
            return unit_.Platform().NotifyIcon(NotifyCall::Delete, notifyData_);
        default:
            return false;
    }
}

bool TTaskTrayMini::Add() {
    if (unit_.Platform().NotifyIcon(NotifyCall::Add, notifyData_)) {
        retriesLeft_ = 0;
        return true;
    }
    retriesLeft_ = kAddRetryTries;
    unit_.Platform().StartRetryTimer(kAddRetryIntervalMs);
    return false;
}

void TTaskTrayMini::RetryAdd() {
    if (!added_ || retriesLeft_ <= 0) {
        retriesLeft_ = 0;
        return;
    }
    --retriesLeft_;
    notifyData_.hWnd = unit_.Platform().CallbackHandle(OwnerHandle(), unit_.CallbackWindow);
    if (unit_.Platform().NotifyIcon(NotifyCall::Modify, notifyData_) ||
        unit_.Platform().NotifyIcon(NotifyCall::Add, notifyData_))
        retriesLeft_ = 0;
}

void TTaskTrayMini::PointerRests() {
    if (!TipAtRest || !added_) return;
    std::string tip = CutTipToCp932(TipAtRest());
    // Moves come many a second; the words change once a minute.
    if (tip == notifyData_.szTip) return;
    const std::string before = std::move(notifyData_.szTip);
    notifyData_.szTip = std::move(tip);
    if (!unit_.Platform().NotifyIcon(NotifyCall::Modify, notifyData_)) notifyData_.szTip = before;
}

bool TTaskTrayMini::TaskbarCreated() {
    if (!added_) return false;
    // The callback window may have been re-made since; ask for it again.
    notifyData_.hWnd = unit_.Platform().CallbackHandle(OwnerHandle(), unit_.CallbackWindow);
    return Add();
}

bool TTaskTrayMini::RemoveIcon() {
    if (!added_) return false;
    return SetIcon(2, notifyData_.hIcon, notifyData_.szTip);
}

}  // namespace vesper
