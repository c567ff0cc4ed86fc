#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "misc/Snapshot.h"

namespace Misc {

// The undo list of an object: its saved states, oldest first, and the index of the current one
// (-1 while the list is empty). Undo is Step(-1), redo Step(+1), and a new move takes a
// snapshot that first cuts off the states after the current one.
//
// Every operation calls the others through the virtual table, so an owner that overrides
// TakeSnapshot, DiscardFrom or RestoreTo (a level forwarding them to its tiles) also sees the
// calls that Step and DiscardRelative make. Arguments are values read once at entry: an owner
// may pass its own current index on to the lists it keeps in step.
//
// After every operation -1 <= current index <= count - 1. No locks: one thread at a time.
class SnapshotObject {
public:
    SnapshotObject() = default;
    virtual ~SnapshotObject();
    SnapshotObject(const SnapshotObject&) = delete;
    SnapshotObject& operator=(const SnapshotObject&) = delete;

    // With dropRedo, releases every entry after the current one (from the back); with store,
    // appends CreateSnapshot() and moves the current index on by one. Callers pass both:
    // storing without dropping after an undo would append behind the redo entries.
    virtual void TakeSnapshot(bool dropRedo, bool store);
    // Releases every entry at a position >= index, from the back, one by one, and makes
    // index - 1 current; returns that. The index is first clamped into [0, count].
    virtual std::int32_t DiscardFrom(std::int32_t index);
    // DiscardFrom(current + delta), the position clamped into [0, count].
    virtual std::int32_t DiscardRelative(std::int32_t delta);
    // Restores entry index and makes it current; an index at or beyond the count (a negative one
    // cast to unsigned among them) restores the newest entry. Nothing on an empty list. Returns
    // how far the current index moved.
    virtual std::int32_t RestoreTo(std::uint32_t index);
    // Restores the entry delta away from the current one, the target clamped into [0, count]
    // (count restores the newest); delta 0 restores the newest. Returns how far the current index
    // moved: 0 means there was nothing to undo or redo.
    virtual std::int32_t Step(std::int32_t delta);
    // The object's present state as a new snapshot.
    virtual std::shared_ptr<Snapshot> CreateSnapshot() = 0;

    std::int32_t GetCurrentIndex() const { return m_current; }
    std::int32_t GetSnapshotCount() const { return static_cast<std::int32_t>(m_snapshots.size()); }

private:
    // Oldest first; the list owns its entries.
    std::vector<std::shared_ptr<Snapshot>> m_snapshots;
    std::int32_t m_current = -1;
};

} // namespace Misc
