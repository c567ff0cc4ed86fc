#pragma once

#include <memory>
#include <string>

#include "mahjongg/tiles/GameOptionSwitch.h"

namespace Mahjongg {

// The player's perspective switch: tiles on higher layers drawn larger, with the layer shift
// of the perspective view. Default off; the check box is "O_PERSPECTIVE". The first Apply
// comes with the binding to the profiles.
template <class Profil>
class Perspective : public GameOptionSwitch<Profil> {
public:
    Perspective(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                const std::wstring& checkBoxName);

    // The options' "USE_PERSPECTIVE" and the current "MAX_SHIFT" length that goes with it.
    void Apply() override;
};

extern template class Perspective<Misc::BaseProfil>;

} // namespace Mahjongg
