/*
 * Limits how often and how long the player may see which tiles are blocked. A tick passes the
 * cool-down and the use count in OnTicked, Update then runs the display time down and starts the
 * cool-down, and Apply copies the value into the game options.
 */
#include "mahjongg/tiles/ShowPlayable.h"

#include <utility>

#include "mahjongg/tiles/MahjonggPropertys.h"

namespace Mahjongg {

template <class Profil>
ShowPlayable<Profil>::ShowPlayable(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                                   const std::wstring& checkBoxName, bool defaultValue, float displayTime,
                                   float coolDown, std::int32_t uses)
    : GameOptionSwitch<Profil>(std::move(options), variableName, checkBoxName, defaultValue)
    , m_displayTime(displayTime)
    , m_coolDown(coolDown)
    , m_uses(uses)
    , m_remainingDisplayTime(displayTime)
    , m_remainingUses(uses)
{
    // The display time is already full here, so Apply does not refill it.
    Apply();
}

template <class Profil>
void ShowPlayable<Profil>::Apply()
{
    this->Options().GetSettings().showNotMoveable = this->GetValue();
    if (this->GetValue() && m_displayTime > 0.0f && m_remainingDisplayTime <= 0.0f)
        m_remainingDisplayTime = m_displayTime;
}

template <class Profil>
void ShowPlayable<Profil>::OnTicked(bool ticked)
{
    if (!ticked) {
        // A cool-down still running is not restarted.
        if (CoolsDown() && m_remainingCoolDown <= 0.0f)
            m_remainingCoolDown = m_coolDown;
        this->SetValue(false);
        return;
    }
    if (CoolsDown() && m_remainingCoolDown > 0.0f) {
        this->SetValue(false);
        return;
    }
    // Goes below zero on a refused request: with 2 uses, the third tick gives -1 and switches the
    // value off.
    --m_remainingUses;
    this->SetValue(m_remainingUses >= 0);
}

template <class Profil>
void ShowPlayable<Profil>::Update(float step)
{
    if (this->GetValue() && m_remainingDisplayTime > 0.0f) {
        m_remainingDisplayTime -= step;
        if (m_remainingDisplayTime <= 0.0f) {
            m_remainingCoolDown = m_coolDown;
            this->SetValue(false);
        }
    }
    // Also runs in the step that starts the cool-down: 5 s with a step of 0.1 leaves 4.9. It may
    // fall below zero, which counts as over.
    m_remainingCoolDown -= step;
}

template <class Profil>
void ShowPlayable<Profil>::ResetForLevel()
{
    this->SetValue(false);
    // Zero rather than the full time: Apply refills it when the value is next on.
    m_remainingDisplayTime = 0.0f;
    m_remainingCoolDown = 0.0f;
    m_remainingUses = m_uses;
}

template class ShowPlayable<Misc::BaseProfil>;

} // namespace Mahjongg
