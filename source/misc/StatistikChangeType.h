#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Misc {

// How a change acts on a statistic's value entry (v is the change's value):
//   NONE           nothing
//   INCREMENT      entry += v
//   SET            entry := v
//   SET_INC_PARENT entry := v; the parent receives an INCREMENT by the difference
//   MAXIMIZE       entry := max(entry, v)
//   MINIMIZE       entry := min(entry, v)
//   ACCUM_SUBS     the sum of that name over the children that have it (v when none has it)
//   MAXIMIZE_SUBS  their maximum (v when none has it)
//   MINIMIZE_SUBS  their minimum (v when none has it)
struct StatistikChangeType : Engine::EnumNames<StatistikChangeType> {
    ENGINE_ENUM_MEMBERS(NONE, INCREMENT, SET, SET_INC_PARENT, MAXIMIZE, MINIMIZE, ACCUM_SUBS, MAXIMIZE_SUBS,
                        MINIMIZE_SUBS);
};

} // namespace Misc
