/*
 * Fills the inherit record of a goal field from XML and changes only what the attributes name, so
 * several loads can be layered.
 */
#include "engine/engine/gui/GUIGoalInherit.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"

namespace Engine {

void GUIGoalInherit::Load(const XML::Node& node)
{
    if (const XML::Attribute* from = node.FindAttribute(L"USE_FROM")) {
        source = GUIGoalSource::NAME;
        const XML::ValueList words(from->GetText(), L' ');
        goalName = words.Size() > 0 ? words.At(0)->GetText() : std::wstring();
    }
    // With USE_FROM "A B" and USE "LAST" the source ends as LAST while goalName stays "A".
    if (const XML::Attribute* use = node.FindAttribute(L"USE"))
        source = GUIGoalSource::FromString(use->GetText());
}

void GUIGoalInherit::LoadChild(const XML::Node& goal, const std::wstring& childName)
{
    if (const XML::Node* child = goal.GetChild(childName))
        Load(*child);
}

} // namespace Engine
