#pragma once
// Typed multicast callbacks between objects.
//
// A signal calls the connected member functions (slots) of its receivers in ascending priority,
// in connection order among equal priorities. A slot returns int; 1 ends the emission. Every
// signal and every receiver has its own recursive lock; emission holds no lock while slots run,
// so slots may connect, disconnect, emit and destroy freely. Destroying either side removes every
// connection between them, and copying either side copies its connections.
//
// Lock order, everywhere: a signal's lock first, then a receiver's. A receiver that disconnects
// itself (disconnect_all, also from its destructor) copies its senders under its own lock, lets
// it go, and then leaves each signal under that signal's lock. Receivers hold the signals' shared
// state, so a signal destroyed meanwhile is still safe to leave.
//
// A receiver that disconnects itself returns only when no other thread is still inside one of
// its slots, and no slot of it starts afterwards through the connections it removed. The base's
// destructor runs after the members of the receiver's own class are gone: a receiver whose slots
// use those members and that another thread may call calls disconnect_all first in its own
// destructor. The wait is for other threads only: a slot may destroy its own receiver. A thread
// that disconnects a receiver must not hold anything that a slot of it running elsewhere waits
// for.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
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
class _connection_base;

// The calls in progress into one receiver, on every thread. The receiver and every connection
// to it share it, so an emission can still ask it after the receiver is gone.
class _receiver_calls {
public:
    // Returns when no other thread is inside a call counted here.
    void wait_for_other_threads() const;

private:
    friend class _call_scope;

    std::atomic<std::uint32_t> m_calls{0};
};

class _connection_base {
public:
    _connection_base(std::uint32_t priority, std::shared_ptr<_receiver_calls> calls)
        : m_priority(priority), m_calls(std::move(calls))
    {
    }
    _connection_base(const _connection_base&) = delete;
    _connection_base& operator=(const _connection_base&) = delete;
    virtual ~_connection_base() = default;

    std::uint32_t get_priority() const { return m_priority; }
    _receiver_calls& calls() const { return *m_calls; }
    const std::shared_ptr<_receiver_calls>& shared_calls() const { return m_calls; }

    // A connection is dead once it has left its signal's list. Emissions that still hold it in
    // their snapshot skip it; the order of this flag and the receiver's call count makes sure
    // that a receiver which has disconnected itself sees every call that got past the test.
    bool is_dead() const { return m_dead.load(); }
    void mark_dead() { m_dead.store(true); }

private:
    const std::uint32_t m_priority;
    const std::shared_ptr<_receiver_calls> m_calls;
    std::atomic<bool> m_dead{false};
};

// One call into a receiver, counted while it runs, also when the slot throws. It does not go
// ahead once the connection is dead. The scopes of one thread form a chain on its stack, so a
// receiver that disconnects itself from within its own slot does not wait for that call.
class _call_scope {
public:
    explicit _call_scope(const _connection_base& connection);
    ~_call_scope();
    _call_scope(const _call_scope&) = delete;
    _call_scope& operator=(const _call_scope&) = delete;

    bool entered() const { return m_entered; }

private:
    friend class _receiver_calls;

    _receiver_calls& m_calls;
    const _call_scope* m_outer = nullptr;
    bool m_entered = false;
};

// The shared state of a signal: its lock and its connections. The signal owns it; every
// receiver connected to the signal holds it as well, so a receiver can leave a signal that is
// being destroyed on another thread.
class _signal_base : public multi_threaded_local, public std::enable_shared_from_this<_signal_base> {
public:
    _signal_base() = default;
    _signal_base(const _signal_base&) = delete;
    _signal_base& operator=(const _signal_base&) = delete;

    virtual bool has_connections() const = 0;
    // Removes every connection to `receiver` and this signal from the receiver's senders.
    virtual void disconnect_receiver(has_slots* receiver) = 0;
    // Called while `to` is copy-constructed from `from`: connects `to` wherever `from` is.
    virtual void copy_receiver_connections(const has_slots* from, has_slots* to) = 0;

protected:
    // Under the receiver's lock: lists this signal among its senders and returns its call count.
    std::shared_ptr<_receiver_calls> add_sender(has_slots& receiver);
    void remove_sender(has_slots& receiver);
};

