#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// What a resource is bound to in the pipeline (a flag set).
struct BindFlags : EnumNames<BindFlags> {
    ENGINE_ENUM_MEMBERS(NONE = 0, VERTEX_BUFFER = 1, INDEX_BUFFER = 2, CONSTANT_BUFFER = 4, SHADER_RESOURCE = 8,
                        STREAM_OUTPUT = 16, RENDER_TARGET = 32, DEPTH_STENCIL = 64, UNORDERED_ACCESS = 128);
};

} // namespace Engine
