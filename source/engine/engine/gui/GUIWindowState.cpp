/*
 * Builds a colour from a window's cached look by filling all channels with one start value and
 * then replacing those the mask names.
 */
#include "engine/engine/gui/GUIWindowState.h"

namespace Engine {

cml::vector4f GUIWindowState::GetColorByMask(const std::int32_t& mask) const
{
    const auto has = [mask](std::int32_t flag) { return (mask & flag) != 0; };
    const float start = has(ColorMask::ONE) ? 1.0f : 0.0f;
    cml::vector4f result{start, start, start, start};
    const cml::vector4f source = has(ColorMask::USE_COLOR_VALUE) ? cachedColor : cml::vector4f{1.0f, 1.0f, 1.0f, 1.0f};
    // Without USE_COLOR_VALUE source[3] is 1, so the cached alpha stands alone; with it, 0.5 and
    // 0.5 give 0.25.
    const float alpha = has(ColorMask::USE_ALPHA_VALUE) ? source[3] * cachedAlpha : source[3];
    if (has(ColorMask::R))
        result[0] = source[0];
    if (has(ColorMask::G))
        result[1] = source[1];
    if (has(ColorMask::B))
        result[2] = source[2];
    if (has(ColorMask::A))
        result[3] = alpha;
    return result;
}

} // namespace Engine
