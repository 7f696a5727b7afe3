// Starting with Windows, through a registry kept in memory: which Run values
// tick the box, and what ticking and unticking change, with values of other
// programs and of other copies of this one around.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/StartupEntry.h"
#include "tests/support/settings_memory_startup_registry.h"

namespace vesper {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::wstring kExe = L"C:\\Tools\\Clock\\Vesperdial.exe";
const std::wstring kOtherCopy = L"D:\\Apps\\Vesperdial\\Vesperdial.exe";
const Bytes kOff = {3, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01};
const Bytes kOnByUser = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

std::wstring Ours() {
    return StartupValueName(kExe);
}

TEST(StartupValueName, StableShortAndPerFolder) {
    const std::wstring name = Ours();
    EXPECT_EQ(name.rfind(L"Vesperdial-", 0), 0u);
    EXPECT_EQ(name.size(), 19u);
    // The exe's own name and the folder's letter case do not matter.
    EXPECT_EQ(StartupValueName(L"C:\\Tools\\Clock\\Other.exe"), name);
    EXPECT_EQ(StartupValueName(L"c:\\TOOLS\\clock\\Vesperdial.exe"), name);
    // FNV-1a of "c:\tools\clock" in UTF-16: the name must never change
    // between versions, or an update would not find its own value.
    EXPECT_EQ(name, L"Vesperdial-E151F467");
    EXPECT_NE(StartupValueName(kOtherCopy), name);
    EXPECT_NE(StartupValueName(L"C:\\Tools\\Clock2\\Vesperdial.exe"), name);
    EXPECT_NE(StartupValueName(L"C:\\Tools\\時計\\Vesperdial.exe"),
              StartupValueName(L"C:\\Tools\\時間\\Vesperdial.exe"));
}

TEST(StartupCommand, QuotedPathAndItsRecognition) {
    EXPECT_EQ(StartupCommand(kExe), L"\"C:\\Tools\\Clock\\Vesperdial.exe\"");
    struct Case {
        const wchar_t* data;
        bool ours;
    };
    const Case cases[] = {
        {L"\"C:\\Tools\\Clock\\Vesperdial.exe\"", true},
        {L"C:\\Tools\\Clock\\Vesperdial.exe", true},
        {L"  \"c:\\tools\\clock\\VESPERDIAL.EXE\" ", true},
        {L"C:\\Tools\\Clock\\vesperdial.EXE\t", true},
        {L"\"C:\\Tools\\Clock\\Vesperdial.exe\" /hidden", false},
        {L"\"C:\\Tools\\Clock\\Vesperdial.ex\"", false},
        {L"\"D:\\Apps\\Vesperdial\\Vesperdial.exe\"", false},
        {L"\"C:\\Tools\\Clock\\Vesperdial.exe", false},
        {L"", false},
        // Values that only start with this exe's path start another file, or
        // this exe with arguments someone else chose: unticking must keep them.
        {L"C:\\Tools\\Clock\\Vesperdial.exe.bak", false},
        {L"\"C:\\Tools\\Clock\\Vesperdial.exe.bak\"", false},
        {L"C:\\Tools\\Clock\\Vesperdial.exe /x", false},
        {L"C:\\Tools\\Clock\\Vesperdial.exe\t/x", false},
        {L"\"C:\\Tools\\Clock\\Vesperdial.exe\"/x", false},
        {L"\"C:\\Tools\\Clock\\Vesperdial.exe\"\"", false},
        {L"C:\\Tools\\Clock\\Vesperdial.exe\"", false},
        {L"C:\\Tools\\Clock\\Vesperdial.exe2", false},
        {L"C:\\Tools\\Clock\\Vesperdial.exe\\", false},
        // ... and a shorter path is not this exe either.
        {L"C:\\Tools\\Clock\\Vesperdial", false},
        {L"\"C:\\Tools\\Clock\\Vesperdial\"", false},
        {L"C:\\Tools\\Clock", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(StartsThisExe(cases[i].data, kExe), cases[i].ours)
            << ::testing::PrintToString(cases[i].data);
}

TEST(StartupSwitch, FirstByteOddIsOff) {
    EXPECT_FALSE(TurnedOff(std::nullopt));
    EXPECT_FALSE(TurnedOff(Bytes{}));
    EXPECT_FALSE(TurnedOff(Bytes{2, 0, 0}));
    EXPECT_FALSE(TurnedOff(Bytes{6}));
    EXPECT_TRUE(TurnedOff(Bytes{3, 0, 0}));
    EXPECT_TRUE(TurnedOff(Bytes{1}));
    EXPECT_TRUE(TurnedOff(Bytes{7}));
    EXPECT_FALSE(TurnedOff(ApprovedOn()));
}

// One row per state the user's Run key can be in.
struct Row {
    const char* what;
    std::vector<StartupRegistry::Value> run;
    std::map<std::wstring, Bytes> approved;
    bool ticked;                                    // what the box shows
    std::vector<StartupRegistry::Value> afterTick;  // the Run key after ticking
    std::vector<StartupRegistry::Value> afterUntick;
};

std::vector<Row> Rows() {
    const StartupRegistry::Value ours{Ours(), StartupCommand(kExe)};
    const StartupRegistry::Value otherProgram{L"OneDrive",
                                              L"\"C:\\Program Files\\OneDrive.exe\" /background"};
    const StartupRegistry::Value otherCopy{StartupValueName(kOtherCopy), StartupCommand(kOtherCopy)};
    const StartupRegistry::Value stale{Ours(), L"\"C:\\Tools\\Clock\\Vesperdial-old.exe\""};
    const StartupRegistry::Value moved{L"Vesperdial-0BADF00D", L"\"E:\\Old place\\Vesperdial.exe\""};
    const StartupRegistry::Value absent{L"Vesperdial-12345678", L"\"Z:\\Stick\\Vesperdial.exe\""};
    const StartupRegistry::Value byHand{L"My clock", L"C:\\TOOLS\\Clock\\Vesperdial.exe"};
    // Other programs' values that start with this exe's path.
    const StartupRegistry::Value backup{L"Backup", L"C:\\Tools\\Clock\\Vesperdial.exe.bak"};
    const StartupRegistry::Value withSwitch{L"Clock /x", L"C:\\Tools\\Clock\\Vesperdial.exe /x"};
    const StartupRegistry::Value quotedWithSwitch{L"Clock -q", L"\"C:\\Tools\\Clock\\Vesperdial.exe\" -q"};
    // Values of this program's name scheme whose data someone gave an
    // argument, unquoted: the file they start is there, so they stay ...
    const StartupRegistry::Value copyWithSwitch{L"Vesperdial-0BADF00E",
                                                L"D:\\Apps\\Vesperdial\\Vesperdial.exe /x"};
    const StartupRegistry::Value spacedWithSwitch{L"Vesperdial-0BADF00F",
                                                  L"C:\\Program Files\\Vesperdial\\Vesperdial.exe /x"};
    const StartupRegistry::Value noExtension{L"Vesperdial-0BADF010", L"D:\\Apps\\Vesperdial\\Vesperdial /x"};
    // A tab ends the program's path as a space does.
    const StartupRegistry::Value tabbedSwitch{L"Vesperdial-0BADF012",
                                              L"D:\\Apps\\Vesperdial\\Vesperdial.exe\t/x"};
    // ... while one whose file is gone is a place the program moved from.
    const StartupRegistry::Value movedWithSwitch{L"Vesperdial-0BADF011", L"E:\\Old place\\Vesperdial.exe /x"};
    return {
        {"none", {}, {}, false, {ours}, {}},
        {"ours", {ours}, {}, true, {ours}, {}},
        {"ours, on in Task Manager", {ours}, {{Ours(), kOnByUser}}, true, {ours}, {}},
        {"ours, turned off in Task Manager", {ours}, {{Ours(), kOff}}, false, {ours}, {}},
        {"another program's", {otherProgram}, {}, false, {otherProgram, ours}, {otherProgram}},
        {"another copy's", {otherCopy}, {}, false, {otherCopy, ours}, {otherCopy}},
        {"a stale path of this copy",
         {otherProgram, stale},
         {{Ours(), kOff}},
         false,
         {otherProgram, ours},
         {otherProgram, stale}},
        {"left at a place the copy moved from",
         {moved, otherProgram},
         {{moved.name, kOnByUser}},
         false,
         {otherProgram, ours},
         {moved, otherProgram}},
        {"another copy's on a drive not there", {absent}, {}, false, {absent, ours}, {absent}},
        {"ours, written by hand under another name", {byHand}, {}, true, {byHand}, {}},
        {"values of other programs starting with this exe's path",
         {backup, withSwitch, quotedWithSwitch},
         {{withSwitch.name, kOff}},
         false,
         {backup, withSwitch, quotedWithSwitch, ours},
         {backup, withSwitch, quotedWithSwitch}},
        {"ours among them",
         {withSwitch, ours, backup},
         {{backup.name, kOnByUser}},
         true,
         {withSwitch, ours, backup},
         {withSwitch, backup}},
        {"unquoted values of the name scheme with an argument",
         {copyWithSwitch, spacedWithSwitch, noExtension, tabbedSwitch, movedWithSwitch},
         {{movedWithSwitch.name, kOff}},
         false,
         {copyWithSwitch, spacedWithSwitch, noExtension, tabbedSwitch, ours},
         {copyWithSwitch, spacedWithSwitch, noExtension, tabbedSwitch, movedWithSwitch}},
    };
}

MemoryStartupRegistry Start(const Row& row) {
    MemoryStartupRegistry reg;
    reg.run = row.run;
    reg.approved = row.approved;
    reg.files = {kExe, kOtherCopy, L"C:\\Program Files\\OneDrive.exe",
                 L"C:\\Program Files\\Vesperdial\\Vesperdial.exe"};
    reg.unknowns = {L"Z:\\Stick\\Vesperdial.exe"};
    return reg;
}

void ExpectRun(const MemoryStartupRegistry& reg, const std::vector<StartupRegistry::Value>& want) {
    ASSERT_EQ(reg.run.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(reg.run[i].name, want[i].name) << i;
        EXPECT_EQ(reg.run[i].data, want[i].data) << i;
    }
}

TEST(StartupRules, BoxShowsWhatWindowsWillDo) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        MemoryStartupRegistry reg = Start(row);
        EXPECT_EQ(StartsWithWindows(reg, kExe), row.ticked);
        ExpectRun(reg, row.run);  // looking changes nothing
    }
}

// One click on the box in every row: the Run key is what the row says it is
// after that click and the box shows the click. Task Manager's switch of
// every value still there is kept, but for a switch that kept this copy off,
// which ticking turns on; a removed value's switch goes with it. A second
// click the same way changes nothing more.
void ExpectClickInEveryRow(bool tick, std::vector<StartupRegistry::Value> Row::*runAfter) {
    auto click = [tick](MemoryStartupRegistry& reg) {
        if (tick)
            StartWithWindows(reg, kExe);
        else
            StopStartingWithWindows(reg, kExe);
    };
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        MemoryStartupRegistry reg = Start(row);
        click(reg);
        ExpectRun(reg, row.*runAfter);
        EXPECT_EQ(StartsWithWindows(reg, kExe), tick);
        for (const auto& [name, bytes] : row.approved) {
            const std::optional<std::wstring> data = reg.Data(name);
            if (!data)
                EXPECT_FALSE(reg.Approval(name)) << "switch of a removed value";
            else if (tick && StartsThisExe(*data, kExe))
                EXPECT_FALSE(TurnedOff(reg.Approval(name)));
            else
                EXPECT_EQ(reg.Approval(name), bytes);
        }
        const MemoryStartupRegistry once = reg;
        click(reg);
        ExpectRun(reg, once.run);
        EXPECT_EQ(reg.approved, once.approved);
    }
}

