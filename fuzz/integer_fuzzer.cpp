// The integer rule against a second, independently written reading of it,
// and decimal and hexadecimal texts of any value reading back as that value.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "settings/SettingsText.h"

namespace {

std::optional<std::int32_t> Reference(std::string_view t) {
    std::string s(t);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
    std::string_view v = s;
    v.remove_prefix(std::min(v.find_first_not_of(' '), v.size()));
    std::string_view digits;
    bool hex = false;
    if (!v.empty() && (v[0] == '$' || v[0] == 'x' || v[0] == 'X')) {
        hex = true;
        digits = v.substr(1);
    } else if (v.size() >= 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        hex = true;
        digits = v.substr(2);
    }
    if (hex) {
        if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
            return std::nullopt;
        std::uint64_t value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (ec != std::errc() || end != digits.data() + digits.size() || value > 0xFFFFFFFFu)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    bool negative = false;
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
    }
    if (v.empty() || v.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value, 10);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "integer rule broken: %s for '%.*s'\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> got = vesper::ParseInteger(text);
    if (got != Reference(text)) Fail("differs from the reference", text);
    if (got) {
        const std::string written = vesper::IntegerToString(*got);
        if (vesper::ParseInteger(written) != got) Fail("decimal text does not read back", text);
    }
    if (size >= 4) {
        std::uint32_t bits;
        std::memcpy(&bits, data, 4);
        const auto value = static_cast<std::int32_t>(bits);
        char hex[16];
        std::snprintf(hex, sizeof hex, "$%08X", bits);
        if (vesper::ParseInteger(hex) != value) Fail("hexadecimal text does not read back", hex);
        if (vesper::ParseInteger(vesper::IntegerToString(value)) != value) Fail("decimal value", text);
    }
    return 0;
}
