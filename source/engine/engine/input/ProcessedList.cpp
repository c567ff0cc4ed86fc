#include "engine/engine/input/ProcessedList.h"

#include <algorithm>

namespace Engine {

bool ProcessedList::IsProcessedBy(const void* by) const
{
    return std::find(m_takenBy.begin(), m_takenBy.end(), by) != m_takenBy.end();
}

} // namespace Engine
