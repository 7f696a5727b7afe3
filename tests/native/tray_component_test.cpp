// The tray component against a fake shell: id numbering, the record sent for
// each kind, the mouse-message table with its gates, and the tip limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tray/TaskTrayMini.h"

namespace vesper {
namespace {

NativeWindow Handle(std::uintptr_t v) {
    return reinterpret_cast<NativeWindow>(v);
}
std::string Hex(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#zx", reinterpret_cast<std::size_t>(p));
    return buf;
}

const NativeWindow kOwner = Handle(0x100);
const NativeWindow kOtherOwner = Handle(0x200);
const NativeWindow kCallback = Handle(0xC0);
const NativeIcon kIcon = reinterpret_cast<NativeIcon>(0x1C0);

// Logs every call as text so a test compares whole sequences.
class FakeShell final : public TrayPlatform {
public:
    std::vector<std::string> log;
    std::vector<NotifyIconRecord> records;
    TrayPoint cursor{40, 50};
    bool accept = true;
    std::function<void()> onForeground;
    std::vector<NativeWindow> callbackOwners;

    bool NotifyIcon(NotifyCall call, const NotifyIconRecord& r) override {
        static const char* names[] = {"add", "modify", "delete"};
        log.push_back(std::string(names[static_cast<int>(call)]) + " " + std::to_string(r.uID));
        records.push_back(r);
        return accept;
    }
    TrayPoint CursorPos() override { return cursor; }
    void SetForeground(NativeWindow w) override {
        log.push_back("foreground " + Hex(w));
        if (onForeground) onForeground();
    }
    void ProcessMessages() override { log.push_back("process"); }
    NativeWindow CallbackHandle(NativeWindow owner, TMyCallback&) override {
        callbackOwners.push_back(owner);
        return kCallback;
    }
    void StartRetryTimer(unsigned ms) override { log.push_back("timer " + std::to_string(ms)); }
    void StopRetryTimer() override { log.push_back("timer stop"); }
};

class Menu final : public PopupMenuTarget {
public:
    explicit Menu(std::vector<std::string>& log) : log_(log) {}
    void Popup(int x, int y) override {
        log_.push_back("popup " + std::to_string(x) + "," + std::to_string(y));
    }

private:
    std::vector<std::string>& log_;
};

using Tray = TTaskTrayMini;

std::string ButtonName(Tray::TMouseButton b) {
    return b == Tray::TMouseButton::mbLeft ? "left" : b == Tray::TMouseButton::mbMiddle ? "middle" : "right";
}

class TrayFixture : public ::testing::Test {
protected:
    FakeShell shell;
    TrayUnit unit{shell};

