#pragma once

#include <memory>
#include <string>

#include "misc/ValueManager.h"

namespace Engine {
class GUICheckBoxButton;
}

namespace Mahjongg {

// The player's casual mode: the dragon never reaches its goal, and the game records results,
// times to beat and level previews as casual. Default off; the check box is "SA_CASUAL". The
// value is taken from the box when made and applied first by the binding to the profiles.
template <class Profil>
class CasualModeValueManagement : public Misc::ValueManager<bool, Profil> {
public:
    CasualModeValueManagement(const std::wstring& variableName, const std::wstring& checkBoxName);

    // The box, the dragon level's flag and the game's flag.
    void Apply() override;

    // The game's flag: results and times to beat of casual games are kept apart. Any thread.
    static bool IsCasualGame();
    // Sets the game's flag alone (Apply sets it with the box and the dragon's flag).
    static void SetCasualGame(bool casual);

private:
    std::weak_ptr<Engine::GUICheckBoxButton> m_box;
};

extern template class CasualModeValueManagement<Misc::BaseProfil>;

} // namespace Mahjongg
