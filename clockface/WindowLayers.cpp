#include "clockface/WindowLayers.h"

namespace vesper {

WindowLayers ClockWindowLayers(std::int32_t layerMode, bool layeredWindows, std::int32_t alpha) noexcept {
    WindowLayers layers;
    layers.exStyle = kExToolWindow;
    if (!layeredWindows) return layers;
    layers.exStyle |= kExLayered;
    layers.alpha = LayeredAlpha(alpha);
    switch (AppliedLayerMode(layerMode)) {
        case LayerAlpha:
            layers.layeredFlags = kLayeredAlpha;
            break;
        case LayerColorKeyAndAlpha:
            layers.layeredFlags = kLayeredColorKey | kLayeredAlpha;
            break;
        default:  // LayerColorKey
            layers.layeredFlags = kLayeredColorKey;
            break;
    }
    return layers;
}

bool IsTransparent(const ClockState& state) noexcept {
    return ClockWindowLayers(state.LayerMode, true, state.Alpha).layeredFlags == kLayeredColorKey;
}

}  // namespace vesper
