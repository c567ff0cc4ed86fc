/*
 * Both constructors only store the starting state and emit nothing, so the code that creates an
 * unlock has to announce it.
 */
#include "misc/Unlock.h"

namespace Misc {

Unlock::Unlock(const std::wstring& name, std::int32_t counter, bool temporary, std::int32_t resetValue)
    : Engine::NamedObject(name)
    , m_temporary(temporary)
    , m_counter(counter)
    , m_resetValue(resetValue)
{
}

Unlock::Unlock(const std::wstring& name, bool unlocked, bool temporary, std::uint8_t resetValue)
    : Engine::NamedObject(name)
    , m_temporary(temporary)
    , m_counter(unlocked ? 1 : 0)
    , m_resetValue(resetValue)
{
}

} // namespace Misc
