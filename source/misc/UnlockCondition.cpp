/*
 * Builds a condition tree from XML: leaf entries come from one tag, nested conditions from two
 * others, which are read by the same recursive Load.
 */
#include "misc/UnlockCondition.h"

#include "engine/engine/foundation/Node.h"

namespace Misc {

void UnlockConditionEntry::Load(const Engine::XML::Node& node)
{
    node.GetAttribute(name, L"NAME");
    node.GetAttribute(value, L"VALUE");
    // Without "TYPE" the entry stays UNLOCKED, which ignores the value, so a name alone is enough
    // to ask for an unlocked state.
    if (const Engine::XML::Attribute* typeName = node.FindAttribute(L"TYPE"))
        type = UnlockConditionType::FromString(typeName->GetText());
}

void UnlockCondition::Load(const Engine::XML::Node& node)
{
    for (const Engine::XML::Node* child : node.GetChildren(L"UNLOCKED"))
        entries.emplace_back().Load(*child);
    node.GetAttribute(allEntries, L"AND");
    node.GetAttribute(allSubConditions, L"AND_SUBS");
    for (const wchar_t* childName : {L"NEEDED_UNLOCK", L"NEEDED_UNLOCKS"}) {
        for (const Engine::XML::Node* child : node.GetChildren(childName))
            subConditions.emplace_back().Load(*child);
    }
}

} // namespace Misc
