#include "engine/engine/foundation/SigSlot.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using CallLog = std::vector<std::string>;

// Records each call in a log the test owns, so a call made after the receiver's destruction
// still shows up there.
class Recorder : public SigSlot::has_slots {
public:
    Recorder(std::string name, CallLog& log, int result = 0) : m_name(std::move(name)), m_log(&log), m_result(result) {}

    // Reads nothing of the receiver after the action, which may destroy it.
    int OnEvent()
    {
        const int result = m_result;
        m_log->push_back(m_name);
        if (action) {
            const auto act = action;
            act();
        }
        return result;
    }

    int OnOther()
    {
        m_log->push_back(m_name + "'");
        return 0;
    }

    std::function<void()> action;

private:
    std::string m_name;
    CallLog* m_log;
    int m_result;
};

class Base {
public:
    virtual ~Base() = default;
    int padding = 7;
};

// has_slots is not the first base: connections must adjust the object pointer both ways.
class LateBaseRecorder : public Base, public SigSlot::has_slots {
public:
    explicit LateBaseRecorder(CallLog& log) : m_log(&log) {}
    int OnEvent()
    {
        m_log->push_back("late" + std::to_string(padding));
        return 0;
    }

private:
    CallLog* m_log;
};

TEST(SigSlot, CallsSlotsInAscendingPriorityAndConnectionOrder)
{
    CallLog log;
    Recorder first("first default", log), zero("zero", log), second("second default", log), last("max", log);
    SigSlot::signal0 signal;
    signal.connect(&first, &Recorder::OnEvent);
    signal.connect(&zero, &Recorder::OnEvent, 0);
    signal.connect(&second, &Recorder::OnEvent, 0x7FFFFFFF);
    signal.connect(&last, &Recorder::OnEvent, 0xFFFFFFFF);

    signal.emit();

    EXPECT_EQ(log, (CallLog{"zero", "first default", "second default", "max"}));
}

