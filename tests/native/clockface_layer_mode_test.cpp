// The mode a stored LayerMode gives the layered window: 1..3 as they are,
// anything else the colour key (the settings file keeps the value as read).
#include <gtest/gtest.h>

#include <climits>

#include "clockface/ClockState.h"

namespace vesper {
namespace {

TEST(AppliedLayerMode, AModeOutsideOneToThreeIsTheColourKey) {
    const struct {
        std::int32_t stored;
        std::int32_t applied;
    } cases[] = {
        {1, LayerColorKey},  {2, LayerAlpha},      {3, LayerColorKeyAndAlpha}, {0, LayerColorKey},
        {4, LayerColorKey},  {7, LayerColorKey},   {99, LayerColorKey},        {-1, LayerColorKey},
        {-2, LayerColorKey}, {258, LayerColorKey}, {INT_MAX, LayerColorKey},   {INT_MIN, LayerColorKey},
    };
    for (const auto& c : cases) EXPECT_EQ(AppliedLayerMode(c.stored), c.applied) << "LayerMode " << c.stored;
}

}  // namespace
}  // namespace vesper
