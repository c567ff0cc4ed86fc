#pragma once

#include <memory>
#include <string>

#include "mahjongg/tiles/GameOptionSwitch.h"

namespace Mahjongg {

// The angled-view switch. On: the board is seen at an angle, higher layers drawn larger and
// shifted further. Off (the default): flat. The check box "O_PERSPECTIVE" shows the choice; the
// game options follow it once the switch is bound to a player's profile.
template <class Profil>
class Perspective : public GameOptionSwitch<Profil> {
public:
    Perspective(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                const std::wstring& checkBoxName);

    // Sets "USE_PERSPECTIVE" and the layer shift ("MAX_SHIFT") the tile-set list gives for
    // that view.
    void Apply() override;
};

extern template class Perspective<Misc::BaseProfil>;

} // namespace Mahjongg
