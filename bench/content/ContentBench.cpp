// The bundled content on the started engine (the game's back-ends: the GL device on llvmpipe
// when headless, OpenAL on its null device), run in a folder that mirrors the content:
//   categories  "level\categories*.cat" found, read and loaded into the classic, dragon and
//               pharaoh trees, its text file into the text manager, as the game loads it
//               (budget 15 ms)
//   level start the classic or dragon level with the largest board (most tiles, then most
//               layers; every such level is started once to find it) started by LevelStarter on
//               the board screen of gui\board.gui with the game's tile sets and tuning, up to the
//               dealt board (budget 15 ms)
//   music       "music.msc" on the sound list's cues: from the change into the game's menu to the
//               first decoded buffer of the game's piece queued on its source, the music and the
//               sound stepped as the update loop does (budget 20 ms); and the music's start:
//               "music.msc" loaded and SetMenuManager, to the menu piece's buffers queued
// Each figure is the median wall time of its rounds, printed with the load average beside it.
// Run with SDL_VIDEODRIVER=offscreen and ALSOFT_DRIVERS=null (scripts/bench sets both).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/plugins/openal/OALStreamWave.h"
#include "mahjongg/level/DragonLevel.h"
#include "mahjongg/level/Level.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/PosRotEbene.h"
#include "mahjongg/tiles/Stein.h"
#include "misc/Category.h"
#include "misc/MusicChannel.h"
#include "misc/MusicManager.h"
#include "misc/SwitchingMenus.h"
#include "support/Measure.h"

