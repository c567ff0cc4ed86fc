#pragma once

#include <memory>
#include <string>

#include "misc/ValueManager.h"

namespace Mahjongg {

class MahjonggPropertys;

// A player's on/off option that drives the game options: the options it writes in Apply and
// the name of the check box that shows and sets it (found once the GUI has check boxes).
template <class Profil>
class GameOptionSwitch : public Misc::ValueManager<bool, Profil> {
public:
    const std::wstring& GetCheckBoxName() const { return m_checkBoxName; }

protected:
    GameOptionSwitch(std::shared_ptr<MahjonggPropertys> options, const std::wstring& variableName,
                     const std::wstring& checkBoxName, bool defaultValue);

    MahjonggPropertys& Options() const { return *m_options; }

private:
    std::shared_ptr<MahjonggPropertys> m_options;
    std::wstring m_checkBoxName;
};

extern template class GameOptionSwitch<Misc::BaseProfil>;

} // namespace Mahjongg
