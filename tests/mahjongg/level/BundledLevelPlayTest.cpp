// The bundled levels played to their end as a player who leans on the level's help would: each
// classic and dragon level dealt for 20 seeds, every pair taken as the level's hint shows it and the
// level's shuffle asked for when no pair is left (the test grants the points help costs; the dragon
// stands still). Every game must be won; a deal that fails or a board that starts without a move
// is a fault of the content. Each pharaoh level, played the same way by clicks on what the hint
// shows, comes to an end, won or lost, within 500 turns of the player.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/ClassicLevelTestData.h"
#include "mahjongg/level/DragonLevel.h"
#include "mahjongg/level/DragonTiles.h"
#include "mahjongg/level/DrawerWindows.h"
#include "mahjongg/level/Level.h"
#include "mahjongg/level/LevelRandom.h"
#include "mahjongg/level/PharaoLevel.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "misc/BaseStatistik.h"
#include "support/ContentFolder.h"
#include "support/CpuRenderer.h"

namespace BundledPlay {

constexpr std::uint32_t kSeeds = 20;
// Help never runs short of points.
constexpr double kPlentyOfPoints = 1e9;

struct NamedLevel {
    std::string name;
    Engine::XML::Node node;
};

// The "LEVEL" nodes of the bundled category files of one kind, in file order.
std::vector<NamedLevel> BundledLevels(Mahjongg::LevelType::Enumeration type)
{
    std::vector<NamedLevel> levels;
    const std::filesystem::path folder = std::filesystem::path(VERDALUNE_CONTENT_DIR) / "level";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".cat")
            continue;
        Engine::XML::Node file;
        EXPECT_TRUE(Engine::XML::NodeFile::Load(file, L"level\\" + entry.path().filename().wstring()));
        const std::function<void(const Engine::XML::Node&)> visit = [&](const Engine::XML::Node& node) {
            if (node.GetName() == L"LEVEL") {
                Mahjongg::LevelDescription description;
                description.Load(node);
                std::wstring name;
                node.GetAttribute(name, L"NAME");
                if (description.type == type)
                    levels.push_back({Engine::ToNarrowString(name), node});
            }
            for (const Engine::XML::Node& child : node.GetChildNodes())
                visit(child);
        };
        visit(file);
    }
    return levels;
}

// The bundled tile set and the designer's tuning, as the game loads them.
class Table {
public:
    Table()
        : options(std::make_shared<Mahjongg::MahjonggPropertys>(renderer))
        , window(std::make_shared<ClassicTest::ScreenWindow>())
    {
        Engine::XML::Node list;
        EXPECT_TRUE(Engine::XML::NodeFile::Load(list, L"Tiles\\tilesets.lst"));
        options->LoadSteinSets(list);
        Engine::XML::Node tuning;
        EXPECT_TRUE(Engine::XML::NodeFile::Load(tuning, L"default_propertys.cfg"));
        options->Load(tuning);
    }
    ~Table() { options->ReleaseTextureManager(); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    TestSupport::ContentFolder content;
    TestSupport::CpuRenderer renderer;
    std::shared_ptr<Mahjongg::MahjonggPropertys> options;
    std::shared_ptr<ClassicTest::ScreenWindow> window;
};

// A classic level whose pairs the test takes the way two clicks on them do, without the picking by
// screen position: no screen shows the board here.
class PlayedLevel : public Mahjongg::Level {
public:
    using Mahjongg::Level::Level;

    void Take(Mahjongg::Stein& first, Mahjongg::Stein& second)
    {
        SelectStein(&first);
        std::uint32_t one = 1;
        ContinueCombo(one);
        RemovePair(&first, &second);
        SelectStein(nullptr);
        UpdateState();
        CompleteMove();
    }

    void Settle()
    {
        bool extra = false;
        SkipAnimations(extra);
        Refresh();
    }
};

// A dragon level whose pairs the test takes the way a click on the board's tile does: the tile
// and the segment that carries its partner go. The dragon never moves, as nothing updates it.
class StillDragonLevel : public Mahjongg::DragonLevel {
public:
    using Mahjongg::DragonLevel::DragonLevel;