namespace {

constexpr int kCategoryRounds = 30;
constexpr double kCategoryBudgetMs = 15.0;
constexpr int kLevelRounds = 15;
constexpr double kLevelBudgetMs = 15.0;
constexpr int kMusicRounds = 15;
constexpr double kMusicBudgetMs = 20.0;
// Update steps a menu change may take to queue its first buffer before it counts as failed.
constexpr int kMaxMusicSteps = 1000;
constexpr float kUpdateStep = 1.0f / 60.0f;

// The engine's start-up and the levels' lines would only clutter the figures; the benchmark
// reports what fails itself.
void QuietLog()
{
    for (const auto severity : {Engine::LogSeverity::ERR, Engine::LogSeverity::WARN, Engine::LogSeverity::INFO,
                                Engine::LogSeverity::DBG})
        Engine::Log::ReportingLevel(severity) = Engine::LogLevel::OFF;
}

double LoadAverage()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// "content: what  1.234 ms (budget 15 ms), load 1.23", marked when over; true when within.
bool Report(const std::string& what, double ms, double budget, double load)
{
    const bool ok = ms <= budget;
    std::printf("content: %-72s %8.3f ms (budget %.0f ms), load %.2f%s\n", what.c_str(), ms, budget, load,
                ok ? "" : " OVER BUDGET");
    return ok;
}

// The install folder the engine starts in: links to every entry of the content but its logs,
// so that nothing the run writes lands in the content.
class InstallMirror {
public:
    InstallMirror()
    {
        char pattern[] = "/tmp/verdalune-content-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_path = pattern;
        for (const auto& entry : std::filesystem::directory_iterator(VERDALUNE_CONTENT_DIR)) {
            if (entry.path().filename() != "Logs")
                std::filesystem::create_symlink(entry.path(), m_path / entry.path().filename());
        }
    }
    ~InstallMirror()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    InstallMirror(const InstallMirror&) = delete;
    InstallMirror& operator=(const InstallMirror&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// As the game loads the category file: every level tree, the text file with them. The number of
// levels loaded, or -1 when the file is missing.
int LoadCategories(Engine::XML::Node& root)
{
    const auto files = Engine::FileSystems::Instance().FindFiles(L"level\\categories*.cat", 0);
    if (files.empty() || !Engine::XML::NodeFile::Load(root, files.front()))
        return -1;
    int levels = 0;
    for (std::int32_t type = Mahjongg::LevelType::NORMAL; type < Mahjongg::LevelType::END; ++type) {
        Mahjongg::MahjonggLevelCategoriesLoader loader(static_cast<Mahjongg::LevelType::Enumeration>(type));
        if (const std::shared_ptr<Misc::Category> tree = loader.Load(root)) {
            for (const auto& category : tree->GetAllSubCategories(true))
                levels += category->GetAllSubCategories(false).empty() ? 1 : 0;
        }
    }
    return levels;
}

struct BoardSize {
    std::size_t tiles = 0;
    int layers = 0;
    // Every tile carries its kind: the deal is done.
    bool dealt = false;

    bool operator>(const BoardSize& other) const
    {
        return tiles != other.tiles ? tiles > other.tiles : layers > other.layers;
    }
};

BoardSize SizeOf(const Mahjongg::BaseLevel& level)
{
    const Mahjongg::BaseLevel::Tiles* tiles = nullptr;
    if (const auto* classic = dynamic_cast<const Mahjongg::Level*>(&level))
        tiles = &classic->GetTiles();
    else if (const auto* dragon = dynamic_cast<const Mahjongg::DragonLevel*>(&level))
        tiles = &dragon->GetBoardTiles();
    BoardSize size;
    if (tiles == nullptr)
        return size;
    size.tiles = tiles->size();
    size.dealt = !tiles->empty();
    for (const auto& tile : *tiles) {
        size.layers = std::max(size.layers, static_cast<int>(tile->GetFinalPose().ebene) + 1);
        size.dealt = size.dealt && !tile->GetTypName().empty();
    }
    return size;
}

// The classic and dragon "LEVEL" nodes of the file, in file order.
std::vector<const Engine::XML::Node*> BoardLevels(const Engine::XML::Node& root)
{
    std::vector<const Engine::XML::Node*> levels;
    const std::function<void(const Engine::XML::Node&)> visit = [&](const Engine::XML::Node& node) {
        if (node.GetName() == L"LEVEL") {
            Mahjongg::LevelDescription description;
            description.Load(node);
            if (description.type == Mahjongg::LevelType::NORMAL || description.type == Mahjongg::LevelType::DRAGON)
                levels.push_back(&node);
        }
        for (const Engine::XML::Node& child : node.GetChildNodes())
            visit(child);
    };
    visit(root);
    return levels;
}

bool LoadScreen(Engine::GUISystem& gui, const wchar_t* file)
{
    Engine::XML::Node screen;
    if (!Engine::XML::NodeFile::Load(screen, file))
        return false;
    gui.Load(screen);
    return true;
}

// The first decoded buffers of one of the channel's cues (but the one given, which the change
// replaces) are queued on its source.
bool BufferQueued(const Misc::MusicChannel& channel, const Engine::ISoundCue* replaced)
{
    for (const auto& reference : channel.GetCues()) {
        const std::shared_ptr<Engine::ISoundCue> cue = reference.lock();
        if (!cue || cue.get() == replaced)
            continue;
        const auto stream = std::dynamic_pointer_cast<OpenAL::OALStreamWave>(cue->GetCurrentWave());
        if (stream && stream->GetQueuedCount() > 0)
            return true;
    }
    return false;
}

std::shared_ptr<Misc::MusicChannel> Channel(const Misc::MusicManager& music, const wchar_t* name)
{
    for (const auto& channel : music.GetChannels()) {
        if (channel->GetName() == name)
            return channel;
    }
    return nullptr;
}

// Steps the music and the sound as the update loop does until the channel's buffer is queued;
// false when it never is.
bool StepUntilQueued(Misc::MusicManager& music, Engine::ISound& sound, const Misc::MusicChannel& channel,
                     const Engine::ISoundCue* replaced = nullptr)
{
    for (int step = 0; step < kMaxMusicSteps; ++step) {
        if (BufferQueued(channel, replaced))
            return true;
        music.Update(kUpdateStep);
        sound.Update(kUpdateStep);
    }
    return BufferQueued(channel, replaced);
}

// The channel's first cue, for telling a restarted one from it; held, so that no new cue takes
// its address.
std::shared_ptr<Engine::ISoundCue> FirstCue(const Misc::MusicChannel& channel)
{
    return channel.GetCues().empty() ? nullptr : channel.GetCues().front().lock();
}

} // namespace

int main()
{
    QuietLog();
    InstallMirror mirror;
    if (mirror.Path().empty() || chdir(mirror.Path().c_str()) != 0) {
        std::printf("content: no install folder\n");
        return 1;
    }
    // The save folder (the effect cache, the profiles) is the run's own too.
    setenv("XDG_DATA_HOME", (mirror.Path() / "data").c_str(), 1);
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    bool ok = true;
    {
        STATIC_INIT registration(engine);
        if (!engine.Init({})) {
            std::printf("content: the engine did not start\n");
            return 1;
        }
        QuietLog();

        // 1. The category file.
        int levelCount = 0;
        const double categoriesMs = BenchSupport::MedianUs(kCategoryRounds, [&] {
                                        Engine::XML::Node root;
                                        levelCount = LoadCategories(root);
                                    }) /
                                    1000.0;
        std::printf("content: %d levels in the category file\n", levelCount);
        ok = levelCount > 0 && Report("the category file with every level loaded", categoriesMs, kCategoryBudgetMs,
                                      LoadAverage()) && ok;

        // 2. The largest board's level start.
        Engine::XML::Node categories;
        LoadCategories(categories);
        Engine::GUISystem& gui = *engine.GetGUISystem();
        const bool screen = LoadScreen(gui, L"gui\\board.gui");
        auto options = std::make_shared<Mahjongg::MahjonggPropertys>(*engine.GetRenderer());
        Engine::XML::Node list;
        Engine::XML::Node tuning;
        if (Engine::XML::NodeFile::Load(list, L"Tiles\\tilesets.lst"))
            options->LoadSteinSets(list);
        if (Engine::XML::NodeFile::Load(tuning, L"default_propertys.cfg"))
            options->Load(tuning);
        {
            Mahjongg::LevelStarter starter(gui, options);
            const Engine::XML::Node* largest = nullptr;
            BoardSize largestSize;
            for (const Engine::XML::Node* level : BoardLevels(categories)) {
                if (!starter.Start(*level)) {
                    std::printf("content: a level did not start\n");
                    ok = false;
                    continue;
                }
                const BoardSize size = SizeOf(*starter.GetLevel());
                if (largest == nullptr || size > largestSize) {
                    largest = level;
                    largestSize = size;
                }
            }
            starter.Stop();
            if (!screen || largest == nullptr || !options->HasActualSteinSet()) {
                std::printf("content: no board screen, tile set or level to start\n");
                ok = false;
            } else {
                std::wstring name;
                largest->GetAttribute(name, L"NAME");
                std::vector<double> times;
                bool started = true;
                for (int round = 0; round < kLevelRounds; ++round) {
                    times.push_back(BenchSupport::TimeUs([&] { started = starter.Start(*largest) && started; }));
                    started = started && SizeOf(*starter.GetLevel()).dealt;
                    starter.Stop();
                }
                const std::string what = "the level start of " + Engine::ToNarrowString(name) + " (" +
                                         std::to_string(largestSize.tiles) + " tiles, " +
                                         std::to_string(largestSize.layers) + " layers)";
                ok = started && Report(what, BenchSupport::Median(times) / 1000.0, kLevelBudgetMs, LoadAverage()) && ok;
            }
        }
        options->ReleaseTextureManager();

        // 3. The music's first buffer after a menu change.
        Engine::ISound& sound = *engine.GetSound();
        Engine::XML::Node musicFile;
        if (!Engine::XML::NodeFile::Load(musicFile, L"music.msc")) {
            std::printf("content: no music file\n");
            ok = false;
        } else {
            std::vector<double> started;
            std::vector<double> changes;
            bool queued = true;
            for (int round = 0; round < kMusicRounds; ++round) {
                Misc::MusicManager music(sound);
                const auto menus = std::make_shared<MiscTest::SwitchingMenus>(L"HAUPTMENU");
                std::shared_ptr<Misc::MusicChannel> gameChannel;
                started.push_back(BenchSupport::TimeUs([&] {
                    music.Load(musicFile);
                    music.SetMenuManager(menus);
                    const auto menuChannel = Channel(music, L"MENU_MUSIC");
                    gameChannel = Channel(music, L"GAME_MUSIC");
                    queued = menuChannel && StepUntilQueued(music, sound, *menuChannel) && queued;
                }));
                if (!gameChannel) {
                    queued = false;
                    break;
                }
                for (int step = 0; step < 30; ++step) {
                    music.Update(kUpdateStep);
                    sound.Update(kUpdateStep);
                }
                // Entering the game starts its piece afresh: a new cue, a new stream.
                const std::shared_ptr<Engine::ISoundCue> before = FirstCue(*gameChannel);
                changes.push_back(BenchSupport::TimeUs([&] {
                    menus->SetActiveMenu(L"INGAME", 1.0);
                    queued = StepUntilQueued(music, sound, *gameChannel, before.get()) && queued;
                }));
                // The cues outlive the manager (paused); each round starts on a quiet back-end.
                for (const auto& cue : sound.GetAllCues())
                    cue->Stop();
                sound.Update(0.0f);
            }
            if (!queued || changes.empty()) {
                std::printf("content: the music queued no buffer\n");
                ok = false;
            } else {
                const double load = LoadAverage();
                ok = Report("the game's piece queued after the change into the game", BenchSupport::Median(changes) / 1000.0,
                            kMusicBudgetMs, load) && ok;
                ok = Report("music.msc loaded, SetMenuManager, the menu piece queued",
                            BenchSupport::Median(started) / 1000.0, kMusicBudgetMs, load) && ok;
            }
        }
        engine.Release();
    }
    return ok ? 0 : 1;
}