TEST(SigSlot, OnlyResultOneEndsTheEmission)
{
    struct {
        int result;
        CallLog expected;
    } cases[] = {
        {0, {"a", "b"}},
        {2, {"a", "b"}},
        {-1, {"a", "b"}},
        {1, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        CallLog log;
        Recorder a("a", log, c.result), b("b", log);
        SigSlot::signal0 signal;
        signal.connect(&a, &Recorder::OnEvent);
        signal.connect(&b, &Recorder::OnEvent);
        signal.emit();
        EXPECT_EQ(log, c.expected);
    }
}

TEST(SigSlot, ReferenceArgumentsAreSharedAndValueArgumentsCopiedPerSlot)
{
    struct Receiver : SigSlot::has_slots {
        int Append(std::wstring& shared, std::wstring copy)
        {
            shared += L'x';
            copy += L'y';
            seenCopies.push_back(copy);
            return 0;
        }
        std::vector<std::wstring> seenCopies;
    } receiver;

    SigSlot::signal2<std::wstring&, std::wstring> signal;
    signal.connect(&receiver, &Receiver::Append);
    signal.connect(&receiver, &Receiver::Append);
    std::wstring shared = L"s";
    signal.emit(shared, L"v");

    EXPECT_EQ(shared, L"sxx");
    EXPECT_EQ(receiver.seenCopies, (std::vector<std::wstring>{L"vy", L"vy"}));
}

TEST(SigSlot, SevenArgumentsReachTheSlot)
{
    struct Receiver : SigSlot::has_slots {
        int Sum(int a, int b, const int& c, int d, int e, int f, int& total)
        {
            total = a + b + c + d + e + f;
            return 0;
        }
    } receiver;
    SigSlot::signal7<int, int, const int&, int, int, int, int&> signal;
    signal.connect(&receiver, &Receiver::Sum);
    int total = 0;
    signal.emit(1, 2, 3, 4, 5, 6, total);
    EXPECT_EQ(total, 21);
}

TEST(SigSlot, SignalWithoutConnectionsDoesNothing)
{
    CallLog log;
    Recorder stranger("stranger", log);
    SigSlot::signal0 signal;
    signal.emit();
    signal.disconnect(&stranger);
    signal.disconnect_all();
    EXPECT_FALSE(signal.has_connections());
    EXPECT_EQ(stranger.sender_count(), 0u);
}

TEST(SigSlot, SameReceiverTwiceRunsTwiceAndOneDisconnectRemovesBoth)
{
    CallLog log;
    Recorder receiver("r", log);
    SigSlot::signal0 signal;
    signal.connect(&receiver, &Recorder::OnEvent);
    signal.connect(&receiver, &Recorder::OnEvent);
    signal.connect(&receiver, &Recorder::OnOther);
    EXPECT_EQ(receiver.sender_count(), 1u);

    signal.emit();
    EXPECT_EQ(log, (CallLog{"r", "r", "r'"}));

    signal.disconnect(&receiver);
    EXPECT_FALSE(signal.has_connections());
    EXPECT_EQ(receiver.sender_count(), 0u);
}

TEST(SigSlot, ReceiverAfterOtherBasesIsCalledAndDisconnects)
{
    CallLog log;
    SigSlot::signal0 signal;
    {
        LateBaseRecorder receiver(log);
        signal.connect(&receiver, &LateBaseRecorder::OnEvent);
        signal.emit();
        SigSlot::signal0 copy(signal);
        copy.emit();
        EXPECT_EQ(receiver.sender_count(), 2u);
    }
    EXPECT_FALSE(signal.has_connections());
    EXPECT_EQ(log, (CallLog{"late7", "late7"}));
}

TEST(SigSlot, ChangesDuringAnEmissionApplyToLaterSlotsAsDocumented)
{
    enum class Change { DisconnectLater, DestroyLater, ConnectNew, DisconnectSelf, DestroySelf };
    struct {
        const char* name;
        Change change;
        CallLog firstEmission;
        CallLog secondEmission;
    } cases[] = {
        {"disconnect later receiver", Change::DisconnectLater, {"a"}, {"a"}},
        {"destroy later receiver", Change::DestroyLater, {"a"}, {"a"}},
        {"connect new receiver", Change::ConnectNew, {"a", "b"}, {"a", "b", "new"}},
        {"disconnect own receiver", Change::DisconnectSelf, {"a", "b"}, {"b"}},
        {"destroy own receiver", Change::DestroySelf, {"a", "b"}, {"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        SigSlot::signal0 signal;
        std::optional<Recorder> a(std::in_place, "a", log);
        std::optional<Recorder> b(std::in_place, "b", log);
        Recorder added("new", log);
        bool changed = false;
        a->action = [&] {
            if (changed)
                return;
            changed = true;
            switch (c.change) {
            case Change::DisconnectLater: signal.disconnect(&*b); break;
            case Change::DestroyLater: b.reset(); break;
            case Change::ConnectNew: signal.connect(&added, &Recorder::OnEvent); break;
            case Change::DisconnectSelf: signal.disconnect(&*a); break;
            case Change::DestroySelf: a.reset(); break;
            }
        };
        // The self cases connect `a` around `b`: its second slot must be skipped once it left.
        signal.connect(&*a, &Recorder::OnEvent);
        signal.connect(&*b, &Recorder::OnEvent);
        if (c.change == Change::DisconnectSelf || c.change == Change::DestroySelf)
            signal.connect(&*a, &Recorder::OnOther);

        signal.emit();
        EXPECT_EQ(log, c.firstEmission);
        log.clear();
        signal.emit();
        EXPECT_EQ(log, c.secondEmission);
    }
}

TEST(SigSlot, SlotThatDestroysTheSignalEndsTheEmission)
{
    CallLog log;
    Recorder a("a", log), b("b", log);
    auto signal = std::make_unique<SigSlot::signal0>();
    a.action = [&] { signal.reset(); };
    signal->connect(&a, &Recorder::OnEvent);
    signal->connect(&b, &Recorder::OnEvent);

    signal->emit();

    EXPECT_EQ(log, CallLog{"a"});
    EXPECT_EQ(a.sender_count(), 0u);
    EXPECT_EQ(b.sender_count(), 0u);
}

TEST(SigSlot, NestedEmissionRunsCompletelyBeforeTheOuterGoesOn)
{
    CallLog log;
    Recorder a("a", log), b("b", log);
    SigSlot::signal0 signal;
    int depth = 0;
    a.action = [&] {
        if (++depth == 1)
            signal.emit();
    };
    signal.connect(&a, &Recorder::OnEvent);
    signal.connect(&b, &Recorder::OnEvent);

    signal.emit();

    EXPECT_EQ(log, (CallLog{"a", "a", "b", "b"}));
}

TEST(SigSlot, ReceiverDestroyedInsideANestedEmissionIsNeverCalled)
{
    CallLog log;
    SigSlot::signal0 signal;
    Recorder a("a", log);
    std::optional<Recorder> victim(std::in_place, "victim", log);
    int depth = 0;
    a.action = [&] {
        ++depth;
        if (depth == 1)
            signal.emit();
        else if (depth == 2)
            victim.reset();
    };
    signal.connect(&a, &Recorder::OnEvent);
    signal.connect(&*victim, &Recorder::OnEvent);

    signal.emit();

    EXPECT_EQ(log, (CallLog{"a", "a"}));
}

TEST(SigSlot, ReceiverDestroyedWhileTwoThreadsEmitIsNeverCalled)
{
    CallLog victimLog;
    std::atomic<int> gateCalls{0};
    std::latch bothInside(2);
    std::latch released(1);

    struct Gate : SigSlot::has_slots {
        std::atomic<int>* calls;
        std::latch* inside;
        std::latch* release;
        int Wait()
        {
            ++*calls;
            inside->count_down();
            release->wait();
            return 0;
        }
    } gate;
    gate.calls = &gateCalls;
    gate.inside = &bothInside;
    gate.release = &released;

    SigSlot::signal0 signal;
    std::optional<Recorder> victim(std::in_place, "victim", victimLog);
    signal.connect(&gate, &Gate::Wait);
    signal.connect(&*victim, &Recorder::OnEvent);

    std::thread first([&] { signal.emit(); });
    std::thread second([&] { signal.emit(); });
    bothInside.wait();
    victim.reset();
    released.count_down();
    first.join();
    second.join();

    EXPECT_EQ(gateCalls.load(), 2);
    EXPECT_TRUE(victimLog.empty());
}

TEST(SigSlot, DestroyingEitherSideForgetsTheOther)
{
    CallLog log;
    Recorder receiver("r", log);
    {
        SigSlot::signal0 signal;
        signal.connect(&receiver, &Recorder::OnEvent);
        EXPECT_EQ(receiver.sender_count(), 1u);
    }
    EXPECT_EQ(receiver.sender_count(), 0u);

    SigSlot::signal0 signal;
    {
        Recorder shortLived("short", log);
        signal.connect(&shortLived, &Recorder::OnEvent);
        signal.connect(&shortLived, &Recorder::OnOther);
    }
    EXPECT_FALSE(signal.has_connections());
    signal.emit();
    EXPECT_TRUE(log.empty());
}

TEST(SigSlot, CopiedSignalKeepsItsConnectionsAfterTheSourceDies)
{
    CallLog log;
    Recorder a("a", log), b("b", log);
    std::optional<SigSlot::signal0> source(std::in_place);
    source->connect(&b, &Recorder::OnEvent, 7);
    source->connect(&a, &Recorder::OnEvent, 5);

    SigSlot::signal0 copy(*source);
    EXPECT_EQ(a.sender_count(), 2u);
    EXPECT_EQ(b.sender_count(), 2u);
    source.reset();
    EXPECT_EQ(a.sender_count(), 1u);

    copy.emit();
    EXPECT_EQ(log, (CallLog{"a", "b"}));
}

TEST(SigSlot, CopiedReceiverRunsLastUntilTheNextConnectSortsIt)
{
    CallLog log;
    SigSlot::signal0 signal;
    Recorder source("source", log), standard("default", log), later("later", log);
    signal.connect(&source, &Recorder::OnEvent, 0);
    signal.connect(&standard, &Recorder::OnEvent);

    Recorder copy(source);
    EXPECT_EQ(copy.sender_count(), 1u);
    signal.emit();
    EXPECT_EQ(log, (CallLog{"source", "default", "source"}));

    log.clear();
    signal.connect(&later, &Recorder::OnEvent);
    signal.emit();
    EXPECT_EQ(log, (CallLog{"source", "source", "default", "later"}));

    log.clear();
    signal.disconnect(&source);
    signal.emit();
    EXPECT_EQ(log, (CallLog{"source", "default", "later"}));
}

TEST(SigSlot, SlotExceptionLeavesTheSignalUsable)
{
    CallLog log;
    Recorder thrower("thrower", log), b("b", log);
    bool shouldThrow = true;
    thrower.action = [&] {
        if (shouldThrow)
            throw std::runtime_error("slot failed");
    };
    SigSlot::signal0 signal;
    signal.connect(&thrower, &Recorder::OnEvent);
    signal.connect(&b, &Recorder::OnEvent);

    EXPECT_THROW(signal.emit(), std::runtime_error);
    EXPECT_EQ(log, CallLog{"thrower"});

    shouldThrow = false;
    std::thread other([&] { signal.emit(); });
    other.join();
    EXPECT_EQ(log, (CallLog{"thrower", "thrower", "b"}));
}

TEST(SigSlot, ConnectionChurnOnAnotherThreadNeverDisturbsAStableSlot)
{
    struct Counter : SigSlot::has_slots {
        std::atomic<int> calls{0};
        int Count()
        {
            ++calls;
            return 0;
        }
    };
    Counter stable;
    SigSlot::signal0 signal;
    signal.connect(&stable, &Counter::Count);

    constexpr int kEmissions = 2000;
    std::atomic<bool> emitting{true};
    // The churning receiver outlives every emission: only the connection list changes.
    Counter transient;
    std::thread churn([&] {
        while (emitting) {
            signal.connect(&transient, &Counter::Count, 0);
            signal.connect(&transient, &Counter::Count, 0xFFFFFFFF);
            signal.disconnect(&transient);
        }
    });
    std::thread emitters[2];
    for (auto& emitter : emitters)
        emitter = std::thread([&] {
            for (int i = 0; i < kEmissions; ++i)
                signal.emit();
        });
    for (auto& emitter : emitters)
        emitter.join();
    emitting = false;
    churn.join();

    EXPECT_EQ(stable.calls.load(), 2 * kEmissions);
    EXPECT_EQ(stable.sender_count(), 1u);
}

} // namespace

namespace {

// Blocks its slot until released, so a call can be held in progress on another thread.
struct HeldCall : SigSlot::has_slots {
    std::latch* inside = nullptr;
    std::atomic<bool>* release = nullptr;
    std::atomic<int>* order = nullptr;
    int returnedAt = -1;
    int Wait()
    {
        inside->count_down();
        while (!*release)
            std::this_thread::yield();
        returnedAt = (*order)++;
        return 0;
    }
};

} // namespace

TEST(SigSlot, TeardownWaitsForACallInProgressOnAnotherThread)
{
    std::latch inside(1);
    std::atomic<bool> release{false};
    std::atomic<int> order{0};
    auto receiver = std::make_unique<HeldCall>();
    receiver->inside = &inside;
    receiver->release = &release;
    receiver->order = &order;
    int returnedAt = -1;
    SigSlot::signal0 signal;
    signal.connect(receiver.get(), &HeldCall::Wait);

    std::thread emitter([&] { signal.emit(); });
    inside.wait();
    std::atomic<int> destroyedAt{-1};
    std::thread destroyer([&] {
        receiver->disconnect_all();
        returnedAt = receiver->returnedAt;
        receiver.reset();
        destroyedAt = order++;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(destroyedAt.load(), -1); // still waiting for the call
    release = true;
    destroyer.join();
    emitter.join();
    EXPECT_EQ(returnedAt, 0);
    EXPECT_EQ(destroyedAt.load(), 1);
    EXPECT_FALSE(signal.has_connections());
}

TEST(SigSlot, ReceiversDestroyedWhileAnotherThreadEmitsAreNeverCalledAfterwards)
{
    constexpr int kReceivers = 2000;
    // Kept outside the receivers, so a call after the end shows up without touching freed memory.
    enum : int { kAlive = 1, kEnded = 2 };
    std::vector<std::atomic<int>> states(kReceivers);
    std::atomic<int> lateCalls{0};

    struct Probe : SigSlot::has_slots {
        std::atomic<int>* state = nullptr;
        std::atomic<int>* late = nullptr;
        int calls = 0; // touched by the emitting thread, read by the destroying one
        ~Probe() override
        {
            disconnect_all();
            calls = -calls;
            state->store(kEnded);
        }
        int OnEvent(int& total)
        {
            if (state->load() != kAlive)
                ++*late;
            ++calls;
            ++total;
            return 0;
        }
    };

    SigSlot::signal1<int&> signal;
    std::atomic<bool> emitting{true};
    std::atomic<int> emissions{0};
    std::thread emitter([&] {
        while (emitting) {
            int total = 0;
            signal.emit(total);
            ++emissions;
        }
    });
    for (int i = 0; i < kReceivers; ++i) {
        auto probe = std::make_unique<Probe>();
        probe->state = &states[i];
        probe->late = &lateCalls;
        states[i] = kAlive;
        signal.connect(probe.get(), &Probe::OnEvent);
        if (i % 2 == 0)
            signal.connect(probe.get(), &Probe::OnEvent, 0);
        // Every tenth one lives until the emitter has certainly seen it.
        if (i % 10 == 0) {
            const int seen = emissions + 2;
            while (emissions < seen)
                std::this_thread::yield();
        }
        probe.reset();
    }
    emitting = false;
    emitter.join();

    EXPECT_EQ(lateCalls.load(), 0);
    EXPECT_FALSE(signal.has_connections());
}

TEST(SigSlot, ASignalAndItsReceiverDestroyedAtOnceOnTwoThreads)
{
    // Each side leaves the other under the other's lock; with opposite lock orders this would
    // deadlock or reach a side already freed.
    CallLog log;
    for (int round = 0; round < 200; ++round) {
        auto signal = std::make_unique<SigSlot::signal0>();
        auto receiver = std::make_unique<Recorder>("r", log);
        signal->connect(receiver.get(), &Recorder::OnEvent);
        signal->connect(receiver.get(), &Recorder::OnOther);
        std::atomic<int> ready{0};
        auto startTogether = [&ready] {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
        };
        std::thread signalSide([&] {
            startTogether();
            signal.reset();
        });
        std::thread receiverSide([&] {
            startTogether();
            receiver.reset();
        });
        signalSide.join();
        receiverSide.join();
    }
    EXPECT_TRUE(log.empty());
}

TEST(SigSlot, ConnectingOnOneThreadWhileReceiversLeaveOnAnother)
{
    // Connect and disconnect lock signal then receiver; a receiver's teardown must not take the
    // two in the other order.
    SigSlot::signal0 signals[4];
    struct Counter : SigSlot::has_slots {
        std::atomic<int> calls{0};
        int Count()
        {
            ++calls;
            return 0;
        }
    } stable;
    std::atomic<bool> running{true};
    std::thread connector([&] {
        while (running) {
            for (auto& signal : signals) {
                signal.connect(&stable, &Counter::Count);
                signal.emit();
                signal.disconnect(&stable);
            }
        }
    });
    for (int round = 0; round < 2000; ++round) {
        Counter transient;
        for (auto& signal : signals)
            signal.connect(&transient, &Counter::Count);
        signals[round % 4].emit();
    }
    running = false;
    connector.join();
    for (auto& signal : signals)
        EXPECT_FALSE(signal.has_connections());
    EXPECT_EQ(stable.sender_count(), 0u);
}

TEST(SigSlot, ThreadsThatConnectFirstToANewSignalAtOnceAllStayConnected)
{
    // The first connection makes the signal's state; threads racing to make it share one.
    struct Counter : SigSlot::has_slots {
        std::atomic<int> calls{0};
        int Count()
        {
            ++calls;
            return 0;
        }
    };
    constexpr int kThreads = 4;
    for (int round = 0; round < 50; ++round) {
        SigSlot::signal0 signal;
        Counter counters[kThreads];
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (Counter& counter : counters) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                signal.connect(&counter, &Counter::Count);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        signal.emit();
        for (const Counter& counter : counters)
            ASSERT_EQ(counter.calls.load(), 1) << round;
    }
}
