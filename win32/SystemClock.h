// The Windows local time as the clock face reads it.
#pragma once

#include "clockface/Frame.h"

namespace vesper::win {

class SystemClock : public WallClock {
public:
    LocalDateTime Now() override;
};

}  // namespace vesper::win
