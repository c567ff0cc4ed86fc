#include "engine/engine/foundation/Name.h"

#include "engine/engine/foundation/Log.h"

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

void Name::WriteRenameDebugLine(const std::wstring& oldName) const
{
    // Renaming has no log file; the "NAME" console switch alone decides whether the line is made.
    if (Log::IsReported(LogSeverity::DBG, LogLevel::L3) && Log::IsConsoleEnabled(L"NAME"))
        Log(LogSeverity::DBG, LogLevel::L3).Get(nullptr)
            << "Engine::Name::SetName" << " " << oldName << " renamed to " << m_name;
}

} // namespace Engine
