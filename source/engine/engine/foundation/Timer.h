#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/TimeCounter.h"
#include "engine/engine/foundation/TimeMeasure.h"

namespace Engine {

class TimerSlot;

// The root of a time tree: reads the clock, scales the real time by its time factor, stands
// still while paused, and drives its child slots and its one-shot slots. After each slot update
// it knows how long the loop that owns it may sleep. It can keep a ring of recent scaled totals
// to tell frames per second.
class Timer : public TimeMeasure {
public:
    static constexpr std::uint32_t kNoEvent = 0xFFFFFFFF;

    // The counter carries the timer's name; the first update measures from the end of this.
    Timer(const std::wstring& name, bool highPrecisionWanted);
    ~Timer() override;

    // Reads the clock and takes its real step. Without slot updating the steps gather and the
    // next update with it hands the slots their sum. Returns the effective step.
    const double& Update(bool updateSlots);
    // The same with a given step; the clock is still read so that its reference stays current.
    const double& UpdateByStep(double step, bool updateSlots);

    // A nameless slot, already started, that the timer drops in the slot update after it has
    // fired (unless a handler restarted it). Hold it weakly. Safe from any thread; the slot fires
    // on the thread that updates the timer.
    std::shared_ptr<TimerSlot> AddOneShotSlot(double interval);
    // The same, with `prepare` run on the started slot before the timer can see it, so that a
    // caller on another thread connects its handler before the slot can fire.
    std::shared_ptr<TimerSlot> AddOneShotSlot(double interval, const std::function<void(TimerSlot&)>& prepare);

    // Keeping (re)makes a ring of `size` zeros; without keeping there is no ring. A size of 0
    // means no history at all. Before the timer's loop runs: the ring is remade.
    void SetFrameHistory(bool keep, bool record, std::uint32_t size);
    // Frames per real second over the newest recorded totals that lie at most one scaled second
    // apart; -1 without a history. Any thread (the statistics read other loops' timers).
    float GetFPS() const;

    // Milliseconds until the next slot is due, as of the last slot update; 0 means do not wait
    // (no slot waiting, or a one-shot slot pending).
    std::uint32_t GetNextEvent() const { return m_nextEvent; }
    // Whether a one-shot slot is waiting to fire or to be dropped. Any thread.
    bool HasOneShotSlots() const;

    TimeCounter& GetCounter() { return m_counter; }
    const TimeCounter& GetCounter() const { return m_counter; }

private:
    const double& Step(double inputStep, double realStep, bool updateSlots);
    void UpdateSlots();

    TimeCounter m_counter;
    double m_accumulatedEffectiveStep = 0.0;
    double m_accumulatedRealStep = 0.0;
    bool m_recordHistory = false;
    bool m_keepHistory = false;
    std::atomic<std::uint32_t> m_historyPosition{0};
    std::vector<std::atomic<double>> m_history;
    std::uint32_t m_nextEvent = kNoEvent;
    // Other threads only append; the updating thread alone removes.
    std::vector<std::shared_ptr<TimerSlot>> m_oneShotSlots;
    mutable std::mutex m_oneShotLock;
};

} // namespace Engine
