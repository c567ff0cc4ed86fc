#pragma once

#include <string>
#include <vector>

#include "engine/engine/foundation/XMLKeys.h"

namespace Engine::XML {

class Node;

// The child through which a node file gives its parent a read condition.
inline constexpr const auto& kReadableNodeName = ReadableKey;
// A sub-condition inside a condition node.
inline constexpr wchar_t kSubReadableNodeName[] = L"READABLE";

// A node's read condition, tied to the environment variables (IEnvironmentLookup.h).
//
// With sub-conditions it combines them all (AND when andSubs is set, else OR; every one is
// evaluated) and negates the result when invertSubs is set; key, value, invert and defaultValue
// of this level then play no part. Without, a non-empty value asks whether the text lookup of
// key equals it; an empty value reads key as a flag. Either answer is negated when invert is set;
// when nothing answers the result is defaultValue, never inverted.
struct ReadAble {
    std::wstring key;
    std::wstring value;
    bool invert = false;
    bool defaultValue = true;
    std::vector<ReadAble> subConditions;
    bool andSubs = true;
    bool invertSubs = false;
    // Nothing was read into the condition yet; an unset condition holds.
    bool unset = true;

    // Reads the "READABLE" children, conditions notwithstanding, and the attributes "DEFAULT",
    // "INVERT", "INVERT_SUBS", "AND_SUBS", "KEY" and "VALUE"; absent ones keep their values.
    void Load(const Node& node);
    // Writes all six attributes and a "READABLE" child per sub-condition; false, writing
    // nothing, when the condition is unset.
    bool Save(Node& node) const;
    bool Evaluate() const;
};

} // namespace Engine::XML
