/*
 * Hands the variable name and default to the value manager and keeps the options and check box
 * name for the derived switches.
 */
#include "mahjongg/tiles/GameOptionSwitch.h"

#include <utility>

namespace Mahjongg {

template <class Profil>
GameOptionSwitch<Profil>::GameOptionSwitch(std::shared_ptr<MahjonggPropertys> options,
                                           const std::wstring& variableName, const std::wstring& checkBoxName,
                                           bool defaultValue)
    : Misc::ValueManager<bool, Profil>(variableName, defaultValue)
    , m_options(std::move(options))
    , m_checkBoxName(checkBoxName)
{
}

// Matches the header's extern template; another profile type needs its own line here.
template class GameOptionSwitch<Misc::BaseProfil>;

} // namespace Mahjongg
