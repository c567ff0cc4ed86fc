// The game framework's per-move bookkeeping: one statistics change made by a level, travelling
// through four levels of statistics under a category that sums its 50 levels' values (budget
// 5 us per change), and the undo snapshot taken after a move together with its undo, on a
// board of 144 tiles and the level (budget 60 us per move). Then the profile file of five
// players with 200 variables each and one component's stored node of 50 kB, written to a save
// folder on disk (written beside itself, flushed and renamed over the old file) and read back
// (budget 15 ms each).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/winfs/WinFileSystem.h"
#include "misc/BaseStatistik.h"
#include "misc/ProfilManager.h"
#include "misc/SnapshotObject.h"
#include "platform/kernel/PathConversion.h"

namespace {

constexpr int kLevels = 50;
constexpr int kChanges = 200000;
constexpr int kChangesPerGame = 500;
constexpr double kChangeBudgetMicroseconds = 5.0;
constexpr int kTiles = 144;
constexpr int kMovesBefore = 72;
constexpr int kMoves = 20000;
constexpr double kMoveBudgetMicroseconds = 60.0;
constexpr int kProfiles = 5;
constexpr int kVariables = 200;
constexpr std::size_t kStoredNodeCharacters = 50 * 1024;
constexpr int kFileRounds = 40;
constexpr double kFileBudgetMilliseconds = 15.0;

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The player's totals, a category summing "TIME" over its levels, each level with the
// statistics of its running game. Returns the game of the first level.
Misc::BaseStatistik* BuildTree(Misc::BaseStatistik& player, Misc::BaseStatistik& category,
                               std::vector<std::unique_ptr<Misc::BaseStatistik>>& owned)
{
    Engine::XML::Node node(L"STATISTIK");
    Engine::XML::Node overrides(L"OVERRIDE_CHANGETYPE");
    overrides.AddAttribute(Engine::XML::Attribute(L"TIME", std::wstring(L"ACCUM_SUBS")));
    node.AddChild(overrides);
    category.Load(node);
    category.SetParent(&player);

    Misc::BaseStatistik* firstGame = nullptr;
    for (int i = 0; i < kLevels; ++i) {
        auto level = std::make_unique<Misc::BaseStatistik>();
        level->SetParent(&category);
        auto game = std::make_unique<Misc::BaseStatistik>();
        game->SetParent(level.get());
        game->ChangeValue(L"TIME", 10.0 + i, Misc::StatistikChangeType::INCREMENT, true);
        game->ChangeValue(L"PAIRS_REMOVED", 1, Misc::StatistikChangeType::INCREMENT, true);
        if (firstGame == nullptr)
            firstGame = game.get();
        owned.push_back(std::move(level));
        owned.push_back(std::move(game));
    }
    player.FlushPending();
    return firstGame;
}

// What a tile or the level keeps per move: a pose and a few flags.
struct Pose {
    float x = 0, y = 0, layer = 0, rotation = 0, alpha = 1, scale = 1;
    int flags = 0;
    bool removed = false;
};

class Undoable final : public Misc::SnapshotObject {
public:
    std::shared_ptr<Misc::Snapshot> CreateSnapshot() override { return std::make_shared<PoseSnapshot>(*this); }

    Pose pose;

private:
    class PoseSnapshot final : public Misc::Snapshot {
    public:
        explicit PoseSnapshot(Undoable& owner)
            : m_owner(owner)
            , m_pose(owner.pose)
        {
        }
        void Restore() override { m_owner.pose = m_pose; }