TEST(StartupRules, TickingRegistersThisCopyOnly) {
    ExpectClickInEveryRow(true, &Row::afterTick);
}

TEST(StartupRules, UntickingRemovesThisCopysValuesOnly) {
    ExpectClickInEveryRow(false, &Row::afterUntick);
}

TEST(StartupRules, TickedThenUntickedLeavesTheKeyAsItWas) {
    for (const Row& row : Rows()) {
        if (row.ticked) continue;
        SCOPED_TRACE(row.what);
        MemoryStartupRegistry reg = Start(row);
        StartWithWindows(reg, kExe);
        StopStartingWithWindows(reg, kExe);
        EXPECT_FALSE(StartsWithWindows(reg, kExe));
        EXPECT_FALSE(reg.Data(Ours()));
        EXPECT_FALSE(reg.Approval(Ours()));
    }
}

TEST(StartupRules, ANameHeldByAnotherLiveCopyIsLeftAlone) {
    // Two folders whose hashes meet: the other copy keeps its value.
    MemoryStartupRegistry reg;
    reg.files = {kExe, kOtherCopy};
    reg.run = {{Ours(), StartupCommand(kOtherCopy)}, {Ours() + L"-2", StartupCommand(kOtherCopy)}};
    StartWithWindows(reg, kExe);
    ASSERT_EQ(reg.run.size(), 3u);
    EXPECT_EQ(reg.run[0].data, StartupCommand(kOtherCopy));
    EXPECT_EQ(reg.run[1].data, StartupCommand(kOtherCopy));
    EXPECT_EQ(reg.run[2].name, Ours() + L"-3");
    EXPECT_EQ(reg.run[2].data, StartupCommand(kExe));
    StopStartingWithWindows(reg, kExe);
    EXPECT_EQ(reg.run.size(), 2u);
}

TEST(StartupRules, ALockedRunKeyChangesNothing) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        MemoryStartupRegistry reg = Start(row);
        reg.runLocked = true;
        bool hasOurs = false;
        for (const auto& v : row.run) hasOurs = hasOurs || StartsThisExe(v.data, kExe);
        if (!hasOurs) {
            EXPECT_THROW(StartWithWindows(reg, kExe), StartupError);
            ExpectRun(reg, row.run);
            EXPECT_EQ(reg.approved, row.approved);
        } else {
            EXPECT_THROW(StopStartingWithWindows(reg, kExe), StartupError);
            ExpectRun(reg, row.run);
            EXPECT_EQ(reg.approved, row.approved);
        }
    }
}

}  // namespace
}  // namespace vesper
