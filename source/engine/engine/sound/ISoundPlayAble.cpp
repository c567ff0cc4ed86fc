/*
 * Keeps the play, pause and stop state for everything audible and emits the signals around the
 * back-end's primitives. Play either starts at once through StartNow or leaves a timer slot whose
 * firing reaches onStartDue; the next Play or Stop cancels that slot. Public operations and the
 * timer callback take the back-end's lock first, and the lock is recursive, so listeners may call
 * back in on the same thread.
 */
#include "engine/engine/sound/ISoundPlayAble.h"

#include "engine/engine/foundation/InternalTimer.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/sound/ISound.h"

namespace Engine {

ISoundPlayAble::ISoundPlayAble(const std::wstring& name, ISoundPlayableType::Enumeration type, ISound* sound)
    : NamedObject(name)
    , m_sound(sound)
    , m_type(type)
{
}

ISoundPlayAble::~ISoundPlayAble() = default;

std::unique_lock<std::recursive_mutex> ISoundPlayAble::LockSound() const
{
    // The empty lock owns no mutex, so callers need not tell the cases apart.
    if (m_sound == nullptr)
        return {};
    return std::unique_lock(m_sound->GetLock());
}

bool ISoundPlayAble::Play(const float& delay)
{
    const auto guard = LockSound();
    // Comes before the running check, so even a Play that is refused drops an earlier delayed
    // start.
    CancelPendingStart();
    if (IsRunning())
        return false;
    if (delay > 0.0f) {
        if (Timer* timer = GetInternalTimer()) {
            // Connected before the timer can see the slot: the timer may run on another thread.
            m_pendingStart = timer->AddOneShotSlot(static_cast<double>(delay), [this](TimerSlot& slot) {
                slot.SignalElapsed.connect(this, &ISoundPlayAble::onStartDue, SigSlot::kDefaultPriority);
            });
            return false;
        }
    }
    return StartNow();
}

bool ISoundPlayAble::StartNow()
{
    // A failed start leaves the state untouched and sends no signal.
    if (!playImpl())
        return false;
    m_paused = 0;
    m_playing = true;
    Emit(Started);
    return true;
}

bool ISoundPlayAble::CancelPendingStart()
{
    // The pointer is weak, so a slot that is already gone counts as nothing pending.
    const std::shared_ptr<TimerSlot> slot = m_pendingStart.lock();
    m_pendingStart.reset();
    if (!slot)
        return false;
    slot->SignalElapsed.disconnect(this);
    return true;
}

int ISoundPlayAble::onStartDue(TimerSlot& slot, double)
{
    const auto guard = LockSound();
    // A start cancelled while this call waited for the lock is not ours any more.
    if (m_pendingStart.lock().get() != &slot)
        return 0;
    m_pendingStart.reset();
    // Pause(false) may have started the playable during the delay, as it does not cancel the
    // pending start.
    if (!IsRunning())
        StartNow();
    return 0;
}

void ISoundPlayAble::Pause(bool pause)
{
    const auto guard = LockSound();
    const std::int32_t old = m_paused;
    // Stored even when nothing is playing; signals go out only for the changes below.
    m_paused = pause ? 1 : 0;
    if (old <= 0) {
        if (pause && m_playing && !m_stopped) {
            pauseImpl(true);
            Emit(Paused);
        }
        return;
    }
    if (pause || m_stopped)
        return;
    if (m_playing) {
        pauseImpl(false);
        Emit(Resumed);
        return;
    }
    // Here the playable was paused but not playing, as a new one is with m_paused 1, so resuming
    // means starting.
    playImpl();
    m_playing = true;
    Emit(Started);
}

bool ISoundPlayAble::Stop()
{
    const auto guard = LockSound();
    // Setting m_stopped makes IsRunning false, so the second block is passed over and Stopped is
    // not sent twice.
    if (CancelPendingStart()) {
        m_stopped = true;
        m_playing = false;
        stopImpl();
        Emit(Stopped);
    }
    // When stopImpl fails the state stays as it was and the result is false.
    if (IsRunning() && stopImpl()) {
        m_stopped = true;
        m_playing = false;
        Emit(Stopped);
    }
    return !IsRunning();
}

} // namespace Engine