    void Take(Mahjongg::Stein& board, Mahjongg::Stein& partner)
    {
        const Segments segments = GetSegments();
        std::size_t found = 0;
        while (found < segments.size() && segments[found]->GetTile() != &partner)
            ++found;
        ASSERT_LT(found, segments.size()) << "the partner rides on no segment";
        if (GetSnapshotCount() == 1)
            TakeSnapshot(true, true);
        std::uint32_t one = 1;
        ContinueCombo(one);
        RemovePair(&partner, &board);
        RemoveDragonTile(found);
        if (GetSegmentCount() == 0)
            AddDragonTile(0.0f, nullptr);
        UpdateState();
        TakeSnapshot(true, true);
        MoveDone.emit();
    }

    void Settle()
    {
        bool advance = false;
        SkipAnimations(advance);
        Refresh();
    }
};

// Where the tiles left lie, for the message of a game not won.
std::string Left(const Mahjongg::Level::Tiles& tiles)
{
    std::string text = "left:";
    for (const auto& tile : tiles) {
        if (!tile->IsRemoved())
            text += " (" + std::to_string(tile->GetFinalPose().x) + " " + std::to_string(tile->GetFinalPose().y) + " " +
                std::to_string(tile->GetFinalPose().ebene) + ")";
    }
    return text;
}

// Deals every bundled level of the kind for each seed and plays it with the level's hint,
// shuffling when no pair is left (points granted), until it ends: every game must end won.
// make builds the level from its description, tilesOf names the tiles on the board and
// takeHinted takes the pair the hint shows.
template <class PlayedKind, class Make, class TilesOf, class TakeHinted>
void EveryLevelIsWonWithItsHint(Mahjongg::LevelType::Enumeration kind, Make make, TilesOf tilesOf,
                                TakeHinted takeHinted)
{
    const std::vector<NamedLevel> levels = BundledLevels(kind);
    ASSERT_FALSE(levels.empty());
    for (const NamedLevel& entry : levels) {
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE(entry.name + " seed " + std::to_string(seed));
            Mahjongg::SeedLevelRandom(seed);
            Mahjongg::LevelDescription description;
            description.Load(entry.node);
            description.statistics = std::make_shared<Misc::BaseStatistik>();
            std::unique_ptr<PlayedKind> made;
            try {
                made = make(description);
            } catch (const Engine::error& error) {
                ADD_FAILURE() << "the deal failed: " << Engine::ToNarrowString(error.message);
                continue;
            }
            PlayedKind& level = *made;
            level.Settle();
            EXPECT_GT(level.GetMoveCount(), 0) << "no move at the start";
            // Each round removes a pair or shuffles; a board of n tiles needs n / 2 pairs, and a
            // shuffle that finds no pair ends the game.
            const std::size_t rounds = 2 * tilesOf(level).size();
            for (std::size_t round = 0; round < rounds && !level.IsFinished(); ++round) {
                level.SetPoints(kPlentyOfPoints);
                if (level.GetMoveCount() == 0) {
                    float jump = 0.0f;
                    bool flag = false;
                    level.Mix(jump, flag);
                    level.Settle();
                    continue;
                }
                level.SetHintTimer(0.0f);
                ASSERT_TRUE(level.Tipp());
                ASSERT_NO_FATAL_FAILURE(takeHinted(level));
                level.Settle();
            }
            EXPECT_EQ(level.GetState(), Mahjongg::LevelState::WON) << Left(tilesOf(level));
        }
    }
}

TEST(BundledLevels, EveryClassicLevelIsWonWithItsHintAndItsShuffle)
{
    Table table;
    ASSERT_TRUE(table.options->HasActualSteinSet()) << "the bundled tile set (its pictures come from the build)";
    EveryLevelIsWonWithItsHint<PlayedLevel>(
        Mahjongg::LevelType::NORMAL,
        [&table](Mahjongg::LevelDescription& description) {
            return std::make_unique<PlayedLevel>(description, nullptr, nullptr, table.options, table.window,
                                                 &table.renderer);
        },
        [](const PlayedLevel& level) -> const Mahjongg::Level::Tiles& { return level.GetTiles(); },
        [](PlayedLevel& level) {
            std::vector<Mahjongg::Stein*> shown;
            for (const auto& tile : level.GetTiles()) {
                if (tile->IsHinted() && !tile->IsRemoved())
                    shown.push_back(tile.get());
            }
            ASSERT_EQ(shown.size(), 2u);
            ASSERT_TRUE(
                shown[0]->IsFree(true) && shown[1]->IsFree(true) && Mahjongg::Stein::Matches(*shown[0], *shown[1]))
                << "the hint shows no pair";
            level.Take(*shown[0], *shown[1]);
        });
}

