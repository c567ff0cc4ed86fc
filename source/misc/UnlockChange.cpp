/*
 * Turns an XML node into a tree of change records, with one level of recursion for each level of
 * nested change nodes.
 */
#include "misc/UnlockChange.h"

#include "engine/engine/foundation/Node.h"

namespace Misc {

void UnlockChange::Load(const Engine::XML::Node& node)
{
    node.ForEachProperty(names);
    if (const Engine::XML::Attribute* typeName = node.FindAttribute(L"TYPE"))
        type = UnlockChangeType::FromString(typeName->GetText());
    node.GetAttribute(counter, L"COUNTER");
    node.GetAttribute(unlock, L"UNLOCK");
    node.GetAttribute(temporary, L"TEMPORARY");
    // The tag decides the order, not the position: a "CHANGE_UNLOCKS" written before a
    // "CHANGE_UNLOCK" is still applied after it.
    for (const wchar_t* childName : {L"CHANGE_UNLOCK", L"CHANGE_UNLOCKS"}) {
        for (const Engine::XML::Node* child : node.GetChildren(childName))
            subChanges.emplace_back().Load(*child);
    }
}

} // namespace Misc
