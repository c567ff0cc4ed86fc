// A new player's name as typed: the bytes (UTF-8) into the name entry's step of the new-player
// screen over a store of players, the lines after "\n==>\n" being stored players' names (at most
// four). The player being set up is stored under the name chosen for it and the store saved; a
// second manager reading the file must hold every player of the first, in order, the new one
// under the typed name as the store keeps it (or a default name when it cleans to nothing), and
// that one active. A name that is taken leaves the player being set up and the store as they were.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "mahjongg/shell/NewProfil.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"
#include "support/PlayerNames.h"

namespace {

using Manager = Misc::ProfilManager<Misc::BaseProfil>;
using Names = std::vector<std::wstring>;
using TestSupport::NameOf;
using TestSupport::StoredNames;

constexpr std::size_t kMaxStoredLines = 4;

std::wstring DefaultName(std::int32_t n)
{
    return L"Player " + std::to_wstring(n);
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    const std::wstring typed = Fuzz::Text(pieces.front(), 65001);
    Fuzz::RegisteredFiles files(true);

    Names before;
    {
        auto manager = std::make_shared<Manager>(5, L"profile.prf");
        manager->AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Anna"));
        for (std::size_t i = 1; i < pieces.size() && i <= kMaxStoredLines; ++i)
            manager->AddProfil(false, std::make_shared<Misc::BaseProfil>(Fuzz::Text(pieces[i], 65001)));
        before = StoredNames(*manager);
        const auto temporary = std::make_shared<Misc::BaseProfil>(Mahjongg::NewProfil::kTemporaryName);
        Fuzz::Check(manager->SetTemporaryProfil(temporary), "the player being set up is taken");

        const std::wstring name = Mahjongg::NewProfil::ChooseName(*manager, typed, true, DefaultName);
        const std::wstring cleaned = Manager::CleanName(typed);
        Fuzz::Check(cleaned.empty() || name == cleaned, "a typed name is kept as the store keeps it");
        const bool taken = Mahjongg::NewProfil::IsTaken(*manager, name);
        const bool stored = Mahjongg::NewProfil::Store(*manager, name);
        Fuzz::Check(stored != taken, "a name is stored exactly when it is free");
        if (!stored) {
            Fuzz::Check(manager->GetActiveProfil() == temporary, "a refused name leaves the player being set up");
            Fuzz::Check(StoredNames(*manager) == before, "a refused name leaves the store");
            return;
        }
        Fuzz::Check(NameOf(manager->GetActiveProfil()) == name, "the new player is active");
        before.push_back(name);
        Fuzz::Check(StoredNames(*manager) == before, "the new player joins the others");
    }

    const auto reread = std::make_shared<Manager>(5, L"profile.prf");
    Fuzz::Check(StoredNames(*reread) == before, "every player reads back under the name it has, in order");
    Fuzz::Check(NameOf(reread->GetActiveProfil()) == before.back(), "the new player reads back active");
}

const Fuzz::Registration kTarget{"profile_name", Run};

} // namespace
