#pragma once
// A level kind for the tests of the level base: every slot the base leaves open does nothing
// but count, on the test tile set (kinds "K", "ONE" and "TWO"; each matches only itself).

#include <memory>
#include <string>
#include <vector>

#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/InertLevel.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/SteinTestData.h"
#include "mahjongg/tiles/Stein.h"
#include "misc/BaseStatistik.h"

namespace LevelTest {

// Counts the clock's steps and opens the moves to the tests.
class TestLevel final : public InertLevel {
public:
    using InertLevel::InertLevel;

    void UpdateTime(double& elapsed) override
    {
        ++updateTimeCalls;
        lastElapsed = elapsed;
    }

    using BaseLevel::m_moves;
    int updateTimeCalls = 0;
    double lastElapsed = 0.0;
};

// The options, a description with statistics, and the level on them.
struct LevelFixture {
    explicit LevelFixture(bool withStatistics = true)
    {
        if (withStatistics)
            description.statistics = std::make_shared<Misc::BaseStatistik>();
    }

    std::unique_ptr<TestLevel> MakeLevel()
    {
        return std::make_unique<TestLevel>(description, nullptr, nullptr, stones.options, &stones.renderer);
    }

    std::shared_ptr<Mahjongg::Stein> Tile(float x, float y, std::int32_t layer, const wchar_t* kind = L"K",
                                          Mahjongg::SteinTyp::Enumeration role = Mahjongg::SteinTyp::NORMAL)
    {
        auto tile = std::make_shared<Mahjongg::Stein>(x, y, layer, role, static_cast<std::uint32_t>(tiles.size()),
                                                      nullptr, stones.options);
        tile->SetTypName(kind);
        tiles.push_back(tile);
        return tile;
    }

    Mahjongg::BaseLevel::TileList List() const
    {
        Mahjongg::BaseLevel::TileList list;
        for (const auto& tile : tiles)
            list.push_back(tile.get());
        return list;
    }

    double Statistic(const std::wstring& name) const { return description.statistics->GetValue(name); }

    TileTest::StoneOptions stones;
    Mahjongg::LevelDescription description;
    std::vector<std::shared_ptr<Mahjongg::Stein>> tiles;
};

} // namespace LevelTest
