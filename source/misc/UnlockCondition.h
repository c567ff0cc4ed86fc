#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "misc/UnlockConditionType.h"

namespace Engine::XML {
class Node;
}

namespace Misc {

// One child "UNLOCKED" of a condition: "NAME", "VALUE" and "TYPE" (an UnlockConditionType name).
struct UnlockConditionEntry {
    void Load(const Engine::XML::Node& node);

    std::wstring name;
    std::int32_t value = 0;
    UnlockConditionType::Enumeration type = UnlockConditionType::UNLOCKED;
};

// Which unlocks must be in which state (UnlockManager::CheckCondition): entries combined by
// "AND" (true: all must hold, false: any), sub-conditions combined by "AND_SUBS", and both
// results together. Read from a node of its user's content, such as "NEEDED_UNLOCKS".
class UnlockCondition {
public:
    // Appends every child "UNLOCKED" as an entry; "AND" and "AND_SUBS" where present (an absent
    // one keeps what the condition held); then appends every child "NEEDED_UNLOCK", then every
    // child "NEEDED_UNLOCKS", each read as a condition with the defaults below.
    void Load(const Engine::XML::Node& node);

    std::vector<UnlockConditionEntry> entries;
    bool allEntries = true;
    std::vector<UnlockCondition> subConditions;
    bool allSubConditions = true;
};

} // namespace Misc