    // Hooks all four events of t to the log, named after the event.
    void Wire(Tray& t) {
        auto hook = [this, &t](const char* name) {
            return [this, &t, name](Tray& sender, Tray::TMouseButton b, Tray::TShiftState s, int x, int y) {
                shell.log.push_back(std::string(name) +
                                    (&sender == &t ? " id" + std::to_string(t.IconID()) : " ?") + " " +
                                    ButtonName(b) + " " + std::to_string(s) + " " + std::to_string(x) + "," +
                                    std::to_string(y));
            };
        };
        t.OnMouseUp = hook("OnMouseUp");
        t.OnMouseDown = hook("OnMouseDown");
        t.OnMMouseUp = hook("OnMMouseUp");
        t.OnMMouseDown = hook("OnMMouseDown");
    }
    void Send(std::intptr_t wParam, std::intptr_t lParam) { unit.CallbackWindow.WMTaskTray(wParam, lParam); }
};

// --- ids and TrayList --------------------------------------------------------

TEST_F(TrayFixture, IdsCountOnAfterADestroyAndTheDeadIdIsNeverReached) {
    Tray first(kOwner, unit);
    auto second = std::make_unique<Tray>(kOwner, unit);
    EXPECT_EQ(first.IconID(), 1);
    EXPECT_EQ(second->IconID(), 2);
    EXPECT_EQ(first.NotifyData().uID, 1u);
    EXPECT_EQ(second->NotifyData().uCallbackMessage, WM_TASKTRAY);

    Wire(*second);
    Send(2, 513);
    ASSERT_EQ(unit.CallbackWindow.CurrentTray, second.get());
    second.reset();
    EXPECT_EQ(unit.CallbackWindow.CurrentTray, nullptr);

    Tray third(kOwner, unit);
    EXPECT_EQ(third.IconID(), 3);
    ASSERT_EQ(unit.TrayList().size(), 3u);
    EXPECT_EQ(unit.TrayList()[0].id, 1);
    EXPECT_EQ(unit.TrayList()[1].id, 2);
    EXPECT_EQ(unit.TrayList()[2].id, 3);
    EXPECT_EQ(unit.TrayList()[1].object, nullptr);  // the entry stays, its component is gone
    EXPECT_EQ(unit.TrayList()[2].object, &third);

    shell.log.clear();
    Send(2, 513);
    Send(2, 517);
    EXPECT_TRUE(shell.log.empty());
}

TEST_F(TrayFixture, UnknownWParamIsIgnoredEvenAfterAHit) {
    Tray t(kOwner, unit);
    Wire(t);
    Menu menu(shell.log);
    t.SetPopupMenuR(&menu);
    Send(1, 513);
    ASSERT_EQ(unit.CallbackWindow.CurrentTray, &t);
    shell.log.clear();
    for (std::intptr_t w : {std::intptr_t{0}, std::intptr_t{-1}, std::intptr_t{2}, std::intptr_t{99}}) {
        for (std::intptr_t l : {513, 514, 517, 519, 520}) Send(w, l);
    }
    EXPECT_TRUE(shell.log.empty()) << shell.log.front();
    EXPECT_EQ(unit.CallbackWindow.CurrentTray, &t);
}

TEST_F(TrayFixture, WParamIsReadAsA32BitId) {
    if (sizeof(std::intptr_t) < 8) GTEST_SKIP() << "WParam is 32 bits here";
    Tray t(kOwner, unit);
    Wire(t);
    Send(static_cast<std::intptr_t>(0x100000001LL), 513);
    EXPECT_EQ(shell.log,
              (std::vector<std::string>{"foreground 0x100", "OnMouseDown id1 left 8 40,50", "process"}));
}

// --- the LParam table --------------------------------------------------------

struct Row {
    std::intptr_t lParam;
    std::vector<std::string> calls;
};

TEST_F(TrayFixture, EveryMouseMessageRow) {
    Tray t(kOwner, unit);
    Wire(t);
    Menu menu(shell.log);
    t.SetPopupMenuR(&menu);
    shell.cursor = {-7, 1203};  // a monitor left of the primary one
    const std::vector<std::string> none;
    const Row rows[] = {
        {512, none},  // WM_MOUSEMOVE
        {513, {"foreground 0x100", "OnMouseDown id1 left 8 -7,1203", "process"}},
        {514, {"foreground 0x100", "OnMouseUp id1 left 8 -7,1203", "process"}},
        {515, none},  // WM_LBUTTONDBLCLK
        {516, none},  // WM_RBUTTONDOWN
        {517, {"foreground 0x100", "popup -7,1203", "process"}},
        {518, none},  // WM_RBUTTONDBLCLK
        {519, {"foreground 0x100", "OnMMouseDown id1 middle 32 -7,1203", "process"}},
        {520, {"foreground 0x100", "OnMMouseUp id1 middle 32 -7,1203", "process"}},
        {521, none},  // WM_MBUTTONDBLCLK
        {0, none},
        {1024, none},
    };
    for (const Row& row : rows) {
        shell.log.clear();
        Send(1, row.lParam);
        EXPECT_EQ(shell.log, row.calls) << "LParam " << row.lParam;
    }
}

struct Gate {
    const char* name;
    bool Tray::*flag;
    std::intptr_t gated;  // the message this flag silences
};

TEST_F(TrayFixture, EachEnableFlagGatesOnlyItsOwnEvent) {
    const Gate gates[] = {
        {"EnableMouseDown", &Tray::EnableMouseDown, 513},
        {"EnableMouseUp", &Tray::EnableMouseUp, 514},
        {"EnableMMouseDown", &Tray::EnableMMouseDown, 519},
        {"EnableMMouseUp", &Tray::EnableMMouseUp, 520},
    };
    for (const Gate& g : gates) {
        TrayUnit fresh(shell);
        Tray t(kOwner, fresh);
        Wire(t);
        t.*g.flag = false;
        for (std::intptr_t l : {513, 514, 519, 520}) {
            shell.log.clear();
            fresh.CallbackWindow.WMTaskTray(1, l);
            if (l == g.gated)
                EXPECT_TRUE(shell.log.empty()) << g.name << " false, LParam " << l;
            else
                EXPECT_EQ(shell.log.size(), 3u) << g.name << " false, LParam " << l;
        }
    }
}

TEST_F(TrayFixture, UnassignedEventsDoNothingNotEvenForeground) {
    Tray t(kOwner, unit);
    t.OnMouseDown = [](Tray&, Tray::TMouseButton, Tray::TShiftState, int, int) {};
    for (std::intptr_t l : {514, 517, 519, 520}) Send(1, l);
    EXPECT_TRUE(shell.log.empty());
    Send(1, 513);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"foreground 0x100", "process"}));
}

