#include "engine/engine/input/ProcessedList.h"

namespace Engine {

ProcessedList::ProcessedList(const std::wstring& name)
    : m_name(name)
{
}

bool ProcessedList::TryProcess(const std::wstring& receiver, std::uint32_t count)
{
    std::lock_guard guard(m_lock);
    std::uint32_t& marked = m_counts[receiver];
    if (marked != 0)
        return false;
    marked += count;
    return true;
}

void ProcessedList::MarkProcessed(const std::wstring& receiver)
{
    std::lock_guard guard(m_lock);
    ++m_counts[receiver];
}

void ProcessedList::Clear()
{
    std::lock_guard guard(m_lock);
    m_counts.clear();
}

std::uint32_t ProcessedList::GetCount(const std::wstring& receiver) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_counts.find(receiver);
    return found != m_counts.end() ? found->second : 0;
}

std::wstring ProcessedList::GetName() const
{
    std::lock_guard guard(m_lock);
    return m_name;
}

void ProcessedList::SetName(const std::wstring& name)
{
    std::lock_guard guard(m_lock);
    m_name = name;
}

} // namespace Engine
