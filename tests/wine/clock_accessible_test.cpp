// The clock window as a screen reader finds it, in-process under Wine: its
// name through AccessibleObjectFromWindow and get_accName (the shown time
// and its correction), its role, the caption left alone, nothing loaded
// before a client asks, and the name's change announced from the frame once
// a minute, only after a client asked.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: oleacc.h needs its types.
#include <oleacc.h>

#include <string>
#include <vector>

#include "clockface/RectMath.h"
#include "mainwindow/ClockAccessible.h"
#include "tests/support/wine_program_forms.h"
#include "win32/SystemLibrary.h"

namespace vesper::win {
namespace {

class SetClock final : public WallClock {
public:
    LocalDateTime Now() override { return now; }
    LocalDateTime now{2026, 12, 5, 10, 10, 30, 0};
};

using FromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
using FreeStringFn = void(WINAPI*)(BSTR);

// The name-change events of one window's client object, from a WinEvent
// hook of this thread; a marker event on another object id tells that
// everything raised before it has arrived.
class NameChanges {
public:
    explicit NameChanges(HWND window) {
        window_ = window;
        count_ = 0;
        hook_ = ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                  &NameChanges::Event, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~NameChanges() {
        if (hook_) ::UnhookWinEvent(hook_);
    }
    bool Hooked() const { return hook_ != nullptr; }
    // The events counted once every event raised so far has come.
    int Count() {
        markerSeen_ = false;
        ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, kMarker, CHILDID_SELF);
        for (int i = 0; i < 100000 && !markerSeen_; ++i) {
            DispatchQueued();
            if (!markerSeen_) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        EXPECT_TRUE(markerSeen_) << "the marker event never came";
        return count_;
    }

private:
    static constexpr LONG kMarker = 0x4D41524B;
    static void CALLBACK Event(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
        if (hwnd != window_) return;
        if (object == kMarker) markerSeen_ = true;
        if (object == OBJID_CLIENT && child == CHILDID_SELF) ++count_;
    }
    static inline HWND window_ = nullptr;
    static inline int count_ = 0;
    static inline bool markerSeen_ = false;
    HWINEVENTHOOK hook_ = nullptr;
};

class AccessibleTest : public ProgramFormsTest {
protected:
    void SetUp() override { StartProgram(L"vesper_accessible", clock, Forms::ClockOnly); }

