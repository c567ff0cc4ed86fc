#pragma once

#include <memory>
#include <string>

#include "mahjongg/tiles/GameOptionSwitch.h"

namespace Mahjongg {

// Whether the board is drawn with depth: when on, tiles on higher layers are drawn larger and
// each layer is shifted further. Off until the player ticks "O_PERSPECTIVE". The value is
// applied once it is bound to the player's profile.
template <class Profil>
class Perspective : public GameOptionSwitch<Profil> {
public:
    Perspective(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                const std::wstring& checkBoxName);

    // Sets the game options' "USE_PERSPECTIVE" and picks the "MAX_SHIFT" length for that view.
    void Apply() override;
};

extern template class Perspective<Misc::BaseProfil>;

} // namespace Mahjongg
