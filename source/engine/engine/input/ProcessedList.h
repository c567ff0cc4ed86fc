#pragma once

#include <vector>

namespace Engine {

// Passed along with one input event from receiver to receiver: a receiver that acts on the
// event marks it, and later receivers can see that someone has taken it.
class ProcessedList {
public:
    // by: whoever took the event; only compared, never used.
    void MarkProcessed(const void* by) { m_takenBy.push_back(by); }
    bool IsProcessed() const { return !m_takenBy.empty(); }
    bool IsProcessedBy(const void* by) const;

private:
    std::vector<const void*> m_takenBy;
};

} // namespace Engine
