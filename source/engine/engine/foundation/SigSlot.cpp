#include "engine/engine/foundation/SigSlot.h"

namespace SigSlot {

void _signal_base::add_sender(has_slots& receiver, _signal_base* signal)
{
    scoped_lock guard(receiver);
    receiver.m_senders.insert(signal);
}

void _signal_base::remove_sender(has_slots& receiver, _signal_base* signal)
{
    scoped_lock guard(receiver);
    receiver.m_senders.erase(signal);
}

has_slots::has_slots(const has_slots& other)
    : multi_threaded_local(other)
{
    std::set<_signal_base*> senders;
    {
        scoped_lock sourceGuard(other);
        senders = other.m_senders;
    }
    scoped_lock guard(*this);
    for (_signal_base* signal : senders) {
        signal->copy_receiver_connections(&other, this);
        m_senders.insert(signal);
    }
}

has_slots::~has_slots()
{
    disconnect_all();
}

void has_slots::disconnect_all()
{
    scoped_lock guard(*this);
    for (_signal_base* signal : m_senders)
        signal->disconnect_receiver(this);
    m_senders.clear();
}

std::size_t has_slots::sender_count() const
{
    scoped_lock guard(*this);
    return m_senders.size();
}

} // namespace SigSlot
