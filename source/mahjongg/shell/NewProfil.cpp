/*
 * Finds a name for a new player and turns the temporary profile into a stored one. Names are
 * compared in their cleaned form throughout, and Store checks again whether the name is free.
 */
#include "mahjongg/shell/NewProfil.h"

#include <memory>

#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"

namespace Mahjongg::NewProfil {

using Manager = Misc::ProfilManager<Misc::BaseProfil>;

bool IsTaken(const Manager& profiles, const std::wstring& name)
{
    // The store compares names as it keeps them: a typed name that cleans into a stored one is
    // taken, though the raw texts differ.
    const std::wstring stored = Manager::CleanName(name);
    return stored.empty() || profiles.Get(stored) != nullptr;
}

std::wstring ChooseName(const Manager& profiles, const std::wstring& typed, bool literal,
                        const std::function<std::wstring(std::int32_t)>& defaultName)
{
    if (literal) {
        // Returned even when a stored profile has it; only the defaults are tested here.
        std::wstring name = Manager::CleanName(typed);
        if (!name.empty())
            return name;
    }
    const auto stored = static_cast<std::int32_t>(profiles.GetProfilesSorted().size());
    std::wstring name;
    // With 3 stored profiles n runs from 4 to 7: three names cannot block four different ones.
    for (std::int32_t n = stored + 1; n <= stored + 1 + stored; ++n) {
        name = Manager::CleanName(defaultName(n));
        if (!IsTaken(profiles, name))
            return name;
    }
    return name;
}

bool Store(Manager& profiles, const std::wstring& name)
{
    if (IsTaken(profiles, name))
        return false;
    // An existing temporary profile is kept, with whatever was already set on it.
    if (!profiles.GetTemporaryProfil())
        profiles.SetTemporaryProfil(std::make_shared<Misc::BaseProfil>(kTemporaryName));
    return profiles.MakeTemporaryToProfil(name, true);
}

} // namespace Mahjongg::NewProfil
