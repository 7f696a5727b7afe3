// Checks one INI write from the outside: the key reads back as written and
// every other line of the file is still there, byte for byte and in order.
// Shared by the fuzz targets and the native tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/IniDocument.h"

namespace vesper::check {

// Lines with their line ends (CR LF, LF or a lone CR, as the system's
// profile functions end them); the last one may have none.
inline std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        if (end < text.size()) end += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

inline std::string_view LineEndOf(std::string_view line) {
    if (line.ends_with("\r\n")) return line.substr(line.size() - 2);
    if (line.ends_with('\n') || line.ends_with('\r')) return line.substr(line.size() - 1);
    return {};
}

inline std::string_view WithoutLineEnd(std::string_view line) {
    return line.substr(0, line.size() - LineEndOf(line).size());
}

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Empty when `after` is `before` with section/key set to value; otherwise
// what is wrong.
inline std::string CheckIniWrite(std::string_view before, std::string_view after, std::string_view section,
                                 std::string_view key, std::string_view value) {
    std::string got;
    if (!FindIniValue(after, section, key, &got)) return "the written key does not read back";
    if (got != value) return "the written key reads back as '" + got + "'";

    const std::vector<std::string_view> b = SplitLines(before);
    const std::vector<std::string_view> a = SplitLines(after);
    // A last line without a line end may gain CR LF when a line follows it.
    auto same = [&](std::size_t ib, std::size_t ia) {
        if (b[ib] == a[ia]) return true;
        if (ib + 1 != b.size() || !LineEndOf(b[ib]).empty()) return false;
        return a[ia] == std::string(b[ib]) + "\r\n";
    };
    std::size_t p = 0;
    while (p < b.size() && p < a.size() && same(p, p)) ++p;
    std::size_t s = 0;
    while (s < b.size() - p && s < a.size() - p && same(b.size() - 1 - s, a.size() - 1 - s)) ++s;
    const std::size_t changedBefore = b.size() - p - s;
    const std::size_t changedAfter = a.size() - p - s;
    if (changedBefore > 1) return "more than one existing line changed or vanished";
    if (changedAfter > 2 || changedAfter < changedBefore) return "unexpected lines added";
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    const std::string sectionLine = "[" + std::string(section) + "]";
    for (std::size_t i = p + changedBefore; i < p + changedAfter; ++i) {
        std::string_view l = WithoutLineEnd(a[i]);
        if (l != keyLine && l != sectionLine) return "an added line is neither the key nor its section";
        // Every reader takes CR LF as one line end, the lines after it intact.
        if (LineEndOf(a[i]) != "\r\n") return "an added line does not end in CR LF";
    }
    if (changedBefore == 1 && WithoutLineEnd(a[p]) != keyLine) return "the replaced line is not the key's";
    if (changedBefore == 1) {
        std::string_view old = WithoutLineEnd(b[p]);
        std::size_t eq = old.find('=');
        std::string_view name = eq == std::string_view::npos ? std::string_view() : old.substr(0, eq);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        if (!SameNameIgnoringCase(name, key)) return "a line other than the key's was replaced";
        // The replaced line keeps its own line end.
        if (a[p].substr(WithoutLineEnd(a[p]).size()) != b[p].substr(old.size()))
            return "the replaced line changed its line end";
    }
    return {};
}

}  // namespace vesper::check
