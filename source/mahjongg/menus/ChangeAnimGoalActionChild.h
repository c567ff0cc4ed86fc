#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/gui/AnimGoalRequest.h"
#include "mahjongg/menus/ActionChildOf.h"

namespace Engine {
class GUIWindow;
}

namespace Menues {

// One "GOAL" of "CHANGE_ANIMGOAL": windows that step together through a cycle of goals.
struct AnimGoalCycle {
    std::vector<std::shared_ptr<Engine::GUIWindow>> windows;
    std::uint32_t index = 0;
    std::vector<Engine::AnimGoalRequest> goals;
};

// Each start blends every cycle's windows to the cycle's next goal, or to the one before when
// the start text is one of "REVERSE_IDS". The cycles remember where they stand; "RESET" puts
// them back to their first goal when the menu action is disarmed.
class ChangeAnimGoalActionChild final : public ActionChildOf<ChangeAnimGoalActionChild> {
public:
    using ActionChildOf::ActionChildOf;

    // "PREFAB" and the base keys, then "CLEAR_GOALS", every "GOAL" (its first "GUIWINDOWS" and
    // its "ANIM_GOAL"s; a cycle without a window or a goal is dropped), "RESET" and the first
    // "REVERSE_IDS".
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child, the cycles' places included.
    void CopyFields(const ChangeAnimGoalActionChild& other);
    void SetInActive() override;

    const std::vector<AnimGoalCycle>& GetCycles() const { return m_cycles; }
    bool IsResetting() const { return m_reset; }
    const std::vector<std::wstring>& GetReverseIds() const { return m_reverseIds; }

protected:
    void doStart() override;
    void doStop() override;

private:
    std::vector<AnimGoalCycle> m_cycles;
    bool m_reset = false;
    std::vector<std::wstring> m_reverseIds;
};

} // namespace Menues
