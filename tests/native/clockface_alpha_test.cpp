// The opacity a stored Alpha gives the layered window: 0..255 as they are,
// anything else fully opaque (the settings file keeps the text as written).
#include <gtest/gtest.h>

#include <climits>

#include "clockface/ClockState.h"

namespace vesper {
namespace {

TEST(LayeredAlpha, AValueOutsideAByteIsOpaque) {
    const struct {
        std::int32_t alpha;
        int opacity;
    } cases[] = {
        {0, 0},      {1, 1},       {44, 44},       {128, 128},     {254, 254}, {255, 255},
        {256, 255},  {300, 255},   {511, 255},     {512, 255},     {-1, 255},  {-256, 255},
        {-255, 255}, {65536, 255}, {INT_MAX, 255}, {INT_MIN, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayeredAlpha(c.alpha), c.opacity) << "Alpha " << c.alpha;
    }
}

}  // namespace
}  // namespace vesper
