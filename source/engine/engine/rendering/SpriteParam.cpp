/*
 * Keeps one process-wide switch that forces sprite modes to 0, and applies it wherever a mode is
 * set through the constructor or SetMode.
 */
#include "engine/engine/rendering/SpriteParam.h"

#include <atomic>

namespace Engine {
namespace {

std::atomic<bool> s_spriteModesDisabled{false};

} // namespace

void DisableSpriteModes(bool disabled)
{
    s_spriteModesDisabled.store(disabled, std::memory_order_release);
}

bool SpriteModesDisabled()
{
    return s_spriteModesDisabled.load(std::memory_order_acquire);
}

SpriteParam::SpriteParam(std::uint32_t flags, std::int32_t mode, const cml::vector4f& extraColor)
    : flags(flags)
    , extraColor(extraColor)
{
    SetMode(mode);
}

void SpriteParam::SetMode(std::int32_t newMode)
{
    // The switch is consulted only here, so a mode stored earlier stays until it is set again.
    mode = SpriteModesDisabled() ? 0 : newMode;
}

} // namespace Engine
