#pragma once

#include <mutex>
#include <utility>

#include "engine/engine/foundation/LoopChanges.h"

namespace Engine {

// A setting of several values that one loop reads during its steps while any thread may change
// it. The loop's own view changes only at the start of its steps (LoopChanges), so a step sees
// the values of one change together; every other reader takes the latest value as a whole.
template <class T>
class LoopSetting {
public:
    explicit LoopSetting(LoopChanges& owner, T initial = T{})
        : m_owner(owner), m_current(initial), m_latest(std::move(initial))
    {
    }
    LoopSetting(const LoopSetting&) = delete;
    LoopSetting& operator=(const LoopSetting&) = delete;

    // The owning loop's view: for its steps, and for any code on the main thread while no loop
    // worker runs.
    const T& Get() const { return m_current; }

    // The value with every change made so far; any thread.
    T GetLatest() const
    {
        std::lock_guard guard(m_lock);
        return m_latest;
    }

    // Any thread: `edit` changes the latest value in place; the owning loop takes it over.
    template <class Edit>
    void Change(Edit edit)
    {
        {
            std::lock_guard guard(m_lock);
            edit(m_latest);
        }
        // Takes the latest value when it runs, so changes posted out of order still end equal.
        m_owner.Post([this] {
            std::lock_guard guard(m_lock);
            m_current = m_latest;
        });
    }

    void Set(T value)
    {
        Change([&value](T& latest) { latest = std::move(value); });
    }

private:
    LoopChanges& m_owner;
    T m_current;
    mutable std::mutex m_lock;
    T m_latest;
};

} // namespace Engine
