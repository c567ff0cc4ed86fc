#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Switches of the sprite back-end, each forced on or off by one bit of a pair; a request
// that names neither bit of a pair leaves the choice to the draw options, then to the default.
struct SpriteBatchFlags : EnumNames<SpriteBatchFlags> {
    ENGINE_ENUM_MEMBERS(FORCE_SORT_TEXTURE = 1, FORCE_NO_SORT_TEXTURE = 2, FORCE_CULL_SPRITES = 4,
                        FORCE_NO_CULL_SPRITES = 8, FORCE_BATCHING = 16, FORCE_NO_BATCHING = 32,
                        FORCE_DRAW_COLOR_ONLY = 64, FORCE_NO_DRAW_COLOR_ONLY = 128, FORCE_ALPHA_CHANNEL = 256,
                        FORCE_NO_ALPHA_CHANNEL = 512, FORCE_USE_EXTRA_COLOR = 1024, FORCE_NO_USE_EXTRA_COLOR = 2048);
};

// The sprite back-end's vertex layouts.
struct VertexLayout : EnumNames<VertexLayout> {
    ENGINE_ENUM_MEMBERS(NORMAL_TEX_1, NORMAL_TEX_1to8, FFD_TEX_1to8, END);
};

} // namespace Engine
