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

// A key names the file (its own ID) or its folder and its name: one name
// per key, other keys other names, the name's letter case folded.
TEST(ClockInstanceName, OnePerFileKey) {
    SettingsFileKey file;
    file.volume = 0x0123456789ABCDEFull;
    file.id = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    const std::wstring name = ClockInstanceName(file);
    EXPECT_EQ(name, L"Local\\Vesperdial-0123456789ABCDEF-102030405060708000000000000000FF");
    EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos);

    SettingsFileKey inFolder = file;
    inFolder.name = L"Vesperdial.ini";
    const std::wstring folderName = ClockInstanceName(inFolder);
    EXPECT_EQ(folderName, name + L"-" + Hex8(FoldedPathHash(L"vesperdial.ini")));
    inFolder.name = L"VESPERDIAL.INI";
    EXPECT_EQ(ClockInstanceName(inFolder), folderName);

    std::set<std::wstring> names = {name, folderName};
    auto differ = [&](const char* what, auto change) {
        SettingsFileKey k = file;
        change(k);
        EXPECT_TRUE(names.insert(ClockInstanceName(k)).second) << what;
    };
    differ("another volume", [](SettingsFileKey& k) { k.volume ^= 1; });
    differ("another file", [](SettingsFileKey& k) { k.id[0] ^= 1; });
    differ("the last byte of the ID", [](SettingsFileKey& k) { k.id[15] ^= 1; });
    differ("another name in the folder", [](SettingsFileKey& k) { k.name = L"Other.ini"; });
}

}  // namespace
}  // namespace vesper