TEST_F(TrayFixture, RightReleaseOpensTheMenuWhateverTheFlags) {
    Tray t(kOwner, unit);
    Menu menu(shell.log);
    t.SetPopupMenuR(&menu);
    t.EnableMouseUp = t.EnableMouseDown = t.EnableMMouseUp = t.EnableMMouseDown = false;
    Send(1, 517);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"foreground 0x100", "popup 40,50", "process"}));
}

TEST_F(TrayFixture, AMenuDestroyedIsForgottenAndNeverShown) {
    Tray t(kOwner, unit);
    {
        Menu menu(shell.log);
        t.SetPopupMenuR(&menu);
        EXPECT_EQ(t.PopupMenuR(), &menu);
    }
    EXPECT_EQ(t.PopupMenuR(), nullptr);
    Send(1, 517);
    EXPECT_TRUE(shell.log.empty());

    // Destroyed while the owner comes to the foreground: no popup of a dead menu.
    auto menu = std::make_unique<Menu>(shell.log);
    t.SetPopupMenuR(menu.get());
    shell.onForeground = [&] { menu.reset(); };
    Send(1, 517);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"foreground 0x100", "process"}));
    EXPECT_EQ(t.PopupMenuR(), nullptr);
}

TEST_F(TrayFixture, AComponentDestroyedBeforeItsMenuLeavesTheMenuUsable) {
    Menu menu(shell.log);
    {
        Tray t(kOwner, unit);
        t.SetPopupMenuR(&menu);
    }
    Tray other(kOwner, unit);
    other.SetPopupMenuR(&menu);
    Send(2, 517);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"foreground 0x100", "popup 40,50", "process"}));
}

TEST_F(TrayFixture, ANestedMessageDoesNotChangeTheCallInProgress) {
    Tray first(kOwner, unit);
    Tray second(kOtherOwner, unit);
    Wire(second);
    first.OnMouseDown = [&](Tray& sender, Tray::TMouseButton, Tray::TShiftState, int, int) {
        Send(2, 514);  // the shell reports another icon while the handler runs
        shell.log.push_back(&sender == &first ? "first sender" : "wrong sender");
    };
    Send(1, 513);
    EXPECT_EQ(shell.log,
              (std::vector<std::string>{"foreground 0x100", "foreground 0x200", "OnMouseUp id2 left 8 40,50",
                                        "process", "first sender", "process"}));
    EXPECT_EQ(unit.CallbackWindow.CurrentTray, &second);
}

