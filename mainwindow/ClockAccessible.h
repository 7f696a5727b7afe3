// The clock window as accessibility clients see it: a clock (its role) whose
// name is the time it shows with its correction, read afresh at each request
// and announced as changed when a frame shows a new minute. Nothing of it is
// loaded until a client asks for the window's object (WM_GETOBJECT with
// OBJID_CLIENT): then oleacc, from the system folder, makes the window's
// standard object, which answers everything but the name and the role.
#pragma once

#include <windows.h>
// windows.h first: unknwn.h needs its types.
#include <unknwn.h>

#include <functional>
#include <optional>
#include <utility>

#include "mainwindow/ClockName.h"

namespace vesper {

class ClockAccessible {
public:
    // What the clock shows at the moment of the request.
    using WordsSource = std::function<ClockWords()>;
    // Where oleacc's two calls come from; tests replace them (null: oleacc's
    // from the system folder, loaded at the first request).
    struct Calls {
        HRESULT(WINAPI* createStdObject)(HWND, LONG, REFIID, void**) = nullptr;
        LRESULT(WINAPI* resultFromObject)(REFIID, WPARAM, IUnknown*) = nullptr;
    };

    explicit ClockAccessible(WordsSource words) : ClockAccessible(std::move(words), Calls{}) {}
    ClockAccessible(WordsSource words, Calls calls);
    ~ClockAccessible();
    ClockAccessible(const ClockAccessible&) = delete;
    ClockAccessible& operator=(const ClockAccessible&) = delete;

    // WM_GETOBJECT: the answer for the client object, or nothing for any
    // other object and when oleacc cannot be had (the window's default
    // answer then stands).
    std::optional<LRESULT> GetObject(HWND window, WPARAM wp, LPARAM lp);
    // Whether a client has had the object.
    bool Asked() const noexcept { return object_ != nullptr; }
    // A frame showed `words`: after a client has asked, tells clients when
    // the name changed.
    void Shown(HWND window, const ClockWords& words);
    // The window goes: clients that still hold the object get the standard
    // answers from now on.
    void Detach() noexcept;

private:
    class Object;
    WordsSource words_;
    Calls calls_;
    Object* object_ = nullptr;  // one reference, held until Detach
    std::optional<ClockWords> announced_;
};

}  // namespace vesper