TEST(BundledLevels, EveryDragonLevelIsWonWithItsHintAndItsShuffleWhileTheDragonStandsStill)
{
    Table table;
    ASSERT_TRUE(table.options->HasActualSteinSet());
    Mahjongg::DragonLevel::SetCasualMode(false);
    const Mahjongg::DragonLevel::WindowSeam seam = [](const std::shared_ptr<Engine::GUIWindow>& window) {
        return std::make_shared<LevelTest::GUIWindowSeam>(window);
    };
    EveryLevelIsWonWithItsHint<StillDragonLevel>(
        Mahjongg::LevelType::DRAGON,
        [&table, &seam](Mahjongg::LevelDescription& description) {
            return std::make_unique<StillDragonLevel>(description, nullptr, nullptr, table.options, table.window,
                                                      seam, &table.renderer);
        },
        [](const StillDragonLevel& level) -> const auto& { return level.GetBoardTiles(); },
        [](StillDragonLevel& level) {
            // The move shown is a free board tile and the segment tile it matches.
            const std::vector<Mahjongg::BaseLevel::Move>& moves = level.GetMoves();
            const Mahjongg::BaseLevel::Move& shown = moves.at(static_cast<std::size_t>(level.GetHintIndex()));
            ASSERT_TRUE(shown.first != nullptr && shown.second != nullptr);
            ASSERT_TRUE(shown.first->IsHinted() && shown.second->IsHinted());
            ASSERT_NO_FATAL_FAILURE(level.Take(*shown.first, *shown.second));
        });
}

// A pharaoh level played by clicks, each area drawn in a band of the screen of its own.
class PharaoTable {
public:
    explicit PharaoTable(Table& table)
        : m_table(table)
    {
        for (std::size_t i = 0; i < Mahjongg::PharaoLevel::AREAS; ++i) {
            auto window = std::make_shared<ClassicTest::ScreenWindow>();
            window->screen = Engine::RECTANGLE<float>(0.0f, 0.2f * static_cast<float>(i), 1.0f,
                                                      0.2f * static_cast<float>(i) + 0.2f);
            m_windows[i] = window;
        }
    }

    std::unique_ptr<Mahjongg::PharaoLevel> Make(Mahjongg::LevelDescription& description) const
    {
        return std::make_unique<Mahjongg::PharaoLevel>(description, nullptr, nullptr, m_table.options, m_windows,
                                                       &m_table.renderer);
    }

    static void Settle(Mahjongg::PharaoLevel& level)
    {
        bool show = false;
        level.SkipAnimations(show);
        for (const auto& camera : level.GetCameras())
            camera->FitToBoard();
        level.Relayout();
    }

    // The middle of the plain face of a tile or a place, as drawn in its area.
    static cml::vector2f Middle(const Mahjongg::PharaoLevel& level, Mahjongg::PharaoLevel::Area area, const void* what)
    {
        const auto& drawer = level.GetDrawer(area);
        drawer->Rebuild();
        const auto quads = drawer->GetQuads();
        const auto records = drawer->GetRecords();
        for (const auto& entry : drawer->GetDrawList()) {
            const Mahjongg::SteinFace& face = records[entry.record];
            if (face.drawer == drawer.get() && face.kind == Mahjongg::SteinFace::PLAIN &&
                (face.tile == what || (face.place == what && !face.belongsToTile))) {
                const Engine::QUAD<float>& quad = quads[entry.quad];
                return {(quad.c0[0] + quad.c2[0]) * 0.5f, (quad.c0[1] + quad.c2[1]) * 0.5f};
            }
        }
        ADD_FAILURE() << "no face";
        return {-10.0f, -10.0f};
    }

    // The area that holds the tile, AREAS when none does.
    static Mahjongg::PharaoLevel::Area AreaOf(const Mahjongg::PharaoLevel& level, const Mahjongg::Stein* tile)
    {
        for (std::size_t i = 0; i < Mahjongg::PharaoLevel::AREAS; ++i) {
            const auto area = static_cast<Mahjongg::PharaoLevel::Area>(i);
            for (const auto& held : level.GetArea(area)) {
                if (held.get() == tile)
                    return area;
            }
        }
        return Mahjongg::PharaoLevel::AREAS;
    }

    // A click on the tile where it lies.
    static void Click(Mahjongg::PharaoLevel& level, const Mahjongg::Stein& tile)
    {
        const Mahjongg::PharaoLevel::Area area = AreaOf(level, &tile);
        ASSERT_NE(area, Mahjongg::PharaoLevel::AREAS) << "the tile lies in no area";
        level.OnClick(Middle(level, area, &tile));
    }

