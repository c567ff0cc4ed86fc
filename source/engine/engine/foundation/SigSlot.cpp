#include "engine/engine/foundation/SigSlot.h"

#include <chrono>
#include <thread>

namespace SigSlot {
namespace {

// The receivers this thread is inside of, innermost last: a receiver that disconnects itself
// from within one of its own slots must not wait for that call.
thread_local std::vector<const _receiver_calls*> t_callsInProgress;

} // namespace

bool _receiver_calls::enter(const _connection_base& connection)
{
    // Counted before the test, and the disconnecting side marks before it reads the count
    // (both in one total order): either this call sees the mark, or the wait sees this call.
    m_calls.fetch_add(1);
    if (connection.is_dead()) {
        m_calls.fetch_sub(1);
        return false;
    }
    t_callsInProgress.push_back(this);
    return true;
}

void _receiver_calls::leave()
{
    t_callsInProgress.pop_back();
    m_calls.fetch_sub(1);
}

void _receiver_calls::wait_for_other_threads() const
{
    const auto own = static_cast<std::uint32_t>(
        std::count(t_callsInProgress.begin(), t_callsInProgress.end(), this));
    // A slot usually returns at once; one that works for a whole frame is waited for asleep.
    for (int round = 0; m_calls.load() > own; ++round) {
        if (round < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

std::shared_ptr<_receiver_calls> _signal_base::add_sender(has_slots& receiver)
{
    scoped_lock guard(receiver);
    receiver.m_senders.try_emplace(this, shared_from_this());
    if (!receiver.m_calls)
        receiver.m_calls = std::make_shared<_receiver_calls>();
    return receiver.m_calls;
}

void _signal_base::remove_sender(has_slots& receiver)
{
    std::shared_ptr<_signal_base> self;
    scoped_lock guard(receiver);
    const auto found = receiver.m_senders.find(this);
    if (found == receiver.m_senders.end())
        return;
    // The receiver's reference may be the last but one: this object stays until the call returns.
    self = std::move(found->second);
    receiver.m_senders.erase(found);
}

has_slots::has_slots(const has_slots& other)
    : multi_threaded_local(other)
{
    std::vector<std::shared_ptr<_signal_base>> senders;
    {
        scoped_lock sourceGuard(other);
        for (const auto& [address, signal] : other.m_senders)
            senders.push_back(signal);
    }
    // Each signal lists this copy among its senders itself, under its own lock.
    for (const auto& signal : senders)
        signal->copy_receiver_connections(&other, this);
}

has_slots::~has_slots()
{
    disconnect_all();
}

void has_slots::disconnect_all()
{
    std::shared_ptr<_receiver_calls> calls;
    // A signal may connect this receiver again or copy a connection to it while the lock is let
    // go: the list is taken again until it stays empty.
    for (;;) {
        std::vector<std::shared_ptr<_signal_base>> senders;
        {
            scoped_lock guard(*this);
            calls = m_calls;
            for (const auto& [address, signal] : m_senders)
                senders.push_back(signal);
        }
        if (senders.empty())
            break;
        for (const auto& signal : senders)
            signal->disconnect_receiver(this);
    }
    if (calls)
        calls->wait_for_other_threads();
}

std::size_t has_slots::sender_count() const
{
    scoped_lock guard(*this);
    return m_senders.size();
}

} // namespace SigSlot
