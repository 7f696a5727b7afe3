// Whether the program runs on Wine rather than Windows. Only the few
// repairs for Wine's differences ask, each in a file of its own.
#pragma once

namespace vesper::win {

bool RunningOnWine();

// Wine maps a caption-less window shown without activation as an unmanaged
// X window and remaps it as a managed one when it is first activated, which
// ends a drag under way after its first step. On Wine the clock is shown
// activated at start; Windows has no such remapping.
bool WineNeedsActivatedStart();

}  // namespace vesper::win
