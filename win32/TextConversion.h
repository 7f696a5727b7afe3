// UTF-8 <-> UTF-16 for texts that cross into the wide Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace vesper::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace vesper::win
