// A plain child window of one colour that hosts windowless image controls:
// it paints their pictures, routes mouse input over them to their events,
// and shows their hints as tooltips.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "clockface/Color.h"
#include "win32/Handles.h"
#include "win32/WindowBinding.h"

namespace vesper::win {

class ImageControl;

class Panel : private MessageTarget {
public:
    Panel(int left, int top, int width, int height, Color color);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Creates the window as a child of parent (once).
    void Create(HWND parent);
    HWND Handle() const noexcept { return window_.Handle(); }
    // Moves and sizes the panel (pixels of its parent's client area).
    void SetBounds(int left, int top, int width, int height);

    Color GetColor() const noexcept { return color_; }
    void SetColor(Color color);

    // Hosts image (not owned; it must outlive the panel's window).
    void Add(ImageControl& image);
    void Remove(ImageControl& image) noexcept;
    // Re-reads the images' hints into the tooltip.
    void UpdateHints();
    HWND Tooltip() const noexcept { return tooltip_.get(); }
    // WM_GETOBJECT's answer, when it gives one; otherwise the system's.
    std::function<std::optional<LRESULT>(WPARAM, LPARAM)> OnGetObject;

private:
    friend class ImageControl;
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint();
    // Hands a mouse message to the tooltip, which shows the hint of the
    // image under the mouse once it rests.
    void RelayToTooltip(UINT msg, WPARAM wp, LPARAM lp) const noexcept;
    // Takes the images' hints out of the tooltip (UpdateHints puts them back).
    void RemoveHints() noexcept;
    ImageControl* ImageAt(int x, int y) const noexcept;
    static LRESULT CALLBACK TooltipProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                        DWORD_PTR self);

    RECT bounds_;
    Color color_;
    UniqueBrush brush_;
    UniqueWindow tooltip_;
    std::vector<ImageControl*> images_;
    ImageControl* captured_ = nullptr;
    BoundWindow window_;  // last: destroyed first
};

}  // namespace vesper::win
