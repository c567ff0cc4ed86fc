#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/menus/ActionChildOf.h"

namespace Menues {

// Pauses or scales the engine's timer slots named in "TIMERSLOTS" at its start and puts back,
// at its stop, what it saved (or what its stop keys say). The changes reach the timers at the
// update loop's next step, so a step never sees half of them.
class ChangeTimerSlotActionChild final : public ActionChildOf<ChangeTimerSlotActionChild> {
public:
    using ActionChildOf::ActionChildOf;

    // "PREFAB" and the base keys, then "TIMERSLOTS", "TIMEFAKTOR_START", "TIMEFAKTOR_STOP",
    // "PAUSE_ON_START", "PAUSE_ON_STOP", "SET_TIMEFAKTOR_ON_START", "SET_TIMEFAKTOR_ON_STOP".
    // A factor that is negative or not finite is refused (WAR); a missing one is 1.
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const ChangeTimerSlotActionChild& other);

    struct SavedState {
        bool paused;
        double timeFactor;
    };
    const std::vector<std::wstring>& GetTimerSlots() const { return m_timerSlots; }
    const std::vector<SavedState>& GetSavedStates() const { return m_saved; }

protected:
    void doStart() override;
    void doStop() override;

private:
    std::int32_t m_pauseOnStart = 0;
    std::int32_t m_pauseOnStop = 0;
    std::int32_t m_setFactorOnStart = 0;
    std::int32_t m_setFactorOnStop = 0;
    double m_factorOnStart = 1.0;
    double m_factorOnStop = 1.0;
    std::vector<std::wstring> m_timerSlots;
    std::vector<SavedState> m_saved;
};

} // namespace Menues