TEST_F(TrayFixture, AHandlerMayDestroyItsOwnComponent) {
    auto t = std::make_unique<Tray>(kOwner, unit);
    t->OnMouseDown = [&](Tray&, Tray::TMouseButton, Tray::TShiftState, int, int) { t.reset(); };
    Send(1, 513);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"foreground 0x100", "process"}));
}

// --- SetIcon -----------------------------------------------------------------

TEST_F(TrayFixture, SetIconKindsChooseTheCallAndFillTheRecord) {
    Tray t(kOwner, unit);
    const std::pair<std::uint8_t, const char*> kinds[] = {{0, "add 1"}, {1, "modify 1"}, {2, "delete 1"}};
    for (auto [kind, call] : kinds) {
        shell.log.clear();
        shell.records.clear();
        EXPECT_TRUE(t.SetIcon(kind, kIcon, "Vesperdial"));
        EXPECT_EQ(shell.log, std::vector<std::string>{call});
        ASSERT_EQ(shell.records.size(), 1u);
        const NotifyIconRecord& r = shell.records[0];
        EXPECT_EQ(r.hWnd, kCallback);
        EXPECT_EQ(r.uID, 1u);
        EXPECT_EQ(r.uFlags, 7u);
        EXPECT_EQ(r.uCallbackMessage, 0x465u);
        EXPECT_EQ(r.hIcon, kIcon);
        EXPECT_EQ(r.szTip, "Vesperdial");
    }
    EXPECT_EQ(shell.callbackOwners.front(), kOwner);

    shell.log.clear();
    EXPECT_FALSE(t.SetIcon(3, nullptr, "x"));
    EXPECT_FALSE(t.SetIcon(255, kIcon, "y"));
    EXPECT_TRUE(shell.log.empty());
    EXPECT_EQ(t.NotifyData().szTip, "y");  // the record is still refreshed
    EXPECT_EQ(t.NotifyData().hIcon, kIcon);
}

TEST_F(TrayFixture, SetIconPassesTheShellsAnswerAndCutsTheTip) {
    Tray t(kOwner, unit);
    shell.accept = false;
    EXPECT_FALSE(t.SetIcon(0, kIcon, std::string(70, 'a')));
    EXPECT_EQ(shell.records.back().szTip, std::string(63, 'a'));
}

TEST_F(TrayFixture, TaskbarCreatedAddsTheIconAgainOnlyWhileItIsWanted) {
    Tray t(kOwner, unit);
    EXPECT_FALSE(t.TaskbarCreated());
    EXPECT_TRUE(shell.log.empty());

    shell.accept = false;  // the shell was not up yet at start
    t.SetIcon(0, kIcon, "tip");
    shell.accept = true;
    EXPECT_TRUE(t.TaskbarCreated());
    EXPECT_EQ(shell.log, (std::vector<std::string>{"add 1", "timer 2000", "add 1"}));
    EXPECT_EQ(t.AddRetriesLeft(), 0);
    EXPECT_EQ(shell.records.back().szTip, "tip");
    EXPECT_EQ(shell.records.back().hIcon, kIcon);

    t.SetIcon(2, kIcon, "tip");
    shell.log.clear();
    EXPECT_FALSE(t.TaskbarCreated());
    EXPECT_TRUE(shell.log.empty());
}

// The shell refuses adds until the given tick (0: the first add succeeds;
// -1: never). Each tick tries a modify first, in case the shell took the
// icon although it answered late, then an add.
struct RetryCase {
    const char* name;
    int acceptFromTick;
    int ticks;                              // timer ticks delivered
    int expectedRetriesLeft;                // after them
    std::vector<std::string> expectedTail;  // the log after the first add
};

