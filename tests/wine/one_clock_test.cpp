// One clock per settings file, in-process under Wine: the first lock of a
// settings path is free and every later one for the same path (in any case)
// finds it taken until the first ends; a later start's call reaches the
// running clock's window, also when it came before the clock listened.
#include <gtest/gtest.h>
#include <windows.h>

#include "mainwindow/OneClock.h"

namespace vesper {
namespace {

constexpr UINT kCalled = WM_APP + 7;

// Waits up to two seconds for kCalled in this thread's queue; counts them.
int CallsReceived(HWND window) {
    int calls = 0;
    for (int i = 0; i < 40; ++i) {
        MSG msg;
        while (::PeekMessageW(&msg, window, kCalled, kCalled, PM_REMOVE)) ++calls;
        if (calls) {
            ::Sleep(100);  // and nothing more than one per call
            while (::PeekMessageW(&msg, window, kCalled, kCalled, PM_REMOVE)) ++calls;
            return calls;
        }
        ::Sleep(50);
    }
    return calls;
}

struct MessageWindow {
    MessageWindow()
        : hwnd(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {
    }
    ~MessageWindow() { ::DestroyWindow(hwnd); }
    HWND hwnd;
};

TEST(OneClock, TakenOnlyWhileTheFirstRuns) {
    const std::wstring path = L"C:\\Clock test\\Vesperdial.ini";
    {
        OneClock first(path);
        EXPECT_FALSE(first.Taken());
        OneClock second(path);
        EXPECT_TRUE(second.Taken());
        OneClock sameInOtherCase(L"c:\\CLOCK TEST\\vesperdial.ini");
        EXPECT_TRUE(sameInOtherCase.Taken());
        OneClock otherFolder(L"C:\\Clock test 2\\Vesperdial.ini");
        EXPECT_FALSE(otherFolder.Taken());
    }
    OneClock afterwards(path);
    EXPECT_FALSE(afterwards.Taken()) << "the lock goes with the clock that held it";
}

TEST(OneClock, LaterStartsReachTheRunningClock) {
    MessageWindow window;
    ASSERT_TRUE(window.hwnd);
    const std::wstring path = L"C:\\Clock call\\Vesperdial.ini";
    OneClock first(path);
    ASSERT_FALSE(first.Taken());
    {
        // A start that came while the first was still starting.
        OneClock early(path);
        ASSERT_TRUE(early.Taken());
        early.CallRunningClock();
    }
    first.Listen(window.hwnd, kCalled);
    EXPECT_EQ(CallsReceived(window.hwnd), 1);
    for (int i = 0; i < 2; ++i) {
        OneClock later(path);
        ASSERT_TRUE(later.Taken());
        later.CallRunningClock();
        EXPECT_EQ(CallsReceived(window.hwnd), 1) << i;
    }
    // A clock of another settings file hears nothing of them.
    OneClock other(L"C:\\Other\\Vesperdial.ini");
    other.Listen(window.hwnd, kCalled + 1);
    OneClock later(path);
    later.CallRunningClock();
    EXPECT_EQ(CallsReceived(window.hwnd), 1);
    MSG msg;
    EXPECT_FALSE(::PeekMessageW(&msg, window.hwnd, kCalled + 1, kCalled + 1, PM_REMOVE));
}

TEST(OneClock, NoPathNoLock) {
    OneClock a(L"");
    OneClock b(L"");
    EXPECT_FALSE(a.Taken());
    EXPECT_FALSE(b.Taken());
}

}  // namespace
}  // namespace vesper
