#pragma once
// Typed multicast callbacks between objects.
//
// A signal calls the connected member functions (slots) of its receivers in ascending priority,
// in connection order among equal priorities. A slot returns int; 1 ends the emission. Every
// signal and every receiver has its own recursive lock; emission holds no lock while slots run,
// so slots may connect, disconnect, emit and destroy freely. Destroying either side removes every
// connection between them, and copying either side copies its connections.
//
// Lock order: connect, disconnect and a signal's copy or destruction lock the signal, then each
// receiver; a receiver's copy or destruction locks the receiver, then each signal. So a receiver
// must not be copied or destroyed on one thread while another connects or disconnects it.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>
#include <vector>

namespace SigSlot {

inline constexpr std::uint32_t kDefaultPriority = 0x7FFFFFFF;

// Each signal and each receiver is its own lock. A copy gets a fresh lock of its own, and
// assignment leaves both locks alone.
class multi_threaded_local {
public:
    multi_threaded_local() = default;
    multi_threaded_local(const multi_threaded_local&) {}
    multi_threaded_local& operator=(const multi_threaded_local&) { return *this; }
    virtual ~multi_threaded_local() = default;

    void lock() const { m_mutex.lock(); }
    void unlock() const { m_mutex.unlock(); }

private:
    mutable std::recursive_mutex m_mutex;
};

using scoped_lock = std::lock_guard<const multi_threaded_local>;

class has_slots;

class _signal_base : public multi_threaded_local {
public:
    _signal_base() = default;
    _signal_base(const _signal_base&) = default;
    _signal_base& operator=(const _signal_base&) = default;

    virtual bool has_connections() const = 0;
    // Called by a receiver that disconnects itself; leaves the receiver's senders alone.
    virtual void disconnect_receiver(has_slots* receiver) = 0;
    // Called while `to` is copy-constructed from `from`: connects `to` wherever `from` is.
    virtual void copy_receiver_connections(const has_slots* from, has_slots* to) = 0;

protected:
    static void add_sender(has_slots& receiver, _signal_base* signal);
    static void remove_sender(has_slots& receiver, _signal_base* signal);
};

// Base of every class whose member functions are connected to signals. A copy is connected
// wherever its source is; assignment keeps each side's own connections.
class has_slots : public multi_threaded_local {
public:
    has_slots() = default;
    has_slots(const has_slots& other);
    has_slots& operator=(const has_slots&) { return *this; }
    ~has_slots() override;

    void disconnect_all();
    // The number of distinct signals holding a connection to this receiver.
    std::size_t sender_count() const;

private:
    friend class _signal_base;

    std::set<_signal_base*> m_senders;
};

class _connection_base {
public:
    explicit _connection_base(std::uint32_t priority) : m_priority(priority) {}
    _connection_base(const _connection_base&) = delete;
    _connection_base& operator=(const _connection_base&) = delete;
    virtual ~_connection_base() = default;

    std::uint32_t get_priority() const { return m_priority; }

    // A connection is dead once it has left its signal's list. Emissions that still hold it in
    // their snapshot skip it, so a slot of a destroyed receiver is never called, even while
    // several emissions of the signal overlap.
    bool is_dead() const { return m_dead.load(std::memory_order_acquire); }
    void mark_dead() { m_dead.store(true, std::memory_order_release); }

private:
    const std::uint32_t m_priority;
    std::atomic<bool> m_dead{false};
};

template <class... Args>
class _connection_base_n : public _connection_base {
public:
    using _connection_base::_connection_base;

    virtual has_slots* get_target() const = 0;
    virtual int emit(Args... args) const = 0;
    virtual std::shared_ptr<_connection_base_n> clone() const = 0;
    virtual std::shared_ptr<_connection_base_n> clone_for(has_slots* newTarget) const = 0;
};

// Keeps the target as its receiver part and turns it back into a Dest only to call it: a
// copied receiver is connected while it is still being constructed.
template <class Dest, class... Args>
class _connection_n final : public _connection_base_n<Args...> {
public:
    using Method = int (Dest::*)(Args...);

    _connection_n(std::uint32_t priority, has_slots* target, Method method)
        : _connection_base_n<Args...>(priority), m_target(target), m_method(method) {}

    has_slots* get_target() const override { return m_target; }

    int emit(Args... args) const override
    {
        return (static_cast<Dest*>(m_target)->*m_method)(std::forward<Args>(args)...);
    }