TEST_F(TrayFixture, ARefusedAddIsRetriedEveryTwoSecondsForAMinute) {
    const RetryCase cases[] = {
        {"taken at once", 0, 0, 0, {}},
        {"taken at the third tick",
         3,
         3,
         0,
         {"timer 2000", "modify 1", "add 1", "modify 1", "add 1", "modify 1", "timer stop"}},
        {"never taken", -1, 31, 0, {}},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShell local;
        TrayUnit localUnit{local};
        Tray t(kOwner, localUnit);
        int tick = 0;
        local.accept = c.acceptFromTick == 0;
        t.SetIcon(0, kIcon, "tip");
        local.log.erase(local.log.begin());  // the first add
        for (tick = 1; tick <= c.ticks; ++tick) {
            local.accept = c.acceptFromTick > 0 && tick >= c.acceptFromTick;
            localUnit.CallbackWindow.RetryTimer();
        }
        EXPECT_EQ(t.AddRetriesLeft(), c.expectedRetriesLeft);
        if (c.acceptFromTick >= 0) {
            EXPECT_EQ(local.log, c.expectedTail);
        } else {
            // Thirty tries of a modify and an add, then the timer stops; a
            // tick after that tries nothing.
            ASSERT_EQ(local.log.size(), 1u + 30 * 2 + 2);
            EXPECT_EQ(local.log.front(), "timer 2000");
            EXPECT_EQ(local.log[1 + 29 * 2], "modify 1");
            EXPECT_EQ(local.log[1 + 29 * 2 + 1], "add 1");
            EXPECT_EQ(local.log[1 + 30 * 2], "timer stop");
            EXPECT_EQ(local.log.back(), "timer stop");
        }
    }
}

TEST_F(TrayFixture, ADeleteOrADestroyEndsTheRetries) {
    shell.accept = false;
    Tray deleted(kOwner, unit);
    deleted.SetIcon(0, kIcon, "a");
    {
        Tray destroyed(kOwner, unit);
        destroyed.SetIcon(0, kIcon, "b");
    }
    deleted.SetIcon(2, kIcon, "a");
    EXPECT_EQ(deleted.AddRetriesLeft(), 0);
    shell.log.clear();
    unit.CallbackWindow.RetryTimer();
    EXPECT_EQ(shell.log, std::vector<std::string>{"timer stop"}) << "nothing left to try";
}

TEST_F(TrayFixture, TheUnitAddsEveryWantedIconOnTaskbarCreatedAndRemovesThemAtSessionEnd) {
    Tray shown(kOwner, unit);
    Tray neverAdded(kOwner, unit);
    Tray removed(kOwner, unit);
    shown.SetIcon(0, kIcon, "a");
    removed.SetIcon(0, kIcon, "c");
    removed.SetIcon(2, kIcon, "c");
    shell.log.clear();
    EXPECT_TRUE(unit.TaskbarCreated());
    EXPECT_EQ(shell.log, std::vector<std::string>{"add 1"});
    shell.log.clear();
    unit.RemoveIcons();
    EXPECT_EQ(shell.log, std::vector<std::string>{"delete 1"});
    EXPECT_FALSE(shown.IconAdded());
    EXPECT_EQ(shell.records.back().hIcon, kIcon);
    EXPECT_EQ(shell.records.back().szTip, "a");
    shell.log.clear();
    unit.RemoveIcons();  // a second end of session: nothing more
    EXPECT_TRUE(shell.log.empty());
}

TEST_F(TrayFixture, DestroyRemovesAnIconStillShownButNoOther) {
    {
        Tray shown(kOwner, unit);
        shown.SetIcon(0, kIcon, "a");
        Tray removed(kOwner, unit);
        removed.SetIcon(0, kIcon, "b");
        removed.SetIcon(2, kIcon, "b");
        shell.log.clear();
    }
    EXPECT_EQ(shell.log, std::vector<std::string>{"delete 1"});
}

// --- the tip limit -----------------------------------------------------------

