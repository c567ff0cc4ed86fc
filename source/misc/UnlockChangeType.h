#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Misc {

// How a change record acts on an unlock's counter (v is the record's counter):
//   CHANGE  counter := threshold when the record unlocks, else the unlock's reset value
//   INC     counter += v (32-bit two's complement: past the largest value it wraps)
//   SET     counter := v
//   OR      counter |= v          AND   counter &= v
//   NOR     counter |= ~v         NAND  counter &= ~v
struct UnlockChangeType : Engine::EnumNames<UnlockChangeType> {
    ENGINE_ENUM_MEMBERS(CHANGE, INC, SET, OR, AND, NOR, NAND);
};

} // namespace Misc
