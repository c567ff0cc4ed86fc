#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The value kinds of effect parameters. The parameter cache holds eight of them (no bool, no
// double).
struct EffectValueType : EnumNames<EffectValueType> {
    ENGINE_ENUM_MEMBERS(BOOL_VALUE = 0, INT_VALUE = 1, FLOAT_VALUE = 2, DOUBLE_VALUE = 3, VEC2_VALUE = 4,
                        VEC3_VALUE = 5, VEC4_VALUE = 6, MATRIX3x3_VALUE = 7, MATRIX4x4_VALUE = 8,
                        STATIC_TEXTURE = 9, RENDER_TARGET = 10, ORG_BACKBUFFER = 11);
};

} // namespace Engine
