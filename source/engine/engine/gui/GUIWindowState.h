#pragma once

#include <array>
#include <cstdint>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/ColorMask.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/input/CursorAction.h"

namespace Engine {

// The run-time state of a window: focus, input window, cursor presses and the cached look that
// the update computes and the drawing and hit test read.
struct GUIWindowState {
    // One entry per CursorAction value.
    static constexpr std::size_t kActionCount = CursorAction::END;
    // The sizer hit code of a point outside the window.
    static constexpr std::int32_t kOutside = 9;

    bool focus = false;
    float focusTime = 0.0f;
    float unfocusTime = 0.0f;
    float markTime = 0.0f;
    bool inputWindow = false;
    float inputTime = 0.0f;
    float notInputTime = 0.0f;
    std::array<bool, kActionCount> pressed{};
    std::array<float, kActionCount> pressTime{};
    std::array<float, kActionCount> releaseTime{};
    std::int32_t sizerHit = kOutside;
    // For ACTION1 and ACTION2: a release still counts as a click.
    std::array<bool, 2> clickArmed{true, true};
    cml::vector2f pressPosition{0.0f, 0.0f};
    cml::vector4f cachedColor{1.0f, 1.0f, 1.0f, 1.0f};
    QUAD<float> cachedQuad{};
    RECTANGLE<float> boundingRect{};
    QUAD<float> parentQuad{};
    float cachedAlpha = 1.0f;
    bool cachedEnabled = true;
    // Seconds a hidden window goes on updating; negative: for ever.
    float hiddenUpdateTime = -1.0f;

    // The cached colour as the mask takes it (ColorMask flags): ONE starts from white, else from
    // transparent black; R, G, B and A take the channel from the cached colour (USE_COLOR_VALUE)
    // or white, the alpha scaled by the cached alpha with USE_ALPHA_VALUE.
    cml::vector4f GetColorByMask(const std::int32_t& mask) const;
};

} // namespace Engine
