/*
 * Turns XML children into macro entries, filling each in a fresh local first so that a half-read
 * one never reaches the caller's list.
 */
#include "engine/engine/rendering/EffectMacro.h"

#include "engine/engine/foundation/Node.h"

namespace Engine {

void ReadEffectMacros(EffectMacroList& list, const XML::Node& node)
{
    for (const XML::Node* macro : node.GetChildren(L"MACRO")) {
        EffectMacro entry;
        if (macro->GetAttribute(entry.name, L"NAME") && macro->GetAttribute(entry.definition, L"DEFINITION"))
            list.push_back(std::move(entry));
    }
}

} // namespace Engine