// Base of every class whose member functions are connected to signals. A copy is connected
// wherever its source is; assignment keeps each side's own connections.
class has_slots : public multi_threaded_local {
public:
    has_slots() = default;
    has_slots(const has_slots& other);
    has_slots& operator=(const has_slots&) { return *this; }
    ~has_slots() override;

    // Removes every connection to this receiver, then waits until no other thread is inside one
    // of its slots.
    void disconnect_all();
    // The number of distinct signals holding a connection to this receiver.
    std::size_t sender_count() const;

private:
    friend class _signal_base;

    std::map<const _signal_base*, std::shared_ptr<_signal_base>> m_senders;
    // Made with the first connection.
    std::shared_ptr<_receiver_calls> m_calls;
};

template <class... Args>
class _connection_base_n : public _connection_base {
public:
    using _connection_base::_connection_base;

    virtual has_slots* get_target() const = 0;
    virtual int emit(Args... args) const = 0;
    virtual std::shared_ptr<_connection_base_n> clone() const = 0;
    virtual std::shared_ptr<_connection_base_n> clone_for(has_slots* newTarget,
                                                          std::shared_ptr<_receiver_calls> newCalls) const = 0;
};

// Keeps the target as its receiver part and turns it back into a Dest only to call it: a
// copied receiver is connected while it is still being constructed.
template <class Dest, class... Args>
class _connection_n final : public _connection_base_n<Args...> {
public:
    using Method = int (Dest::*)(Args...);

    _connection_n(std::uint32_t priority, std::shared_ptr<_receiver_calls> calls, has_slots* target, Method method)
        : _connection_base_n<Args...>(priority, std::move(calls)), m_target(target), m_method(method)
    {
    }

    has_slots* get_target() const override { return m_target; }

    int emit(Args... args) const override
    {
        return (static_cast<Dest*>(m_target)->*m_method)(std::forward<Args>(args)...);
    }

    std::shared_ptr<_connection_base_n<Args...>> clone() const override
    {
        return std::make_shared<_connection_n>(this->get_priority(), this->shared_calls(), m_target, m_method);
    }

    std::shared_ptr<_connection_base_n<Args...>> clone_for(has_slots* newTarget,
                                                           std::shared_ptr<_receiver_calls> newCalls) const override
    {
        return std::make_shared<_connection_n>(this->get_priority(), std::move(newCalls), newTarget, m_method);
    }

private:
    has_slots* const m_target;
    const Method m_method;
};

template <class... Args>
class _signal_state final : public _signal_base {
public:
    using Connection = _connection_base_n<Args...>;
    using ConnectionList = std::vector<std::shared_ptr<Connection>>;

    template <class Dest>
    void connect(has_slots& receiver, int (Dest::*method)(Args...), std::uint32_t priority)
    {
        scoped_lock guard(*this);
        m_connections.push_back(
            std::make_shared<_connection_n<Dest, Args...>>(priority, add_sender(receiver), &receiver, method));
        std::stable_sort(m_connections.begin(), m_connections.end(), [](const auto& a, const auto& b) {
            return a->get_priority() < b->get_priority();
        });
    }

    // The source is held locked for the copy, so none of its receivers can leave meanwhile.
    void copy_from(const _signal_state& source)
    {
        scoped_lock sourceGuard(source);
        scoped_lock guard(*this);
        m_connections.reserve(source.m_connections.size());
        for (const auto& connection : source.m_connections) {
            if (has_slots* target = connection->get_target())
                add_sender(*target);
            m_connections.push_back(connection->clone());
        }
    }

    ConnectionList snapshot() const
    {
        scoped_lock guard(*this);
        return m_connections;
    }

    void disconnect(has_slots* receiver)
    {
        scoped_lock guard(*this);
        if (remove_connections_to(receiver))
            remove_sender(*receiver);
    }

