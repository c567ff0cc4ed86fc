#include "engine/engine/foundation/Name.h"

namespace Engine {

Name::Name(std::wstring name, Object& owner)
    : IComponent(owner)
    , m_name(std::move(name))
{
}

std::unique_ptr<IComponent> Name::Clone(Object& newOwner) const
{
    return std::make_unique<Name>(m_name, newOwner);
}

bool Name::SetName(std::wstring newName)
{
    const std::wstring oldName = m_name;
    m_name = newName;
    if (oldName != m_name)
        SignalRename.emit(GetOwner(), oldName, m_name);
    WriteRenameDebugLine(oldName);
    return m_name == newName;
}

void Name::WriteRenameDebugLine(const std::wstring&) const
{
}

} // namespace Engine