    // The clock window's object as a client holds it (null on failure).
    IAccessible* HoldObject() {
        if (!oleacc) oleacc = SystemLibrary(L"oleacc.dll");
        auto fromWindow = oleacc.Find<FromWindowFn>("AccessibleObjectFromWindow");
        IAccessible* object = nullptr;
        if (!fromWindow || FAILED(fromWindow(main->Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                             __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
            return nullptr;
        return object;
    }

    // What a screen reader reads for the clock window (or `window`).
    std::wstring ReadName(LONG* role = nullptr, HWND window = nullptr) {
        if (!oleacc) oleacc = SystemLibrary(L"oleacc.dll");
        if (!oleaut32) oleaut32 = SystemLibrary(L"oleaut32.dll");
        auto fromWindow = oleacc.Find<FromWindowFn>("AccessibleObjectFromWindow");
        auto freeString = oleaut32.Find<FreeStringFn>("SysFreeString");
        if (!fromWindow || !freeString) {
            ADD_FAILURE() << "no oleacc";
            return {};
        }
        IAccessible* object = nullptr;
        const HRESULT hr = fromWindow(window ? window : main->Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                      __uuidof(IAccessible), reinterpret_cast<void**>(&object));
        if (FAILED(hr) || !object) {
            ADD_FAILURE() << "AccessibleObjectFromWindow: " << std::hex << hr;
            return {};
        }
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        std::wstring text;
        EXPECT_EQ(object->get_accName(self, &name), S_OK);
        if (name) text = name;
        freeString(name);
        if (role) {
            VARIANT r{};
            EXPECT_EQ(object->get_accRole(self, &r), S_OK);
            *role = r.vt == VT_I4 ? r.lVal : -1;
        }
        object->Release();
        return text;
    }

    SetClock clock;
    SystemLibrary oleacc, oleaut32;
};

TEST_F(AccessibleTest, NothingIsLoadedUntilAClientAsks) {
    main->tmrjikanTimer();
    EXPECT_FALSE(main->Accessible().Asked());
    EXPECT_EQ(::GetModuleHandleW(L"oleacc.dll"), nullptr) << "oleacc before any client";
    ReadName();
    EXPECT_TRUE(main->Accessible().Asked());
}

TEST_F(AccessibleTest, NameIsTheShownTimeWithItsCorrection) {
    LONG role = 0;
    EXPECT_EQ(ReadName(&role), L"10時10分");
    EXPECT_EQ(role, ROLE_SYSTEM_CLOCK);
    main->State.MinOffset = 1;
    main->State.SecOffset = 41;
    EXPECT_EQ(ReadName(), L"10時12分 (+1分41秒 補正)") << "read afresh at each request";
    main->State.MinOffset = -1;
    main->State.SecOffset = -41;
    EXPECT_EQ(ReadName(), L"10時08分 (-1分41秒 補正)");
    EXPECT_EQ(WindowText(main->Handle()), L"Vesper") << "the caption stays";
}

// The face's panel fills the window: its object is the clock's, which is
// one thing (no children to walk into) and answers a hit test over the face
// itself, so a reader that finds the face under the pointer reads the time.
TEST_F(AccessibleTest, TheFaceUnderThePointerIsTheClock) {
    main->SetBounds(200, 150, 125, 125);
    main->Show();
    EXPECT_EQ(ReadName(nullptr, main->Panel1.Handle()), L"10時10分");
    IAccessible* object = HoldObject();
    ASSERT_NE(object, nullptr);
    LONG children = -1;
    EXPECT_EQ(object->get_accChildCount(&children), S_OK);
    EXPECT_EQ(children, 0);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT first{};
    EXPECT_EQ(object->accNavigate(NAVDIR_FIRSTCHILD, self, &first), S_FALSE);
    EXPECT_EQ(first.vt, VT_EMPTY);
    const Rect disc = Offset(main->DiscInWindow(), {main->Left(), main->Top()});
    const Point centre = CentreOf(disc);
    VARIANT hit{};
    EXPECT_EQ(object->accHitTest(centre.x, centre.y, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, CHILDID_SELF);
    object->Release();
}

TEST_F(AccessibleTest, NameIsReadWhileTheClockIsHidden) {
    main->Show();
    main->tmrjikanTimer();
    main->pmHihyojiClick();
    ASSERT_FALSE(main->Visible());
    clock.now.minute = 45;
    EXPECT_EQ(ReadName(), L"10時45分") << "the clock's time now, not the last frame's";
}

TEST_F(AccessibleTest, NameChangeIsAnnouncedOncePerMinuteAfterAClientAsked) {
    NameChanges changes(main->Handle());
    ASSERT_TRUE(changes.Hooked());
    main->tmrjikanTimer();
    clock.now.minute = 11;
    main->tmrjikanTimer();
    EXPECT_EQ(changes.Count(), 0) << "no client has asked yet";

    ReadName();
    clock.now.second = 59;
    main->tmrjikanTimer();
    EXPECT_EQ(changes.Count(), 0) << "the same minute";
    clock.now.minute = 12;
    clock.now.second = 0;
    main->tmrjikanTimer();
    main->tmrjikanTimer();
    EXPECT_EQ(changes.Count(), 1) << "a new minute, once";
    main->State.SecOffset = 5;
    main->tmrjikanTimer();
    EXPECT_EQ(changes.Count(), 2) << "a new correction";
}

// A client may hold the object past the window's end: it answers from then
// on as a window's standard object does (here: the window is gone), and
// letting it go is safe.
TEST_F(AccessibleTest, AnObjectHeldPastTheWindowsEndIsSafe) {
    IAccessible* object = HoldObject();
    ASSERT_NE(object, nullptr);
    App().DestroyForms();
    formmein = nullptr;
    main = nullptr;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT hr = object->get_accName(self, &name);
    if (SUCCEEDED(hr) && name) {
        EXPECT_EQ(std::wstring(name).find(L"時"), std::wstring::npos) << "no clock's name once it is gone";
        oleaut32 = SystemLibrary(L"oleaut32.dll");
        if (auto freeString = oleaut32.Find<FreeStringFn>("SysFreeString")) freeString(name);
    }
    VARIANT role{};
    EXPECT_EQ(object->get_accRole(self, &role), S_OK) << "still a clock";
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLOCK);
    EXPECT_EQ(object->Release(), 0u) << "the client's was the last reference";
}

// oleacc's calls as a test gives them: each outcome the two can have.
struct FakeOleAcc {
    static inline HRESULT createResult = S_OK;
    static inline LRESULT objectResult = 1;
    static inline int creates = 0;
    static inline IUnknown* handedOut = nullptr;
    static HRESULT WINAPI Create(HWND, LONG object, REFIID, void** out) {
        ++creates;
        EXPECT_EQ(object, OBJID_CLIENT);
        *out = nullptr;
        if (FAILED(createResult)) return createResult;
        // The real standard object of a window of this thread's own.
        return CreateStdAccessibleObjectOf(out);
    }
    static LRESULT WINAPI Result(REFIID, WPARAM, IUnknown* object) {
        handedOut = object;
        return objectResult;
    }
    static HRESULT CreateStdAccessibleObjectOf(void** out);
    static HWND window;
};
HWND FakeOleAcc::window = nullptr;
HRESULT FakeOleAcc::CreateStdAccessibleObjectOf(void** out) {
    static SystemLibrary real(L"oleacc.dll");
    auto create = real.Find<decltype(ClockAccessible::Calls::createStdObject)>("CreateStdAccessibleObject");
    return create ? create(window, OBJID_CLIENT, __uuidof(IAccessible), out) : E_FAIL;
}

TEST_F(AccessibleTest, OnlyTheClientObjectIsAnsweredAndFailuresLeaveTheDefault) {
    FakeOleAcc::window = main->Handle();
    struct Case {
        LPARAM object;
        HRESULT create;
        LRESULT result;
        bool answered;
        const char* what;
    } const cases[] = {
        {static_cast<LPARAM>(OBJID_CLIENT), S_OK, 7, true, "the client object"},
        {static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT)), S_OK, 7, true, "its id not sign-extended"},
        {static_cast<LPARAM>(OBJID_WINDOW), S_OK, 7, false, "the window's frame: the default"},
        {static_cast<LPARAM>(-25), S_OK, 7, false, "UI Automation's root (UiaRootObjectId): the default"},
        {static_cast<LPARAM>(OBJID_CLIENT), E_OUTOFMEMORY, 7, false, "no standard object"},
        {static_cast<LPARAM>(OBJID_CLIENT), S_OK, E_OUTOFMEMORY, true, "the error code goes to the client"},
    };
    for (const Case& c : cases) {
        FakeOleAcc::createResult = c.create;
        FakeOleAcc::objectResult = c.result;
        FakeOleAcc::creates = 0;
        FakeOleAcc::handedOut = nullptr;
        ClockAccessible accessible([] { return ClockWords{}; }, {&FakeOleAcc::Create, &FakeOleAcc::Result});
        const std::optional<LRESULT> answer = accessible.GetObject(main->Handle(), 0, c.object);
        EXPECT_EQ(answer.has_value(), c.answered) << c.what;
        if (answer) {
            EXPECT_EQ(*answer, c.result) << c.what;
        }
        EXPECT_EQ(accessible.Asked(), c.answered) << c.what;
        if (c.answered) {
            EXPECT_NE(FakeOleAcc::handedOut, nullptr) << c.what;
        }
    }
}

}  // namespace
}  // namespace vesper::win
