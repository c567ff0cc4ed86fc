// Board files: a node file read by the board reader of a level on CPU textures, with the
// texture lists and pictures it names served from memory, then the neighbour rules over its
// tiles and places. The input is cut at each "\n==>\n" into the board and files "1.xml",
// "2.xml", ..., each also served as "1.png", "2.png", ... The level's tile set has the kinds
// "K", "ONE" and "TWO".
//
// A board of at most kMaxClassicTiles tiles is then played as a classic level on the bundled
// tile set (its 42 kinds, no textures): root keys, the deal, the move search and one shuffle.
// It is also the field of a pharaoh level whose four extra boards are "1.xml" to "4.xml" (each
// at most kMaxExtraBoardBytes): the deal, the move search, the pharaoh's move, a shuffle,
// undo and the clock. And it is the board of a dragon level: the deal of a partner per tile,
// the first segment, the crawl ahead of time and frame by frame, pairs taken against the
// dragon, undo, a shuffle and new segments.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "engine/engine/foundation/error.h"
#include "fuzz/MemoryFiles.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/InertLevel.h"
#include "mahjongg/level/DragonLevel.h"
#include "mahjongg/level/DragonTiles.h"
#include "mahjongg/level/Level.h"
#include "mahjongg/level/PharaoLevel.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/SteinSet.h"
#include "misc/BaseStatistik.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "support/CpuRenderer.h"

namespace {

constexpr std::size_t kMaxFiles = 8;
// The neighbour rules cost the square of the tiles at every refresh and a shuffle may refresh
// a hundred times: larger boards are read, not played.
constexpr std::size_t kMaxClassicTiles = 400;
// Every refill matches places against stones: the extra boards stay small.
constexpr std::size_t kMaxExtraBoardBytes = 8192;

constexpr std::string_view kSet = R"(<SET NAME="FUZZ" SIZE="10 20" SHIFT_IN_EBENE="8 16">
  <TYP NAME="K"/><TYP NAME="ONE"/><TYP NAME="TWO"/></SET>)";

