/*
 * Loads a catalog item in a fixed order, name, sort id, then the derived class's data, so LoadData
 * can already use both.
 */
#include "misc/BaseSelectValue.h"

#include "engine/engine/foundation/Node.h"

namespace Misc {

BaseSelectValue::BaseSelectValue()
    : m_sortId(GetID())
{
}

bool BaseSelectValue::Load(const Engine::XML::Node& node)
{
    const bool named = Engine::NamedObject::Load(node);
    node.GetAttribute(m_sortId, L"SORT_ID");
    LoadData(node);
    return named;
}

bool BaseSelectValue::IsSelectable() const
{
    return true;
}

} // namespace Misc
