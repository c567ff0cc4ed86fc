#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "misc/UnlockChangeType.h"

namespace Engine::XML {
class Node;
}

namespace Misc {

// A change record: which unlocks to change and how (UnlockManager::ApplyChange). Read from a
// node of its user's content, such as a tutorial strip's "UNLOCK_ON_START".
class UnlockChange {
public:
    // Appends every text value of the node to the names; "TYPE" (an UnlockChangeType name),
    // "COUNTER", "UNLOCK" and "TEMPORARY" where present (an absent one keeps what the record
    // held, so an owner presets its defaults); then appends every child "CHANGE_UNLOCK", then
    // every child "CHANGE_UNLOCKS", each read as a record with the defaults below.
    void Load(const Engine::XML::Node& node);

    std::vector<std::wstring> names;
    UnlockChangeType::Enumeration type = UnlockChangeType::CHANGE;
    std::int32_t counter = 0;
    bool unlock = true;
    bool temporary = false;
    // Applied after the record's own names, in order.
    std::vector<UnlockChange> subChanges;
};

} // namespace Misc
