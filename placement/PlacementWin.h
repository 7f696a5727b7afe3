// The Windows side of Placement: the monitors the rules place windows on.
#pragma once

#include <vector>

#include "placement/Placement.h"

namespace vesper {

// Every display monitor with its work area, in the system's order; empty
// when none answers.
std::vector<MonitorArea> DisplayMonitors();

}  // namespace vesper
