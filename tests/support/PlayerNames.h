#pragma once
// The players' names a profile manager holds: a player's (none for no player), and the stored
// players' in the manager's sorted order.

#include <memory>
#include <string>
#include <vector>

#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"

namespace TestSupport {

inline std::wstring NameOf(const std::shared_ptr<Misc::BaseProfil>& profil)
{
    return profil ? profil->GetName() : std::wstring();
}

inline std::vector<std::wstring> StoredNames(const Misc::ProfilManager<Misc::BaseProfil>& profiles)
{
    std::vector<std::wstring> names;
    for (const auto& profil : profiles.GetProfilesSorted())
        names.push_back(profil->GetName());
    return names;
}

} // namespace TestSupport
