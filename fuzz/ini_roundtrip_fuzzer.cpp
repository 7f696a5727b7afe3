// Loads a hostile settings file, saves the five keys over it one by one and
// loads it again: every write must keep all other lines and the file's
// encoding, and the values must read back as saved. A refused write must
// leave the file as it was. Decoding and encoding any file gives its bytes.
//
// Input: 21 bytes of values (alpha, mode, colour, top, left as little-endian
// 32-bit integers, then the number of the write to refuse, 0xFF none), then
// the file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/IniDocument.h"
#include "settings/SettingsText.h"
#include "settings/inifile_.h"
#include "tests/support/settings_ini_round_trip.h"
#include "tests/support/settings_memory_store.h"

namespace {

using namespace vesper;

class Window : public WindowPosition {
public:
    std::int32_t top = 0, left = 0;
    std::int32_t Top() const override { return top; }
    std::int32_t Left() const override { return left; }
    void SetTop(std::int32_t t) override { top = t; }
    void SetLeft(std::int32_t l) override { left = l; }
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "ini round trip broken: %s\n", what.c_str());
    std::abort();
}

// Runs the round-trip check on every single write.
class CheckedFile : public SettingsFile {
public:
    CheckedFile(check::MemoryStore& store) : store_(store), file_("settings.ini", store) {}
    std::string ReadString(std::string_view s, std::string_view k, std::string_view d) override {
        return file_.ReadString(s, k, d);
    }
    void WriteString(std::string_view s, std::string_view k, std::string_view v) override {
        const std::optional<std::string> before = store_.content;
        try {
            file_.WriteString(s, k, v);
        } catch (const SettingsWriteError&) {
            if (store_.content != before) Fail("a refused write changed the file");
            throw;
        }
        const IniText was = DecodeIniText(before.value_or(""));
        const IniText is = DecodeIniText(*store_.content);
        if (is.encoding != was.encoding || is.oddByte != was.oddByte)
            Fail(std::string(k) + ": encoding changed");
        const std::string problem = check::CheckIniWrite(was.text, is.text, s, k, v);
        if (!problem.empty()) Fail(std::string(k) + ": " + problem);
    }

private:
    check::MemoryStore& store_;
    IniDocument file_;
};

std::int32_t Int32At(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<std::int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[21] = {};
    std::memcpy(head, data, size < sizeof head ? size : sizeof head);
    head[20] = size > 20 ? data[20] : 0xFF;
    const std::size_t skip = size < sizeof head ? size : sizeof head;

    check::MemoryStore store;
    store.content = std::string(reinterpret_cast<const char*>(data + skip), size - skip);
    if (EncodeIniText(DecodeIniText(*store.content)) != *store.content) Fail("decoding loses bytes");
    store.refuseAtWrite = head[20] < 5 ? head[20] : -1;

    // Whatever the file holds, loading ends with values or the colour error.
    {
        IniDocument file("settings.ini", store);
        ClockState state;
        Window window;
        try {
            LoadSettings(file, state, window);
        } catch (const ColorConversionError& e) {
            if (ShownText(e).find("は整数ではありません") == std::string::npos) Fail("colour error message");
        }
    }

    ClockState saved;
    saved.Alpha = Int32At(head);
    saved.LayerMode = Int32At(head + 4);
    saved.HandColor = Int32At(head + 8);
    // Any size, the usable ones among them, and either mark of the box.
    saved.FaceSize = Int32At(head) & 0x1FF;
    saved.StayOverFullScreen = (head[8] & 1) != 0;
    Window at;
    at.top = Int32At(head + 12);
    at.left = Int32At(head + 16);

    CheckedFile checked(store);
    bool refused = false;
    try {
        SaveSettings(checked, saved, at);
    } catch (const SettingsWriteError&) {
        refused = true;
    }
    if (refused != (store.refuseAtWrite >= 0)) Fail("write error raised for no refusal, or missing");
    if (refused) return 0;

    IniDocument file("settings.ini", store);
    ClockState loaded;
    Window placed;
    LoadSettings(file, loaded, placed);
    if (loaded.Alpha != saved.Alpha || loaded.LayerMode != saved.LayerMode ||
        loaded.HandColor != saved.HandColor || placed.top != at.top || placed.left != at.left ||
        loaded.FaceSize != UsableFaceSize(saved.FaceSize) ||
        loaded.StayOverFullScreen != saved.StayOverFullScreen)
        Fail("values do not read back as saved");
    return 0;
}
