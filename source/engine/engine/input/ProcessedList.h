#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Engine {

// Travels with one input event from receiver to receiver. For each receiver name ("CURSOR",
// "GUI", "GUISYSTEM", "ALL", ...) it counts how often the event was marked, so that a receiver
// can take an event once (TryProcess with count 1) or only ask whether anybody took it
// (count 0). Receivers of one emission may run on different threads; every operation takes the
// list's own lock. A receiver never keeps the list.
class ProcessedList {
public:
    // name: the event the list belongs to; informative only.
    explicit ProcessedList(const std::wstring& name = std::wstring());
    ProcessedList(const ProcessedList&) = delete;
    ProcessedList& operator=(const ProcessedList&) = delete;

    // True, adding count to the receiver's count, when nobody has marked the receiver name yet;
    // otherwise false and nothing changes.
    bool TryProcess(const std::wstring& receiver, std::uint32_t count);
    void MarkProcessed(const std::wstring& receiver);
    // Forgets every receiver name.
    void Clear();
    // How often the receiver name was marked; 0 for a name never marked.
    std::uint32_t GetCount(const std::wstring& receiver) const;

    std::wstring GetName() const;
    // A list reused for the next event of a pass takes that event's name.
    void SetName(const std::wstring& name);

    // Set by a receiver whose state the event changed (a menu trigger); false at first.
    bool IsChanged() const { return m_changed.load(std::memory_order_acquire); }
    void SetChanged(bool changed) { m_changed.store(changed, std::memory_order_release); }

private:
    mutable std::mutex m_lock;
    std::wstring m_name;
    std::map<std::wstring, std::uint32_t, std::less<>> m_counts;
    std::atomic<bool> m_changed{false};
};

} // namespace Engine
