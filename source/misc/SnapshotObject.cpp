/*
 * Keeps the undo list as a stack with a movable current index. Entries are added and discarded
 * only at the back, while restoring moves the index and leaves the entries alone.
 */
#include "misc/SnapshotObject.h"

#include <algorithm>

namespace Misc {

SnapshotObject::~SnapshotObject()
{
    while (!m_snapshots.empty())
        m_snapshots.pop_back();
}

void SnapshotObject::TakeSnapshot(bool dropRedo, bool store)
{
    if (dropRedo) {
        while (GetSnapshotCount() - 1 > m_current)
            m_snapshots.pop_back();
    }
    if (store) {
        m_snapshots.push_back(CreateSnapshot());
        ++m_current;
    }
}

std::int32_t SnapshotObject::DiscardFrom(std::int32_t index)
{
    // Outside [0, count] the current index would leave the list's range.
    const std::int32_t from = std::clamp(index, 0, GetSnapshotCount());
    while (GetSnapshotCount() > from)
        m_snapshots.pop_back();
    m_current = from - 1;
    return m_current;
}

std::int32_t SnapshotObject::DiscardRelative(std::int32_t delta)
{
    // Summed in 64 bits, since a large delta could overflow 32. With entry 2 current of 5, +1
    // drops entries 3 and 4 and 2 stays current.
    const std::int64_t target = std::clamp<std::int64_t>(std::int64_t{m_current} + delta, 0, GetSnapshotCount());
    return DiscardFrom(static_cast<std::int32_t>(target));
}

std::int32_t SnapshotObject::RestoreTo(std::uint32_t index)
{
    const std::int32_t old = m_current;
    if (m_snapshots.empty())
        return 0;
    if (index < m_snapshots.size()) {
        // The index moves only after Restore returns, so a Restore that throws leaves it
        // unchanged.
        m_snapshots[index]->Restore();
        m_current = static_cast<std::int32_t>(index);
    } else {
        m_snapshots.back()->Restore();
        m_current = GetSnapshotCount() - 1;
    }
    return m_current - old;
}

std::int32_t SnapshotObject::Step(std::int32_t delta)
{
    if (delta == 0)
        return RestoreTo(static_cast<std::uint32_t>(-1));
    // At the newest of 3 entries, +1 gives target 3; RestoreTo takes that as the newest and
    // returns 0.
    const std::int64_t target = std::clamp<std::int64_t>(std::int64_t{m_current} + delta, 0, GetSnapshotCount());
    return RestoreTo(static_cast<std::uint32_t>(target));
}

} // namespace Misc
