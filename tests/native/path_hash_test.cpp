// Names made from paths: the same path (in any letter case) gives the same
// name on every build; other paths give other names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/PathHash.h"

namespace vesper {
namespace {

TEST(PathHash, KnownValuesNeverChange) {
    // FNV-1a of UTF-16LE "c:\tools\clock"; the offset basis for nothing.
    EXPECT_EQ(FoldedPathHash(L"C:\\Tools\\Clock"), 0xE151F467u);
    EXPECT_EQ(FoldedPathHash(L""), 2166136261u);
    EXPECT_EQ(Hex8(0xE151F467u), L"E151F467");
    EXPECT_EQ(Hex8(0x0000000Au), L"0000000A");
}

TEST(ClockInstanceName, OnePerSettingsFileInTheSession) {
    const std::wstring name = ClockInstanceName(L"C:\\Tools\\Clock\\Vesperdial.ini");
    EXPECT_EQ(name.rfind(L"Local\\Vesperdial-", 0), 0u);
    EXPECT_EQ(name.size(), std::wstring(L"Local\\Vesperdial-").size() + 8);
    // Kernel object names take no further backslash.
    EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos);
    EXPECT_EQ(ClockInstanceName(L"c:\\TOOLS\\clock\\VESPERDIAL.INI"), name);
    std::set<std::wstring> names = {name};
    for (const wchar_t* other : {L"C:\\Tools\\Clock2\\Vesperdial.ini", L"D:\\Tools\\Clock\\Vesperdial.ini",
                                 L"C:\\Tools\\Clock\\Other.ini", L"\\\\server\\share\\Clock\\Vesperdial.ini",
                                 L"C:\\時計\\Vesperdial.ini", L"C:\\時間\\Vesperdial.ini"})
        EXPECT_TRUE(names.insert(ClockInstanceName(other)).second) << names.size();
}

}  // namespace
}  // namespace vesper
