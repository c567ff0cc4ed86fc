#pragma once

#include <memory>
#include <string>

#include "mahjongg/tiles/GameOptionSwitch.h"

namespace Mahjongg {

// The player's automatic zoom: the camera centres the board and may show it at full size
// (total maximum scale 1.0), or keeps it at most at 0.4. Default off; the check box is
// "O_AUTOZOOM". The first Apply comes with the binding to the profiles.
template <class Profil>
class AutoZoom : public GameOptionSwitch<Profil> {
public:
    AutoZoom(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
             const std::wstring& checkBoxName);

    // The options' "AUTO_CENTER" and total maximum scale.
    void Apply() override;
};

extern template class AutoZoom<Misc::BaseProfil>;

} // namespace Mahjongg
