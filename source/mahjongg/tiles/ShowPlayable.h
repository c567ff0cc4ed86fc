#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mahjongg/tiles/GameOptionSwitch.h"

namespace Mahjongg {

// The player's request to tint the tiles that cannot be moved ("SHOW_NOT_MOVEABLE"): granted a
// limited number of times, each time for the display time, with an optional cool-down between
// two requests (a cool-down or display time of 0 or less switches that limit off). The check
// box is "I_SHOWPLAYABLE". Applied at construction.
template <class Profil>
class ShowPlayable : public GameOptionSwitch<Profil> {
public:
    ShowPlayable(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                 const std::wstring& checkBoxName, bool defaultValue, float displayTime, float coolDown,
                 std::int32_t uses);

    // The options' "SHOW_NOT_MOVEABLE"; switching on after a display time ran out starts the
    // next one.
    void Apply() override;

    // The check box ticked (a request, which uses one of the uses; refused during a cool-down
    // or once the uses are spent) or unticked (starts the cool-down).
    void OnTicked(bool ticked);
    // A step of the running level in seconds: the display time runs while the value is on,
    // and switches it off at its end; the cool-down runs always.
    void Update(float step);
    // A new level: switched off (through SetValue), no display time or cool-down left, and the
    // uses of a level.
    void ResetForLevel();

    float GetRemainingDisplayTime() const { return m_remainingDisplayTime; }
    float GetRemainingCoolDown() const { return m_remainingCoolDown; }
    std::int32_t GetRemainingUses() const { return m_remainingUses; }
    // Uses per level.
    std::int32_t GetUses() const { return m_uses; }

private:
    bool CoolsDown() const { return m_coolDown > 0.0f && m_displayTime > 0.0f; }

    float m_displayTime;
    float m_coolDown;
    std::int32_t m_uses;
    float m_remainingDisplayTime;
    float m_remainingCoolDown = 0.0f;
    std::int32_t m_remainingUses;
};

extern template class ShowPlayable<Misc::BaseProfil>;

} // namespace Mahjongg
