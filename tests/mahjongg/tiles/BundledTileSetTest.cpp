// The tile set the game ships: the catalog's tile-set list loaded into fresh options from the
// content folder, with the pictures the build renders.
#include <memory>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "support/ContentFolder.h"
#include "support/CpuRenderer.h"

namespace {

using Mahjongg::SteinSet;
using Mahjongg::SteinTyp;

class BundledTileSet : public ::testing::Test {
protected:
    TestSupport::ContentFolder content;
    TestSupport::CpuRenderer renderer;
    Mahjongg::MahjonggPropertys options{renderer};
};

TEST_F(BundledTileSet, TheCatalogGivesTheClassicSetWithAllItsPictures)
{
    Engine::XML::Node catalog;
    ASSERT_TRUE(Engine::XML::NodeFile::Load(catalog, L"Stones.stn"));
    ASSERT_EQ(catalog.CountChildren(L"SET_FILE"), 1u);
    Engine::XML::Node list;
    ASSERT_TRUE(Engine::XML::NodeFile::LoadDescribed(list, *catalog.GetChild(L"SET_FILE")));
    options.LoadSteinSets(list);

    EXPECT_EQ(options.GetActualSteinSet()->GetName(), L"CLASSIC");
    // The jade set is the classic one coloured anew: the same kinds, rules and sizes.
    ASSERT_EQ(options.GetSteinSets().size(), 2u);
    for (const wchar_t* name : {L"CLASSIC", L"JADE"}) {
        SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
        // A set reads its pictures when it is chosen.
        options.SetActualSteinSet(name);
        const std::shared_ptr<SteinSet> set = options.GetSteinSets().at(name);
        ASSERT_EQ(set->GetTyps().size(), 42u);
        const auto back = set->GetOverlay(SteinSet::Overlay::NEUTRAL).lock();
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsCreated());
        for (const auto& kind : set->GetTyps()) {
            SCOPED_TRACE(std::string(kind->GetName().begin(), kind->GetName().end()));
            const auto normal = kind->GetTexture(SteinTyp::NORMAL).lock();
            const auto bonus = kind->GetTexture(SteinTyp::BONUS).lock();
            const auto goal = kind->GetTexture(SteinTyp::GOAL).lock();
            ASSERT_TRUE(normal && bonus && goal);
            EXPECT_TRUE(normal->IsCreated() && bonus->IsCreated() && goal->IsCreated());
            EXPECT_NE(normal, bonus);
            EXPECT_NE(bonus, goal);
            for (const std::int32_t role : {SteinTyp::NORMAL, SteinTyp::BONUS, SteinTyp::GOAL})
                EXPECT_EQ(kind->GetPrecapTexture(role).lock(), back);
    }
    for (const auto overlay : {SteinSet::Overlay::SHADOW, SteinSet::Overlay::MARK, SteinSet::Overlay::HOVER,
                               SteinSet::Overlay::TIP})
        EXPECT_NE(set->GetOverlay(overlay).lock(), nullptr);
    for (const bool reverse : {false, true}) {
        const SteinSet::DepthList& slices = set->GetDepthTextures(SteinTyp::NORMAL, reverse);
        ASSERT_EQ(slices.size(), 2u);
        EXPECT_NE(slices[0].texture.lock(), nullptr);
        EXPECT_NE(slices[1].texture.lock(), nullptr);
    }

    // A tile covers one grid unit, with the aspect of the glyphs' tile.
    EXPECT_FLOAT_EQ(set->GetSize()[0], set->GetShiftInEbene()[0]);
    EXPECT_FLOAT_EQ(set->GetSize()[1], set->GetShiftInEbene()[1]);
    EXPECT_NEAR(set->GetSize()[0] / set->GetSize()[1], 0.75f, 0.02f);

    // Flowers and seasons each pair within their group; every other kind with itself only.
    EXPECT_TRUE(set->Matches(L"FLOWER_PLUM", L"FLOWER_CHRYSANTHEMUM"));
    EXPECT_TRUE(set->Matches(L"SEASON_WINTER", L"SEASON_SPRING"));
    EXPECT_FALSE(set->Matches(L"FLOWER_PLUM", L"SEASON_SPRING"));
    EXPECT_TRUE(set->Matches(L"DRAGON_RED", L"DRAGON_RED"));
    EXPECT_FALSE(set->Matches(L"CIRCLE_1", L"BAMBOO_1"));
    SteinSet::Kinds group;
    set->GetSameTyps(group, set->GetTyp(L"SEASON_AUTUMN"), true);
    EXPECT_EQ(group.size(), 4u);
    set->GetSameTyps(group, set->GetTyp(L"WIND_EAST"), true);
    EXPECT_EQ(group.size(), 2u);
    }
    // Every listed picture is one of the sets'.
    EXPECT_EQ(options.GetTextureManager().lock()->GetAllTexture2D().size(), 2 * (42u * 3 + 9));

    EXPECT_EQ(options.GetMaxSlices().low, 4u);
    EXPECT_EQ(options.GetMaxSlices().high, 12u);
}

TEST_F(BundledTileSet, TheDesignersDefaultsLeaveThePlayersKeysAlone)
{
    Engine::XML::Node defaults;
    ASSERT_TRUE(Engine::XML::NodeFile::Load(defaults, L"default_propertys.cfg"));
    Engine::XML::Node saved(L"PROPERTYS");
    options.Save(saved);
    for (const Engine::XML::Attribute& attribute : saved.GetAttributes())
        EXPECT_EQ(defaults.FindAttribute(attribute.GetName()), nullptr) << std::string(
            attribute.GetName().begin(), attribute.GetName().end());
    EXPECT_EQ(defaults.FindAttribute(L"ACTUAL_STEINSET"), nullptr);
}

} // namespace