    void disconnect_all()
    {
        scoped_lock guard(*this);
        ConnectionList removed;
        removed.swap(m_connections);
        // Each receiver is left once: after that it may be gone.
        std::vector<has_slots*> targets;
        targets.reserve(removed.size());
        for (const auto& connection : removed) {
            connection->mark_dead();
            if (has_slots* target = connection->get_target())
                targets.push_back(target);
        }
        std::sort(targets.begin(), targets.end());
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        for (has_slots* target : targets)
            remove_sender(*target);
    }

    bool has_connections() const override
    {
        scoped_lock guard(*this);
        return !m_connections.empty();
    }

    void disconnect_receiver(has_slots* receiver) override
    {
        scoped_lock guard(*this);
        remove_connections_to(receiver);
        remove_sender(*receiver);
    }

    // The copies are appended unsorted: they run last until the next connect sorts the list.
    void copy_receiver_connections(const has_slots* from, has_slots* to) override
    {
        scoped_lock guard(*this);
        const auto count = m_connections.size();
        std::shared_ptr<_receiver_calls> calls;
        for (std::size_t i = 0; i < count; ++i) {
            if (m_connections[i]->get_target() != from)
                continue;
            if (!calls)
                calls = add_sender(*to);
            m_connections.push_back(m_connections[i]->clone_for(to, calls));
        }
    }

private:
    // Under the lock; true when there was one.
    bool remove_connections_to(const has_slots* receiver)
    {
        bool removed = false;
        for (auto i = m_connections.size(); i-- > 0;) {
            if (m_connections[i]->get_target() != receiver)
                continue;
            m_connections[i]->mark_dead();
            m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
        return removed;
    }

    ConnectionList m_connections;
};

template <class... Args>
class basic_signal {
    using State = _signal_state<Args...>;

public:
    basic_signal() = default;

    basic_signal(const basic_signal& other)
    {
        if (const State* source = other.existing_state())
            state().copy_from(*source);
    }

    // A signal's connections belong to the object, not to its value.
    basic_signal& operator=(const basic_signal&) { return *this; }

    virtual ~basic_signal()
    {
        if (State* state = existing_state())
            state->disconnect_all();
    }

    template <class Dest>
    void connect(std::type_identity_t<Dest>* receiver, int (Dest::*method)(Args...),
                 std::uint32_t priority = kDefaultPriority)
    {
        static_assert(std::is_base_of_v<has_slots, Dest>, "a receiver derives from SigSlot::has_slots");
        state().connect(*static_cast<has_slots*>(receiver), method, priority);
    }

    void emit(Args... args) const
    {
        const State* state = existing_state();
        if (!state)
            return;
        // The snapshot keeps every connection alive until the end, so slots may disconnect,
        // destroy their receiver or destroy this signal; this object is not touched again.
        const typename State::ConnectionList calls = state->snapshot();
        for (const auto& connection : calls) {
            const _call_scope call(*connection);
            if (!call.entered())
                continue;
            if (connection->emit(args...) == 1)
                break;
        }
    }

    void disconnect(has_slots* receiver)
    {
        if (State* state = existing_state())
            state->disconnect(receiver);
    }

    void disconnect_all()
    {
        if (State* state = existing_state())
            state->disconnect_all();
    }

    bool has_connections() const
    {
        const State* state = existing_state();
        return state && state->has_connections();
    }

private:
    // Made with the first connection: most signals never get one. The makers of all signals
    // share one lock, held only while a state is made; std::call_once would cost a system call
    // (a futex wake) for every signal's first connection.
    State& state()
    {
        if (m_hasState.load(std::memory_order_acquire))
            return *m_state;
        std::lock_guard guard(state_maker_lock());
        if (!m_hasState.load(std::memory_order_relaxed)) {
            m_state = std::make_shared<State>();
            m_hasState.store(true, std::memory_order_release);
        }
        return *m_state;
    }

    static std::mutex& state_maker_lock()
    {
        static std::mutex s_lock;
        return s_lock;
    }

    State* existing_state() const
    {
        return m_hasState.load(std::memory_order_acquire) ? m_state.get() : nullptr;
    }

    std::atomic<bool> m_hasState{false};
    std::shared_ptr<State> m_state;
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
