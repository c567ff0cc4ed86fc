#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The instructions of value scripts; a script names them by these names.
struct VMInstruction : EnumNames<VMInstruction> {
    ENGINE_ENUM_MEMBERS(
        NULL_INST, ADD, SUBSTRACT, MULTIPLY, DIVIDE, MOD, SIN, COS, TAN, ASIN, ACOS, ATAN, TO_RAD,
        TO_DEG, RETURN, LOAD, IF, ELSE, ENDIF, READ_ENV_VARIABLE, SET_ENV_VARIABLE, NOT, OR, AND,
        RAND, TO_INT, INC, DEC, PUSH_VAR, POP_VAR, LERP, GREATER, SMALLER, EQUAL, GREATER_0,
        SMALLER_0, IS_ZERO);
};

} // namespace Engine