struct TipCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(TrayTip, CutsAtACharacterBoundaryWithin63Cp932Bytes) {
    const std::string a62(62, 'a'), a61(61, 'a');
    const std::string hiragana = "\xE3\x81\x82";  // U+3042, two bytes in CP932
    const std::string halfKana = "\xEF\xBD\xB1";  // U+FF71, one byte in CP932
    std::string kana32;
    for (int i = 0; i < 32; ++i) kana32 += hiragana;
    const TipCase cases[] = {
        {"empty", "", ""},
        {"63 whole", std::string(63, 'x'), std::string(63, 'x')},
        {"64 cut", std::string(64, 'x'), std::string(63, 'x')},
        {"double-byte ending at 63", a61 + hiragana, a61 + hiragana},
        {"double-byte across the edge", a62 + hiragana, a62},
        {"half-width kana is one byte", a62 + halfKana + "z", a62 + halfKana},
        {"32 double-byte keep 31", kana32, kana32.substr(0, 31 * 3)},
        {"stray byte counts two", a62 + "\xFF", a62},
    };
    for (const TipCase& c : cases) {
        const std::string cut = CutTipToCp932(c.in);
        EXPECT_EQ(cut, c.out) << c.name;
        EXPECT_LE(Cp932Length(cut), 63u) << c.name;
    }
    EXPECT_EQ(Cp932Length(kana32), 64u);
    EXPECT_EQ(Cp932Length(a62 + halfKana), 63u);
}

}  // namespace
}  // namespace vesper

namespace vesper {
namespace {

// --- the tip at rest -----------------------------------------------------------

// A move over the icon asks for the tip at rest; the shell hears of it only
// when it differs from the tip it has, and only for an added icon.
TEST_F(TrayFixture, TheTipAtRestIsSentWhenItChanges) {
    Tray t(kOwner, unit);
    std::string rest = "10:08";
    int asked = 0;
    t.TipAtRest = [&] {
        ++asked;
        return rest;
    };
    Send(1, kTrayMouseMove);
    EXPECT_EQ(asked, 0) << "no icon yet";
    ASSERT_TRUE(t.SetIcon(0, kIcon, "plain"));
    shell.log.clear();
    shell.records.clear();

    const struct {
        const char* rest;
        bool sent;
    } moves[] = {{"10:08", true}, {"10:08", false}, {"10:08", false}, {"10:09", true}, {"10:09", false}};
    for (const auto& m : moves) {
        rest = m.rest;
        const std::size_t before = shell.records.size();
        Send(1, kTrayMouseMove);
        EXPECT_EQ(shell.records.size() - before, m.sent ? 1u : 0u) << m.rest;
        if (m.sent) {
            EXPECT_EQ(shell.log.back(), "modify 1");
            EXPECT_EQ(shell.records.back().szTip, m.rest);
            EXPECT_EQ(shell.records.back().uFlags & NotifyIconRecord::kFlagTip, NotifyIconRecord::kFlagTip);
        }
    }
    EXPECT_EQ(t.NotifyData().szTip, "10:09");
    // Other messages ask nothing.
    asked = 0;
    Send(1, kTrayLButtonUp);
    Send(1, 0x0204);
    EXPECT_EQ(asked, 0);
}

TEST_F(TrayFixture, TheTipAtRestIsCutAndARefusedOneIsAskedAgain) {
    Tray t(kOwner, unit);
    const std::string kanji = "\xE6\x99\x82";  // 時: two bytes of CP932
    std::string rest;
    for (int i = 0; i < 40; ++i) rest += kanji;
    t.TipAtRest = [&] { return rest; };
    ASSERT_TRUE(t.SetIcon(0, kIcon, "plain"));
    shell.accept = false;
    Send(1, kTrayMouseMove);
    EXPECT_EQ(t.NotifyData().szTip, "plain") << "refused: the shell keeps the old tip";
    shell.accept = true;
    const std::size_t before = shell.records.size();
    Send(1, kTrayMouseMove);
    ASSERT_EQ(shell.records.size(), before + 1) << "asked again at the next move";
    EXPECT_EQ(Cp932Length(shell.records.back().szTip), 62u);
    EXPECT_EQ(shell.records.back().szTip, CutTipToCp932(rest));
}

}  // namespace
}  // namespace vesper
