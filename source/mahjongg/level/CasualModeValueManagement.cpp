/*
 * Keeps the casual mode setting in step across a stored profile value, an option check box,
 * DragonLevel and a flag that can be read from any thread.
 */
#include "mahjongg/level/CasualModeValueManagement.h"

#include <atomic>

#include "engine/engine/gui/GUICheckBoxButton.h"
#include "mahjongg/level/DragonLevel.h"
#include "misc/OptionWindow.h"

namespace Mahjongg {
namespace {

// Set on the update path, read by the game wherever it records a result.
std::atomic<bool> s_casualGame{false};

} // namespace

template <class Profil>
CasualModeValueManagement<Profil>::CasualModeValueManagement(const std::wstring& variableName,
                                                             const std::wstring& checkBoxName)
    : Misc::ValueManager<bool, Profil>(variableName, false)
{
    // Without such a check box the value stays false and nothing is connected.
    if (const auto box = Misc::FindOptionWindow<Engine::GUICheckBoxButton>(checkBoxName)) {
        m_box = box;
        this->SetValueQuietly(box->IsChecked());
        box->signalChanged.connect(this, &CasualModeValueManagement::OnCheckBoxChanged, SigSlot::kDefaultPriority);
    }
}

template <class Profil>
void CasualModeValueManagement<Profil>::Apply()
{
    const bool casual = this->GetValue();
    // A box that is already gone is skipped; the level and the flag are still set.
    if (const auto box = m_box.lock())
        box->SetChecked(casual);
    DragonLevel::SetCasualMode(casual);
    s_casualGame.store(casual, std::memory_order_relaxed);
}

template <class Profil>
bool CasualModeValueManagement<Profil>::IsCasualGame()
{
    return s_casualGame.load(std::memory_order_relaxed);
}

template <class Profil>
void CasualModeValueManagement<Profil>::SetCasualGame(bool casual)
{
    // Changes the flag alone, so the next Apply overwrites it with the stored value.
    s_casualGame.store(casual, std::memory_order_relaxed);
}

// The member bodies are visible only here, so another profile type needs its own line.
template class CasualModeValueManagement<Misc::BaseProfil>;

} // namespace Mahjongg