    private:
        Undoable& m_owner;
        Pose m_pose;
    };
};

using Manager = Misc::ProfilManager<Misc::BaseProfil>;

// A node of about kStoredNodeCharacters characters in the file: a catalog's per-level records.
Engine::XML::Node StoredNode()
{
    Engine::XML::Node node(L"CATEGORIES");
    for (int level = 0; Engine::XML::NodeFile::ToText(node).size() < kStoredNodeCharacters;) {
        for (int i = 0; i < 50; ++i, ++level) {
            Engine::XML::Node record(L"LEVEL");
            record.AddAttribute(Engine::XML::Attribute(L"NAME", L"LEVEL_" + std::to_wstring(level)));
            record.AddAttribute(Engine::XML::Attribute(L"STARS", std::wstring(L"3")));
            record.AddAttribute(Engine::XML::Attribute(L"TIME", std::wstring(L"123.5")));
            record.AddAttribute(Engine::XML::Attribute(L"HIGHSCORE", std::wstring(L"1234567")));
            node.AddChild(record);
        }
    }
    return node;
}

struct FileTimes {
    double saveMilliseconds = 0;
    double loadMilliseconds = 0;
    bool readBack = false;
};

// The profile file written and read through the save folder's file system.
FileTimes MeasureProfileFile()
{
    std::string folder = (std::filesystem::temp_directory_path() / "verdalune-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return {};
    Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
    info.FOLDER_FILE = Platform::PosixToWindowsPath(folder) + L"\\";
    info.PRIORITY = -1000;
    const auto saveFolder = std::make_shared<WinFS::WinFileSystem>(info);
    Engine::FileSystems::Instance().Add(saveFolder);

    FileTimes times;
    {
        Manager manager(kProfiles, L"");
        const Engine::XML::Node stored = StoredNode();
        for (int p = 0; p < kProfiles; ++p) {
            auto profil = std::make_shared<Misc::BaseProfil>(L"Player " + std::to_wstring(p));
            for (int v = 0; v < kVariables; ++v)
                profil->SetVariable(L"VARIABLE_" + std::to_wstring(v), std::to_wstring(v * 7919));
            // One component's node, kept by the first player.
            if (p == 0)
                profil->SetVariableNode(stored);
            manager.AddProfil(p == 0, profil);
        }
        const auto saveStart = Clock::now();
        for (int round = 0; round < kFileRounds; ++round)
            manager.SaveToDisc(L"profile.prf");
        times.saveMilliseconds = MicrosecondsSince(saveStart) / 1000.0 / kFileRounds;

        bool same = true;
        const auto loadStart = Clock::now();
        for (int round = 0; round < kFileRounds; ++round) {
            Manager loaded(kProfiles, L"");
            loaded.LoadFromDisc(L"profile.prf");
            same = same && loaded.GetProfilesSorted().size() == kProfiles && loaded.GetActiveProfil() &&
                   loaded.GetActiveProfil()->GetVariables() == manager.GetActiveProfil()->GetVariables();
        }
        times.loadMilliseconds = MicrosecondsSince(loadStart) / 1000.0 / kFileRounds;
        times.readBack = same;
    }
    Engine::FileSystems::Instance().Remove(saveFolder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return times;
}

} // namespace

int main()
{
    Misc::BaseStatistik player;
    Misc::BaseStatistik category;
    std::vector<std::unique_ptr<Misc::BaseStatistik>> owned;
    Misc::BaseStatistik* game = BuildTree(player, category, owned);

    const std::wstring time = L"TIME";
    // The player's statistics collect every change that reaches them until the game ends.
    const auto changeStart = Clock::now();
    for (int round = 0; round < kChanges / kChangesPerGame; ++round) {
        for (int i = 0; i < kChangesPerGame; ++i)
            game->ChangeValue(time, 0.25, Misc::StatistikChangeType::INCREMENT, true);
        player.FlushPending();
    }
    const double perChange = MicrosecondsSince(changeStart) / kChanges;
    const double expectedSum = 10.0 * kLevels + kLevels * (kLevels - 1) / 2.0 + 0.25 * kChanges;
    const bool summed = category.GetValue(time) == expectedSum && player.GetValue(time) == expectedSum;

    std::vector<Undoable> board(kTiles + 1);
    for (int move = 0; move < kMovesBefore; ++move) {
        for (Undoable& object : board) {
            object.pose.x += 1.0f;
            object.TakeSnapshot(true, true);
        }
    }
    int undone = 0;
    const auto moveStart = Clock::now();
    for (int move = 0; move < kMoves; ++move) {
        for (Undoable& object : board) {
            object.pose.removed = !object.pose.removed;
            object.TakeSnapshot(true, true);
        }
        for (Undoable& object : board)
            undone += object.Step(-1) == -1 ? 1 : 0;
    }
    const double perMove = MicrosecondsSince(moveStart) / kMoves;
    const bool stepped = undone == kMoves * (kTiles + 1) && board[0].GetSnapshotCount() == kMovesBefore + 1;

    std::printf("statistics change: through four levels under a category summing %d levels: %.3f us per change "
                "(budget %.0f us)%s\n",
                kLevels, perChange, kChangeBudgetMicroseconds, summed ? "" : " WRONG RESULT");
    std::printf("undo snapshot: TakeSnapshot and Step(-1) on %d snapshot objects: %.2f us per move (budget %.0f us)%s\n",
                kTiles + 1, perMove, kMoveBudgetMicroseconds, stepped ? "" : " WRONG RESULT");

    const FileTimes file = MeasureProfileFile();
    std::printf("profile file: SaveToDisc of %d profiles (%d variables each, a %zu kB stored node): %.2f ms "
                "(budget %.0f ms)%s\n",
                kProfiles, kVariables, kStoredNodeCharacters / 1024, file.saveMilliseconds, kFileBudgetMilliseconds,
                file.readBack ? "" : " WRONG RESULT");
    std::printf("profile file: LoadFromDisc of it: %.2f ms (budget %.0f ms)%s\n", file.loadMilliseconds,
                kFileBudgetMilliseconds, file.readBack ? "" : " WRONG RESULT");
    const bool fileFast =
        file.saveMilliseconds <= kFileBudgetMilliseconds && file.loadMilliseconds <= kFileBudgetMilliseconds;
    return summed && stepped && file.readBack && fileFast && perChange <= kChangeBudgetMicroseconds &&
                   perMove <= kMoveBudgetMicroseconds
               ? 0
               : 1;
}
