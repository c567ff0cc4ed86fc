#pragma once

#include <cstdint>

#include "engine/engine/foundation/Cml.h"

namespace Engine {

// The process runs with sprite modes disabled: the program switches them off first thing,
// and from then on every SpriteParam, SpriteOptions and mode setter keeps 0 as the mode.
void DisableSpriteModes(bool disabled = true);
bool SpriteModesDisabled();

// What the sprite back-end draws with: SpriteBatchFlags bits, the back-end's drawing variant
// (mode) and a colour it multiplies in.
struct SpriteParam {
    SpriteParam() = default;
    SpriteParam(std::uint32_t flags, std::int32_t mode, const cml::vector4f& extraColor);

    void SetMode(std::int32_t mode);

    std::uint32_t flags = 0;
    std::int32_t mode = 0;
    cml::vector4f extraColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// The sprite interface's standing options; a request's own bits win over them.
struct SpriteOptions : SpriteParam {
    using SpriteParam::SpriteParam;
};

} // namespace Engine
