// The colour rule: a text that reads as a colour writes back to a text that
// reads as the same colour and writes back to itself; every 32-bit colour
// survives writing and reading.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "settings/SettingsText.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "colour rule broken: %s for '%.*s'\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<vesper::Color> color = vesper::TryStringToColor(text);
    if (color) {
        const std::string written = vesper::ColorToString(*color);
        if (vesper::TryStringToColor(written) != color) Fail("written text reads as another colour", text);
        if (vesper::ColorToString(*vesper::TryStringToColor(written)) != written)
            Fail("text not stable", text);
        if (written.size() != 9 && written.rfind("cl", 0) != 0)
            Fail("neither a name nor eight digits", written);
    } else if (vesper::ParseInteger(text) && text.substr(0, 2) != "0x" && text.substr(0, 2) != "0X") {
        Fail("an integer text is no colour", text);
    }
    if (size >= 4) {
        std::uint32_t bits;
        std::memcpy(&bits, data, 4);
        const auto value = static_cast<vesper::Color>(bits);
        if (vesper::TryStringToColor(vesper::ColorToString(value)) != value)
            Fail("value does not read back", text);
    }
    return 0;
}