    // A click on the pharaoh's side (his hand, the next stones or the pile): the player lets him
    // move.
    static void ClickOpponentSide(Mahjongg::PharaoLevel& level)
    {
        for (const auto area :
             {Mahjongg::PharaoLevel::PHARAO, Mahjongg::PharaoLevel::NEXT_STONE, Mahjongg::PharaoLevel::STONES}) {
            for (const auto& tile : level.GetArea(area)) {
                if (!tile->IsRemoved()) {
                    level.OnClick(Middle(level, area, tile.get()));
                    return;
                }
            }
        }
        ADD_FAILURE() << "the pharaoh's side is empty";
    }

private:
    Table& m_table;
    Mahjongg::PharaoLevel::AreaWindows m_windows;
};

TEST(BundledLevels, EveryPharaohLevelEndsWithin500TurnsPlayedWithItsHint)
{
    constexpr int kMaxTurns = 500;
    Table table;
    ASSERT_TRUE(table.options->HasActualSteinSet());
    const PharaoTable pharaoTable(table);
    const std::vector<NamedLevel> levels = BundledLevels(Mahjongg::LevelType::PHARAO);
    ASSERT_FALSE(levels.empty());
    const auto& settings = table.options->GetSettings();
    // The pharaoh thinks, moves and lets the player go on within this time.
    const double pause = settings.pharaoThinkTime + settings.pharaoPostThinkTime + 0.5;
    for (const NamedLevel& entry : levels) {
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE(entry.name + " seed " + std::to_string(seed));
            Mahjongg::SeedLevelRandom(seed);
            Mahjongg::LevelDescription description;
            description.Load(entry.node);
            description.statistics = std::make_shared<Misc::BaseStatistik>();
            std::unique_ptr<Mahjongg::PharaoLevel> made;
            try {
                made = pharaoTable.Make(description);
            } catch (const Engine::error& error) {
                ADD_FAILURE() << "the deal failed: " << Engine::ToNarrowString(error.message);
                continue;
            }
            Mahjongg::PharaoLevel& level = *made;
            int turns = 0;
            for (int wait = 0; !level.IsFinished() && turns < kMaxTurns && wait < 4 * kMaxTurns;) {
                PharaoTable::Settle(level);
                if (level.IsPharaoPending() || level.IsInputLocked()) {
                    double step = pause;
                    level.UpdateTime(step);
                    ++wait;
                    continue;
                }
                ++turns;
                level.SetPoints(kPlentyOfPoints);
                level.checkZüge();
                if (level.GetMoveCount() == 0) {
                    float jump = 0.0f;
                    bool flag = false;
                    level.Mix(jump, flag);
                    continue;
                }
                level.SetHintTimer(0.0f);
                ASSERT_TRUE(level.Tipp());
                const auto hinted = static_cast<std::size_t>(level.GetHintIndex());
                const Mahjongg::BaseLevel::Move move = level.GetMoves().at(hinted);
                if (move.first != nullptr && move.second != nullptr) {
                    ASSERT_NO_FATAL_FAILURE(PharaoTable::Click(level, *move.first));
                    ASSERT_NO_FATAL_FAILURE(PharaoTable::Click(level, *move.second));
                    continue;
                }
                // A move without a stone of the player's hand lets the pharaoh move.
                if (PharaoTable::AreaOf(level, move.first) != Mahjongg::PharaoLevel::PLAYER) {
                    PharaoTable::ClickOpponentSide(level);
                    continue;
                }
                ASSERT_NO_FATAL_FAILURE(PharaoTable::Click(level, *move.first));
                // A stone of the hand to lay out: onto the first place it may go to.
                const Mahjongg::BoardPosition* target = nullptr;
                for (const auto& place : level.GetPlaces(Mahjongg::PharaoLevel::FIELD)) {
                    if (!place->IsOccupied() && place->IsLayable()) {
                        target = place.get();
                        break;
                    }
                }
                ASSERT_NE(target, nullptr) << "no place to lay the stone on";
                level.OnClick(PharaoTable::Middle(level, Mahjongg::PharaoLevel::FIELD, target));
            }
            EXPECT_TRUE(level.IsFinished()) << "after " << turns << " turns";
        }
    }
}

} // namespace BundledPlay

