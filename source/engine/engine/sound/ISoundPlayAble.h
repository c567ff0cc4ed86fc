#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/sound/ISoundPlayableType.h"

namespace Engine {

class ISound;
class TimerSlot;

// Anything that can be heard: a named state machine (new, delayed, running, paused, stopped)
// with a delayed start on the engine's internal timer and four signals that report its changes.
// Back-ends supply the primitives (playImpl, pauseImpl, stopImpl); the public operations keep
// the state and emit the signals.
//
// A playable made by a back-end holds that back-end's lock while it works, so calls from several
// loop threads and the internal timer's firing do not interleave.
class ISoundPlayAble : public NamedObject, public SigSlot::has_slots {
public:
    using PlayableSignal = SigSlot::signal2<ISoundPlayAble&, ISoundPlayableType::Enumeration>;

    ~ISoundPlayAble() override;
    ISoundPlayAble(const ISoundPlayAble&) = delete;
    ISoundPlayAble& operator=(const ISoundPlayAble&) = delete;

    virtual ISoundPlayableType::Enumeration GetType() const { return m_type; }

    // Cancels a pending delayed start. A running playable stays as it is (false). With a delay
    // above 0 the start waits for a one-shot slot of the internal timer (false now; without a
    // running main loop it starts at once). Otherwise true when it started now.
    bool Play(const float& delay);
    // Pausing a running playable, or resuming a paused one; resuming one never started starts it.
    void Pause(bool pause);
    // Cancels a pending start (reported as a stop) and stops a running playable. True unless it
    // still runs; a paused one is not running, so it stays paused and the answer is true.
    bool Stop();

    bool IsRunning() const { return m_paused <= 0 && !m_stopped && m_playing; }
    std::int32_t GetPaused() const { return m_paused; }
    bool IsStopped() const { return m_stopped; }
    bool IsPlaying() const { return m_playing; }
    bool HasPendingStart() const { return !m_pendingStart.expired(); }

    PlayableSignal Started;
    PlayableSignal Stopped;
    PlayableSignal Paused;
    PlayableSignal Resumed;

protected:
    // `sound`, the back-end that made the playable, may be null (nothing to lock).
    ISoundPlayAble(const std::wstring& name, ISoundPlayableType::Enumeration type, ISound* sound);

    virtual void pauseImpl(bool pause) = 0;
    virtual bool stopImpl() = 0;
    virtual bool playImpl() = 0;

    // The back-end's lock, or none.
    std::unique_lock<std::recursive_mutex> LockSound() const;
    void Emit(PlayableSignal& signal) { signal.emit(*this, m_type); }
    ISound* GetOwner() const { return m_sound; }

    // Greater than 0: paused; a new playable starts at 1, so it counts as not yet running.
    std::int32_t m_paused = 1;
    bool m_stopped = false;
    // Started at least once and not stopped since.
    bool m_playing = false;

private:
    bool StartNow();
    // True when a start was pending.
    bool CancelPendingStart();
    int onStartDue(TimerSlot& slot, double overshoot);

    ISound* const m_sound;
    const ISoundPlayableType::Enumeration m_type;
    std::weak_ptr<TimerSlot> m_pendingStart;
};

} // namespace Engine
