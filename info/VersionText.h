// The texts of the version window's memo and of the information window's
// author line, UTF-8. Every character has a code-page-932 form.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vesper {

inline constexpr std::size_t kVersionMemoLineCount = 22;

// The memo's lines, first to last.
const std::array<std::string_view, kVersionMemoLineCount>& VersionMemoLines();

// The rights notice shown on the information window and as memo line 15.
std::string_view AuthorLine();

// The memo's lines joined with CR LF, as a multi-line edit holds them.
std::string VersionMemoText();

}  // namespace vesper