// The bundled tile set's file, read once.
const std::vector<std::uint8_t>& BundledSet()
{
    static const std::vector<std::uint8_t> s_bytes = [] {
        std::ifstream file(VERDALUNE_CONTENT_DIR "/Tiles/Classic/classic.set", std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }();
    return s_bytes;
}

std::multiset<std::tuple<float, float, float>> Places(const Mahjongg::Level& level)
{
    std::multiset<std::tuple<float, float, float>> places;
    for (const auto& tile : level.GetTiles()) {
        if (tile->IsRemoved())
            continue;
        const Mahjongg::PosRotEbene& pose = tile->GetFinalPose();
        places.emplace(pose.x, pose.y, pose.ebene);
    }
    return places;
}

void CheckMoves(const Mahjongg::Level& level)
{
    for (const auto& move : level.GetMoves()) {
        Fuzz::Check(move.first != move.second, "a move takes two tiles");
        Fuzz::Check(!move.first->IsRemoved() && !move.second->IsRemoved(), "a move takes remaining tiles");
        Fuzz::Check(move.first->IsFree(true) && move.second->IsFree(true), "a move takes free tiles");
        Fuzz::Check(Mahjongg::Stein::Matches(*move.first, *move.second), "a move takes matching tiles");
    }
}

// The board as a classic level: every tile dealt a kind of the set, the moves free and
// matching, and a shuffle that keeps the places.
void Play(const std::shared_ptr<Mahjongg::MahjonggPropertys>& options, Engine::IRenderer& renderer, bool autoMix)
{
    Mahjongg::LevelDescription description;
    description.levelFile = L"board.brd";
    description.autoMix = autoMix;
    description.statistics = std::make_shared<Misc::BaseStatistik>();
    std::unique_ptr<Mahjongg::Level> level;
    try {
        level = std::make_unique<Mahjongg::Level>(description, nullptr, nullptr, options, nullptr, &renderer);
    } catch (const Engine::error& failure) {
        Fuzz::Check(failure.message == Mahjongg::Level::kDealError, "only the deal fails a level");
        return;
    }
    const std::shared_ptr<Mahjongg::SteinSet> set = options->GetActualSteinSet();
    for (const auto& tile : level->GetTiles())
        Fuzz::Check(set->GetTyp(tile->GetTypName()) != nullptr, "every tile has a kind of the set");
    CheckMoves(*level);
    Fuzz::Check(level->GetSnapshotCount() == 1, "the dealt board is snapshot 0");

    const auto before = Places(*level);
    float scale = 1.0f;
    bool flag = false;
    level->Shuffle(scale, flag);
    Fuzz::Check(Places(*level) == before, "a shuffle keeps the places");
    CheckMoves(*level);
    Fuzz::Check(level->IsFinished() || level->GetMoveCount() > 0 ||
                    level->GetState() == Mahjongg::LevelState::MIX_NEEDED,
                "a running level without moves needs a shuffle");
    double step = 0.5;
    level->Update(step);
}

bool InArea(const Mahjongg::PharaoLevel& level, Mahjongg::PharaoLevel::Area area, const Mahjongg::Stein* tile)
{
    for (const auto& entry : level.GetArea(area)) {
        if (entry.get() == tile)
            return true;
    }
    return false;
}

void CheckPharaoMoves(const Mahjongg::PharaoLevel& level)
{
    using Area = Mahjongg::PharaoLevel::Area;
    for (const auto& move : level.GetMoves()) {
        if (move.second == nullptr) {
            Fuzz::Check(move.first == nullptr || InArea(level, Area::PLAYER, move.first) ||
                            InArea(level, Area::PHARAO, move.first),
                        "a single-stone move takes a hand stone");
            continue;
        }
        Fuzz::Check(!InArea(level, Area::PLAYER, move.first) || !InArea(level, Area::PLAYER, move.second),
                    "two hand stones are no move");
        Fuzz::Check(move.first->IsFree(true) && move.second->IsFree(true), "a move takes free tiles");
        Fuzz::Check(Mahjongg::Stein::Matches(*move.first, *move.second), "a move takes matching tiles");
    }
}

// The board as the field of a pharaoh level.
void PlayPharao(const std::shared_ptr<Mahjongg::MahjonggPropertys>& options, Engine::IRenderer& renderer)
{
    Mahjongg::LevelDescription description;
    description.levelFile = L"board.brd";
    description.type = Mahjongg::LevelType::PHARAO;
    description.additionalFiles = {L"1.xml", L"2.xml", L"3.xml", L"4.xml"};
    description.statistics = std::make_shared<Misc::BaseStatistik>();
    description.pharaoInitScore = 100;
    std::unique_ptr<Mahjongg::PharaoLevel> level;
    try {
        level = std::make_unique<Mahjongg::PharaoLevel>(description, nullptr, nullptr, options,
                                                        Mahjongg::PharaoLevel::AreaWindows{}, &renderer);
    } catch (const Engine::error& failure) {
        Fuzz::Check(failure.message == Mahjongg::PharaoLevel::kDealError, "only the deal fails a level");
        return;
    }
    const std::shared_ptr<Mahjongg::SteinSet> set = options->GetActualSteinSet();
    for (const auto& tile : level->GetAllTiles())
        Fuzz::Check(set->GetTyp(tile->GetTypName()) != nullptr, "every stone has a kind of the set");
    Fuzz::Check(level->GetAllTiles().size() <= Mahjongg::BaseLevel::kMaxBoardEntries * 5 +
                                                   static_cast<std::size_t>(Mahjongg::PharaoLevel::kMaxStoneCount),
                "the stones are bounded");
    CheckPharaoMoves(*level);
    level->PharaoMove();
    CheckPharaoMoves(*level);
    float scale = 1.0f;
    bool flag = false;
    level->Shuffle(scale, flag);
    CheckPharaoMoves(*level);
    double step = 3.5;
    level->Update(step);
    level->Undo();
    level->Update(step);
    CheckPharaoMoves(*level);
}

// Quads land where they are given.
class PlainWindow final : public Mahjongg::SteinDrawerWindow {
public:
    cml::vector4f RefreshColor() override { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    void TransformQuads(std::vector<Engine::QUAD<float>>&) override {}
    void RequestRedraw() override {}
};

void CheckDragon(Mahjongg::DragonLevel& level)
{
    const std::shared_ptr<Mahjongg::SteinSet> set = level.GetOptions()->GetActualSteinSet();
    for (const auto& move : level.GetMoves()) {
        Fuzz::Check(move.first->IsFree(true) && move.second->IsFree(true), "a move takes free tiles");
        Fuzz::Check(!move.first->IsRemoved() && !move.second->IsRemoved(), "a move takes remaining tiles");
        Fuzz::Check(set->Matches(move.first->GetTypName(), move.second->GetTypName()), "a move takes matching tiles");
    }
    for (const auto& segment : level.GetSegments()) {
        Fuzz::Check(Mahjongg::DragonLevel::IsOnDragon(*segment->GetTile()), "a segment's tile is flagged");
        Fuzz::Check(!std::isnan(segment->GetPosition()), "a segment lies on its path");
    }
    Fuzz::Check(level.GetNestedLockCount() == 0, "the dragon lock is taken once per path");
}

// The board as a dragon level.
void PlayDragon(const std::shared_ptr<Mahjongg::MahjonggPropertys>& options, Engine::IRenderer& renderer)
{
    Mahjongg::LevelDescription description;
    description.levelFile = L"board.brd";
    description.type = Mahjongg::LevelType::DRAGON;
    description.statistics = std::make_shared<Misc::BaseStatistik>();
    std::unique_ptr<Mahjongg::DragonLevel> level;
    try {
        level = std::make_unique<Mahjongg::DragonLevel>(description, nullptr, nullptr, options,
                                                        std::make_shared<PlainWindow>(), nullptr, &renderer);
    } catch (const Engine::error& failure) {
        Fuzz::Check(failure.message == Mahjongg::DragonLevel::kDealError ||
                        failure.message == Mahjongg::DragonLevel::kNoSegmentError,
                    "only the deal and the first segment fail a level");
        return;
    }
    Fuzz::Check(level->GetDragonTiles().size() == level->GetBoardTiles().size(), "every board tile has a partner");
    Fuzz::Check(level->GetSegmentCount() == 1, "the dragon starts with one segment");
    const std::shared_ptr<Mahjongg::SteinSet> set = options->GetActualSteinSet();
    for (const auto& tile : level->GetDragonTiles())
        Fuzz::Check(set->GetTyp(tile->GetTypName()) != nullptr, "every partner has a kind of the set");
    CheckDragon(*level);

    bool advance = true;
    level->SkipAnimations(advance);
    CheckDragon(*level);
    // Clicks on the board tile of a move, then on a spot beside every tile.
    for (int round = 0; round < 6 && !level->IsFinished() && level->GetMoveCount() > 0; ++round) {
        const Mahjongg::Stein* board = level->GetMoves().front().first;
        level->GetDrawer()->Rebuild();
        for (const Mahjongg::SteinFace& face : level->GetDrawer()->GetRecords()) {
            if (face.tile == board && face.kind == Mahjongg::SteinFace::PLAIN) {
                const cml::vector2f at = face.placement.position + face.placement.size * 0.5f;
                // Far out the floats are too coarse to hit the middle of a face.
                const bool near = std::fabs(at[0]) < 1.0e6f && std::fabs(at[1]) < 1.0e6f;
                Fuzz::Check(level->OnClick(at) || !near, "a click on a tile is taken");
                break;
            }
        }
        CheckDragon(*level);
    }
    level->OnClick(cml::vector2f(-1.0e6f, -1.0e6f));
    level->Undo();
    CheckDragon(*level);
    float scale = 1.0f;
    bool flag = false;
    level->Mix(scale, flag);
    level->AddDragonTile(Mahjongg::DragonLevel::kBehindTail, nullptr);
    for (int frame = 0; frame < 40 && !level->IsFinished(); ++frame) {
        double step = 0.5;
        level->Update(step);
    }
    CheckDragon(*level);
    level->GiveUp();
}

std::size_t Read(const Engine::XML::Node& root, const std::shared_ptr<Mahjongg::MahjonggPropertys>& options,
                 Engine::IRenderer& renderer, bool normalOnly, bool makeEven)
{
    Mahjongg::LevelDescription description;
    description.normalStonesOnly = normalOnly;
    LevelTest::InertLevel level(description, nullptr, nullptr, options, &renderer);
    Mahjongg::BaseLevel::Tiles tiles;
    bool hasGoal = false;
    const Mahjongg::BaseLevel::Places places = level.LoadBoard(root, tiles, hasGoal, makeEven);

    Fuzz::Check(tiles.size() <= Mahjongg::BaseLevel::kMaxBoardEntries, "a board makes at most the bounded tiles");
    Fuzz::Check(places.size() >= tiles.size(), "every tile has its place");
    Fuzz::Check(!makeEven || tiles.size() % 2 == 0, "a board made even has an even tile count");
    std::int64_t counted = 0;
    for (const std::int32_t count : description.stonesPerTyp)
        counted += count;
    Fuzz::Check(counted >= static_cast<std::int64_t>(tiles.size()), "every tile is counted by its role");
    Fuzz::Check(!normalOnly || !hasGoal, "a level of normal tiles only has no goal");
    Mahjongg::BaseLevel::TileList list;
    for (const auto& tile : tiles) {
        const Mahjongg::PosRotEbene& pose = tile->GetPose();
        Fuzz::Check(std::isfinite(pose.x) && std::isfinite(pose.y), "tiles lie at finite places");
        Fuzz::Check(tile->GetRole() != Mahjongg::SteinTyp::LEER, "an empty place makes no tile");
        list.push_back(tile.get());
    }

    Mahjongg::BaseLevel::ComputeNeighbours(list, Mahjongg::BaseLevel::ReadFreeDistance(root));
    for (const Mahjongg::Stein* tile : list)
        Fuzz::Check(tile->GetNeighbours(Mahjongg::Stein::FINAL_TOP).size() < list.size(), "no tile is on itself");
    std::vector<Mahjongg::BoardPosition*> records;
    for (const auto& place : places)
        records.push_back(place.get());
    Mahjongg::BaseLevel::ComputePositionNeighbours(records, 1.25f);
    Mahjongg::BaseLevel::CountMovesBetween(list, list);
    Mahjongg::BaseLevel::ReadDiffStoneCount(root);
    return tiles.size();
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    files->Put(L"fuzz.set", std::vector<std::uint8_t>(kSet.begin(), kSet.end()));
    files->PutNumbered(pieces, kMaxFiles, {L".xml", L".png"});
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, pieces.front()))
        return;

    TestSupport::CpuRenderer renderer;
    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(list, L"<L><STEINSET_FILE FILE_NAME=\"fuzz.set\"/></L>");
    options->LoadSteinSets(list);

    const std::size_t tiles = Read(root, options, renderer, false, false);
    options->GetSettings().ignoreBonus = true;
    Read(root, options, renderer, true, true);
    options->ReleaseTextureManager();

    if (tiles > kMaxClassicTiles || BundledSet().empty())
        return;
    files->Put(L"board.brd", std::vector<std::uint8_t>(pieces.front().begin(), pieces.front().end()));
    files->Put(L"classic.set", BundledSet());
    auto classic = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    Engine::XML::Node classicList;
    Engine::XML::NodeFile::Deserialize(classicList, L"<L><STEINSET_FILE FILE_NAME=\"classic.set\"/></L>");
    classic->LoadSteinSets(classicList);
    Play(classic, renderer, false);
    classic->GetSettings().mixMode = Mahjongg::MixMode::GOAL_NORMAL_SEPARATE;
    classic->GetSettings().alternateMix = true;
    Play(classic, renderer, true);
    bool smallExtras = true;
    for (std::size_t i = 1; i < pieces.size() && i <= 4; ++i)
        smallExtras = smallExtras && pieces[i].size() <= kMaxExtraBoardBytes;
    if (smallExtras)
        PlayPharao(classic, renderer);
    PlayDragon(classic, renderer);
    classic->ReleaseTextureManager();
}

const Fuzz::Registration kTarget{"board_file", Run};

} // namespace
