#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Misc {

// What a condition entry asks of an unlock (counter C, threshold T, the entry's value V):
// UNLOCKED C >= T, LOCKED C < T, SAME C = V, GREATER C > V, SMALLER C < V, GREATER_SAME C >= V,
// SMALLER_SAME C <= V, and bitwise OR (C | V) != 0, AND (C & V) != 0, NOR (C | V) = 0,
// NAND (C & V) = 0. An unlock that does not exist counts as counter 0, threshold 1.
struct UnlockConditionType : Engine::EnumNames<UnlockConditionType> {
    ENGINE_ENUM_MEMBERS(UNLOCKED,LOCKED,SAME,GREATER,SMALLER,GREATER_SAME,SMALLER_SAME,OR,AND,NOR,NAND);
};

} // namespace Misc
