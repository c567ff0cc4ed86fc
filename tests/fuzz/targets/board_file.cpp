// Board files: a node file read by the board reader of a level on CPU textures, with the
// texture lists and pictures it names served from memory, then the neighbour rules over its
// tiles and places. The input is cut at each "\n==>\n" into the board and files "1.xml",
// "2.xml", ..., each also served as "1.png", "2.png", ... The level's tile set has the kinds
// "K", "ONE" and "TWO".
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "support/CpuRenderer.h"

namespace {

constexpr std::size_t kMaxFiles = 8;

constexpr std::string_view kSet = R"(<SET NAME="FUZZ" SIZE="10 20" SHIFT_IN_EBENE="8 16">
  <TYP NAME="K"/><TYP NAME="ONE"/><TYP NAME="TWO"/></SET>)";

// A level kind that only reads boards.
class BoardLevel final : public Mahjongg::BaseLevel {
public:
    using BaseLevel::BaseLevel;
    void SkipAnimations(bool&) override {}
    void UpdateDebugText() override {}
    bool OnClick(const cml::vector2f&) override { return false; }
    void OnHover(const cml::vector2f&) override {}
    void Mix(float&, bool&) override {}
    bool Tipp() override { return false; }
    bool Undo() override { return false; }
    bool Redo() override { return false; }
    void GiveUp() override {}
    void Finish(bool&) override {}
    std::shared_ptr<Mahjongg::CameraGUISlot> GetCamera() override { return nullptr; }
    std::shared_ptr<Mahjongg::CameraGUISlot> GetCamera() const override { return nullptr; }
    std::vector<std::shared_ptr<Mahjongg::CameraGUISlot>> GetCameras() override { return {}; }
    void UpdateTime(double&) override {}
};

void Read(const Engine::XML::Node& root, const std::shared_ptr<Mahjongg::MahjonggPropertys>& options,
          Engine::IRenderer& renderer, bool normalOnly, bool makeEven)
{
    Mahjongg::LevelDescription description;
    description.normalStonesOnly = normalOnly;
    BoardLevel level(description, nullptr, nullptr, options, &renderer);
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
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    files->Put(L"fuzz.set", std::vector<std::uint8_t>(kSet.begin(), kSet.end()));
    for (std::size_t i = 1; i < pieces.size() && i < kMaxFiles; ++i) {
        const std::vector<std::uint8_t> bytes(pieces[i].begin(), pieces[i].end());
        files->Put(std::to_wstring(i) + L".xml", bytes);
        files->Put(std::to_wstring(i) + L".png", bytes);
    }
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, pieces.front()))
        return;

    TestSupport::CpuRenderer renderer;
    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(list, L"<L><STEINSET_FILE FILE_NAME=\"fuzz.set\"/></L>");
    options->LoadSteinSets(list);

    Read(root, options, renderer, false, false);
    options->GetSettings().ignoreBonus = true;
    Read(root, options, renderer, true, true);
    options->ReleaseTextureManager();
}

const Fuzz::Registration kTarget{"board_file", Run};

} // namespace
