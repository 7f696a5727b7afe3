// The one layering rule: each stored mode, with and without layered
// windows, at opacities in and out of range, to the clock window's styles
// and layered attributes, and whether the face counts as see-through for
// the menu's toggle.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "clockface/WindowLayers.h"

namespace vesper {
namespace {

constexpr std::uint32_t kTool = kExToolWindow;
constexpr std::uint32_t kToolLayered = kExToolWindow | kExLayered;

TEST(WindowLayers, EachModeOpacityAndSystemGivesOneSetOfStylesAndAttributes) {
    const struct {
        std::int32_t mode;
        bool layered;
        std::int32_t alpha;
        WindowLayers layers;
        bool seeThrough;
    } cases[] = {
        // Without layered windows: a tool window, no attributes.
        {LayerColorKey, false, 255, {kTool, 0, 255}, true},
        {LayerAlpha, false, 128, {kTool, 0, 255}, false},
        // The colour key: the face's white keyed out, the opacity unused.
        {LayerColorKey, true, 255, {kToolLayered, kLayeredColorKey, 255}, true},
        {LayerColorKey, true, 128, {kToolLayered, kLayeredColorKey, 128}, true},
        // Opacity alone, and with the key.
        {LayerAlpha, true, 128, {kToolLayered, kLayeredAlpha, 128}, false},
        {LayerAlpha, true, 0, {kToolLayered, kLayeredAlpha, 0}, false},
        {LayerColorKeyAndAlpha, true, 200, {kToolLayered, kLayeredColorKey | kLayeredAlpha, 200}, false},
        // Stored values out of range: the key, fully opaque.
        {0, true, 255, {kToolLayered, kLayeredColorKey, 255}, true},
        {4, true, 255, {kToolLayered, kLayeredColorKey, 255}, true},
        {INT_MIN, true, 255, {kToolLayered, kLayeredColorKey, 255}, true},
        {LayerAlpha, true, 256, {kToolLayered, kLayeredAlpha, 255}, false},
        {LayerAlpha, true, -1, {kToolLayered, kLayeredAlpha, 255}, false},
        {LayerAlpha, true, INT_MAX, {kToolLayered, kLayeredAlpha, 255}, false},
    };
    for (const auto& c : cases) {
        const WindowLayers got = ClockWindowLayers(c.mode, c.layered, c.alpha);
        const std::string what = "mode " + std::to_string(c.mode) + (c.layered ? " layered" : " plain") +
                                 " alpha " + std::to_string(c.alpha);
        EXPECT_EQ(got.exStyle, c.layers.exStyle) << what;
        EXPECT_EQ(got.layeredFlags, c.layers.layeredFlags) << what;
        if (c.layered) {
            EXPECT_EQ(got.alpha, c.layers.alpha) << what;
        }
        ClockState state;
        state.LayerMode = c.mode;
        state.Alpha = c.alpha;
        EXPECT_EQ(IsTransparent(state), c.seeThrough) << what;
    }
}

}  // namespace
}  // namespace vesper
