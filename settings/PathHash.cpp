#include "settings/PathHash.h"

namespace vesper {

std::uint32_t FoldedPathHash(std::wstring_view path) {
    std::uint32_t h = 2166136261u;
    auto eat = [&h](std::uint32_t unit) {
        for (int shift : {0, 8}) {
            h ^= (unit >> shift) & 0xFFu;
            h *= 16777619u;
        }
    };
    for (wchar_t c : path) {
        auto code = static_cast<std::uint32_t>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
        if (code > 0xFFFFu) {  // wchar_t of 32 bits: as the surrogate pair Windows holds
            code -= 0x10000u;
            eat(0xD800u + (code >> 10));
            eat(0xDC00u + (code & 0x3FFu));
        } else {
            eat(code);
        }
    }
    return h;
}

std::wstring Hex8(std::uint32_t value) {
    static constexpr wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring text;
    for (int shift = 28; shift >= 0; shift -= 4) text += hex[(value >> shift) & 0xFu];
    return text;
}

std::wstring ClockInstanceName(const SettingsFileKey& key) {
    static constexpr wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring name = L"Local\\Vesperdial-";
    name += Hex8(static_cast<std::uint32_t>(key.volume >> 32)) + Hex8(static_cast<std::uint32_t>(key.volume));
    name += L'-';
    for (std::uint8_t byte : key.id) {
        name += hex[byte >> 4];
        name += hex[byte & 0xFu];
    }
    if (!key.name.empty()) name += L'-' + Hex8(FoldedPathHash(key.name));
    return name;
}

std::wstring ClockInstanceName(std::wstring_view settingsPath) {
    return L"Local\\Vesperdial-" + Hex8(FoldedPathHash(settingsPath));
}

}  // namespace vesper
