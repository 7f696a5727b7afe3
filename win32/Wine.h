// Whether the program runs on Wine rather than Windows. Only the few
// repairs for Wine's differences ask, each in a file of its own.
#pragma once

namespace vesper::win {

bool RunningOnWine();

}  // namespace vesper::win
