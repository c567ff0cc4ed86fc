// The player's casual mode: its two process-wide flags follow the value, which follows the
// active profile.
#include "mahjongg/level/CasualModeValueManagement.h"

#include <memory>

#include <gtest/gtest.h>

#include "mahjongg/level/DragonLevel.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"

namespace {

using Casual = Mahjongg::CasualModeValueManagement<Misc::BaseProfil>;

TEST(CasualModeValueManagement, BothFlagsFollowTheActivePlayer)
{
    auto manager = std::make_shared<Misc::ProfilManager<Misc::BaseProfil>>(5, L"");
    auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    auto bert = std::make_shared<Misc::BaseProfil>(L"Bert");
    bert->SetVariable(L"CASUAL_MODE", L"1");
    manager->AddProfil(true, anna);
    manager->AddProfil(false, bert);

    // Without its check box the option starts at its default and applies nothing yet.
    Mahjongg::DragonLevel::SetCasualMode(true);
    Casual casual(L"CASUAL_MODE", L"SA_CASUAL");
    EXPECT_FALSE(casual.GetValue());
    EXPECT_TRUE(Mahjongg::DragonLevel::IsCasualMode());

    casual.SetProfilManager(manager);
    const struct {
        const wchar_t* active;
        bool casual;
    } cases[] = {{L"Anna", false}, {L"Bert", true}, {L"Anna", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.casual);
        manager->SetActiveProfilByName(c.active);
        EXPECT_EQ(casual.GetValue(), c.casual);
        EXPECT_EQ(Mahjongg::DragonLevel::IsCasualMode(), c.casual);
        EXPECT_EQ(Casual::IsCasualGame(), c.casual);
    }
    EXPECT_EQ(anna->GetVariable(L"CASUAL_MODE"), L"0");
    Mahjongg::DragonLevel::SetCasualMode(false);
}

} // namespace
