#include "engine/engine/foundation/SigSlot.h"

#include <chrono>
#include <thread>

namespace SigSlot {
namespace {

// The innermost call in progress on this thread. A plain pointer: it is still there while static
// objects emit and disconnect at process exit.
constinit thread_local const _call_scope* t_innermostCall = nullptr;

} // namespace

_call_scope::_call_scope(const _connection_base& connection)
    : m_calls(connection.calls())
{
    // Counted before the test, and the disconnecting side marks before it reads the count
    // (both in one total order): either this call sees the mark, or the wait sees this call.
    m_calls.m_calls.fetch_add(1);
    if (connection.is_dead()) {
        m_calls.m_calls.fetch_sub(1);
        return;
    }
    m_entered = true;
    m_outer = t_innermostCall;
    t_innermostCall = this;
}

_call_scope::~_call_scope()
{
    if (!m_entered)
        return;
    t_innermostCall = m_outer;
    m_calls.m_calls.fetch_sub(1);
}

void _receiver_calls::wait_for_other_threads() const
{
    std::uint32_t own = 0;
    for (const _call_scope* call = t_innermostCall; call != nullptr; call = call->m_outer) {
        if (&call->m_calls == this)
            ++own;
    }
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
