#pragma once

#include <memory>
#include <string>

#include "mahjongg/tiles/GameOptionSwitch.h"

namespace Mahjongg {

// The player's choice between a board seen at an angle (higher layers larger and further
// shifted) and a flat one; the check box "O_PERSPECTIVE" shows it, and it starts off. Nothing
// changes in the game options until the switch is bound to a profile.
template <class Profil>
class Perspective : public GameOptionSwitch<Profil> {
public:
    Perspective(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                const std::wstring& checkBoxName);

    // Turns the game options' "USE_PERSPECTIVE" on or off and takes the tile-set list's layer
    // shift ("MAX_SHIFT") for that view.
    void Apply() override;
};

extern template class Perspective<Misc::BaseProfil>;

} // namespace Mahjongg
