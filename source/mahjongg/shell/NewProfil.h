#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Misc {
class BaseProfil;
template <class Profil>
class ProfilManager;
} // namespace Misc

namespace Mahjongg {

// The new player's name and the store of the player being set up.
namespace NewProfil {

// The name a new player gets: the typed name as the profile store keeps it; when the entry does
// not show a literal, or the name cleans to nothing, the first free default name, the pattern's
// name for n = stored profiles + 1, + 2, ... The defaults are tried once per stored profile and
// once more, so a pattern that ignores n ends; the last one tried comes back taken then. The
// caller checks whether the name is free.
std::wstring ChooseName(const Misc::ProfilManager<Misc::BaseProfil>& profiles, const std::wstring& typed,
                        bool literal, const std::function<std::wstring(std::int32_t)>& defaultName);

// The name is empty or a stored profile has it.
bool IsTaken(const Misc::ProfilManager<Misc::BaseProfil>& profiles, const std::wstring& name);

// Stores the temporary profile under the name, activates and saves it; a temporary profile is
// made first when there is none. False, with every profile as it was, when the name is taken.
bool Store(Misc::ProfilManager<Misc::BaseProfil>& profiles, const std::wstring& name);

// The name of the temporary profile made on entering the new player's screen.
inline constexpr const wchar_t* kTemporaryName = L"TEMPORARY";

} // namespace NewProfil
} // namespace Mahjongg
