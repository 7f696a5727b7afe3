// The version window's memo and the information window's author line, as
// the chosen language's table words them (UTF-8).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesper {

// The memo's lines, first to last: the title line, the text about the
// clock, the credit, the history.
std::vector<std::string_view> VersionMemoLines();

// The rights notice shown on the information window and in the memo.
std::string_view AuthorLine();

// The memo's lines joined with CR LF, as a multi-line edit holds them.
std::string VersionMemoText();

}  // namespace vesper
