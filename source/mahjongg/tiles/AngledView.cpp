/*
 * Pushes the player's view choice into the shared game options, setting the perspective flag and
 * the matching layer shift in a single Apply.
 */
#include "mahjongg/tiles/AngledView.h"

#include <utility>

#include "mahjongg/tiles/MahjonggPropertys.h"

namespace Mahjongg {

template <class Profil>
Perspective<Profil>::Perspective(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                                 const std::wstring& checkBoxName)
    : GameOptionSwitch<Profil>(std::move(options), variableName, checkBoxName, false)
{
}

template <class Profil>
void Perspective<Profil>::Apply()
{
    // The layer shift depends on the view, so both change together.
    this->Options().GetSettings().usePerspective = this->GetValue();
    // With a "MAX_SHIFT" of "5 12", on selects 5 and off selects 12.
    this->Options().SelectMaxShift(this->GetValue());
}

template class Perspective<Misc::BaseProfil>;

} // namespace Mahjongg
