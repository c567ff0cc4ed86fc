#pragma once

#include <string>
#include <vector>

namespace Engine {

namespace XML {
class Node;
}

// One preprocessor macro of an effect. Lists of them keep their order and their duplicates; where
// a list becomes a table, the later entry of a name wins.
struct EffectMacro {
    std::wstring name;
    std::wstring definition;

    bool operator==(const EffectMacro&) const = default;
};

using EffectMacroList = std::vector<EffectMacro>;

// Appends the node's "MACRO" children in order; one lacking "NAME" or "DEFINITION" adds nothing.
void ReadEffectMacros(EffectMacroList& list, const XML::Node& node);

} // namespace Engine
