#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// What a token of a value script is: nothing usable, an instruction or a value.
struct VMTokenType : EnumNames<VMTokenType> {
    ENGINE_ENUM_MEMBERS(ERROR_TYPE, INST_TYPE, VALUE_TYPE);
};

} // namespace Engine