    std::shared_ptr<_connection_base_n<Args...>> clone() const override
    {
        return std::make_shared<_connection_n>(this->get_priority(), m_target, m_method);
    }

    std::shared_ptr<_connection_base_n<Args...>> clone_for(has_slots* newTarget) const override
    {
        return std::make_shared<_connection_n>(this->get_priority(), newTarget, m_method);
    }

private:
    has_slots* const m_target;
    const Method m_method;
};

template <class... Args>
class basic_signal : public _signal_base {
    using Connection = _connection_base_n<Args...>;
    using ConnectionList = std::vector<std::shared_ptr<Connection>>;

public:
    basic_signal() = default;

    basic_signal(const basic_signal& other) : _signal_base(other)
    {
        const ConnectionList source = other.snapshot();
        scoped_lock guard(*this);
        m_connections.reserve(source.size());
        for (const auto& connection : source) {
            if (has_slots* target = connection->get_target())
                add_sender(*target, this);
            m_connections.push_back(connection->clone());
        }
    }

    // A signal's connections belong to the object, not to its value.
    basic_signal& operator=(const basic_signal&) { return *this; }

    ~basic_signal() override { disconnect_all(); }

    template <class Dest>
    void connect(std::type_identity_t<Dest>* receiver, int (Dest::*method)(Args...),
                 std::uint32_t priority = kDefaultPriority)
    {
        static_assert(std::is_base_of_v<has_slots, Dest>, "a receiver derives from SigSlot::has_slots");
        scoped_lock guard(*this);
        m_connections.push_back(
            std::make_shared<_connection_n<Dest, Args...>>(priority, static_cast<has_slots*>(receiver), method));
        std::stable_sort(m_connections.begin(), m_connections.end(), [](const auto& a, const auto& b) {
            return a->get_priority() < b->get_priority();
        });
        add_sender(*receiver, this);
    }

    void emit(Args... args) const
    {
        // The snapshot keeps every connection alive until the end, so slots may disconnect,
        // destroy their receiver or destroy this signal; this object is not touched again.
        const ConnectionList calls = snapshot();
        for (const auto& connection : calls) {
            if (connection->is_dead())
                continue;
            if (connection->emit(args...) == 1)
                break;
        }
    }

    void disconnect(has_slots* receiver)
    {
        scoped_lock guard(*this);
        for (auto i = m_connections.size(); i-- > 0;) {
            if (m_connections[i]->get_target() != receiver)
                continue;
            m_connections[i]->mark_dead();
            m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(i));
            remove_sender(*receiver, this);
        }
    }

    void disconnect_all()
    {
        scoped_lock guard(*this);
        ConnectionList removed;
        removed.swap(m_connections);
        for (const auto& connection : removed) {
            connection->mark_dead();
            if (has_slots* target = connection->get_target())
                remove_sender(*target, this);
        }
    }

    bool has_connections() const override
    {
        scoped_lock guard(*this);
        return !m_connections.empty();
    }

    void disconnect_receiver(has_slots* receiver) override
    {
        scoped_lock guard(*this);
        for (auto i = m_connections.size(); i-- > 0;) {
            if (m_connections[i]->get_target() != receiver)
                continue;
            m_connections[i]->mark_dead();
            m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // The copies are appended unsorted: they run last until the next connect sorts the list.
    void copy_receiver_connections(const has_slots* from, has_slots* to) override
    {
        scoped_lock guard(*this);
        const auto count = m_connections.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (m_connections[i]->get_target() == from)
                m_connections.push_back(m_connections[i]->clone_for(to));
        }
    }

private:
    ConnectionList snapshot() const
    {
        scoped_lock guard(*this);
        return m_connections;
    }

    ConnectionList m_connections;
};

using signal0 = basic_signal<>;
template <class A1>
using signal1 = basic_signal<A1>;
template <class A1, class A2>
using signal2 = basic_signal<A1, A2>;
template <class A1, class A2, class A3>
using signal3 = basic_signal<A1, A2, A3>;
template <class A1, class A2, class A3, class A4>
using signal4 = basic_signal<A1, A2, A3, A4>;
template <class A1, class A2, class A3, class A4, class A5>
using signal5 = basic_signal<A1, A2, A3, A4, A5>;
template <class A1, class A2, class A3, class A4, class A5, class A6, class A7>
using signal7 = basic_signal<A1, A2, A3, A4, A5, A6, A7>;

} // namespace SigSlot
