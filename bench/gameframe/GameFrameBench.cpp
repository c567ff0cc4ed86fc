// The running level frame by frame: the game in this process on the bundled content (without the
// intro clip, the branding images and the menus), its engine's own main loop at 120 steps a second, and a
// watcher thread that notes the time of every frame the device draws:
//   deal-in  the level's start: the longest gap between two drawn frames while the tiles fly in
//            (<= 50 ms), counted from the start screen's frame; also shown in its two parts, the
//            switch to the level's first frame and the longest gap after it
//   click    a click on a free tile, pushed to SDL as the mouse's events after the pointer rests
//            on the tile: from the press to the first drawn frame after it, which shows the
//            selection (median of the selections and deselections, <= 35 ms); then a click on
//            its partner: to the first frame of the pair's removal, and the removal flight's
//            frames per second until the board is at rest again (>= 60)
//   rest     frames drawn while nothing moves (none)
//   start    the game's level start on the 144-tile level again, once the loop has ended: the
//            old level released, the new one dealt and built, the HUD and the signals set up
//            (median of 5, <= 15 ms)
// GAMEFRAME_GAPS=1 prints the gaps between the frames of the deal-in and of the removal flight,
// in milliseconds, and when the deal-in's first two frames and the flight came (the steady
// clock's seconds, which perf's CLOCK_MONOTONIC timestamps match).
// The player has seen the level's tutorial: its strip holds the level's time while it shows,
// which would stop the tiles in mid-flight.
// Arguments go to the game's command line (-THREADS "RENDER UPDATE INPUT" runs the loops on
// workers). Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS=4.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "mahjongg/level/Level.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "mahjongg/tiles/Stein.h"
#include "mahjongg/tiles/SteinFace.h"
#include "platform/gfx/GfxDevice.h"
#include "misc/Category.h"
#include "platform/kernel/Clock.h"
#include "support/LevelContent.h"
#include "support/Measure.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kLoopPeriod = 1.0 / 120.0;
constexpr double kMaxDealGapMs = 50.0;
constexpr double kMaxClickMs = 35.0;
constexpr double kMinFlightFramesPerSecond = 60.0;
// The board is at rest once no frame came for this long.
constexpr auto kRest = 1200ms;
// Frames that show the deal-in has begun.
constexpr std::size_t kDealFramesSeen = 10;
constexpr auto kLongestWait = 30s;
constexpr int kSelections = 6;
constexpr double kMaxStartMs = 15.0;
constexpr int kStarts = 5;

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The times of the frames the device drew, polled from its counters.
class FrameWatch {
public:
    explicit FrameWatch(Platform::GfxDevice& device)
        : m_device(device)
        , m_thread([this] { Run(); })
    {
    }
    ~FrameWatch()
    {
        m_done = true;
        m_thread.join();
    }
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Frames drawn from `start` on, each with the time it became due: the frame before it, or a
    // later step that found nothing new to show (the device kept the last frame then), as when
    // the tiles wait before they fly. A frame's time from there is what drawing it took.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> DueSince(Clock::time_point start) const
    {
        const std::lock_guard lock(m_lock);
        std::vector<std::pair<Clock::time_point, Clock::time_point>> frames;
        std::size_t still = 0;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (m_frames[i] < start)
                continue;
            Clock::time_point due = frames.empty() ? start : frames.back().first;
            while (still < m_still.size() && m_still[still] <= m_frames[i]) {
                due = std::max(due, m_still[still]);
                ++still;
            }
            frames.emplace_back(m_frames[i], due);
        }
        return frames;
    }
    std::vector<Clock::time_point> Since(Clock::time_point start) const
    {
        const std::lock_guard lock(m_lock);
        std::vector<Clock::time_point> frames;
        for (const Clock::time_point frame : m_frames) {
            if (frame >= start)
                frames.push_back(frame);
        }
        return frames;
    }
    // Waits until no frame came for kRest; the time of the last frame (or of the start).
    Clock::time_point WaitForRest(Clock::time_point start) const
    {
        const Clock::time_point giveUp = Clock::now() + kLongestWait;
        while (Clock::now() < giveUp) {
            Clock::time_point last = start;
            {
                const std::lock_guard lock(m_lock);
                if (!m_frames.empty())
                    last = std::max(last, m_frames.back());
            }
            if (Clock::now() - last >= kRest)
                return last;
            std::this_thread::sleep_for(20ms);
        }
        return Clock::now();
    }
    std::optional<Clock::time_point> FirstAfter(Clock::time_point start, Clock::duration wait) const
    {
        const Clock::time_point giveUp = start + wait;
        while (Clock::now() < giveUp) {
            for (const Clock::time_point frame : Since(start))
                return frame;
            std::this_thread::sleep_for(200us);
        }
        return std::nullopt;
    }

private:
    void Run()
    {
        Platform::GfxFrameCounters seen = m_device.GetFrameCounters();
        while (!m_done) {
            const Platform::GfxFrameCounters now = m_device.GetFrameCounters();
            if (now.reusedFrames != seen.reusedFrames) {
                const std::lock_guard lock(m_lock);
                m_still.push_back(Clock::now());
            }
            if (now.drawnFrames != seen.drawnFrames) {
                const std::lock_guard lock(m_lock);
                m_frames.push_back(Clock::now());
            }
            seen = now;
            std::this_thread::sleep_for(200us);
        }
    }

    Platform::GfxDevice& m_device;
    mutable std::mutex m_lock;
    std::vector<Clock::time_point> m_frames;
    // When a step ended with the last frame kept (nothing new to show).
    std::vector<Clock::time_point> m_still;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

void PushMouse(std::uint32_t windowId, std::uint32_t type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = windowId;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = windowId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

// The middle of the tile's face on the screen, where a click picks it.
std::optional<cml::vector2f> Middle(const Mahjongg::Level& level, const Mahjongg::Stein& tile)
{
    for (const Mahjongg::SteinFace& face : level.GetDrawer()->GetRecords()) {
        if (face.tile == &tile && face.kind == Mahjongg::SteinFace::PLAIN)
            return face.placement.position + face.placement.size * 0.5f;
    }
    return std::nullopt;
}

// Two free tiles of one kind.
std::optional<std::pair<Mahjongg::Stein*, Mahjongg::Stein*>> FreePair(const Mahjongg::Level& level)
{
    std::vector<Mahjongg::Stein*> free;
    for (const auto& tile : level.GetTiles()) {
        if (!tile->IsRemoved() && tile->IsFree(true))
            free.push_back(tile.get());
    }
    for (std::size_t a = 0; a < free.size(); ++a) {
        for (std::size_t b = a + 1; b < free.size(); ++b) {
            if (Mahjongg::Stein::Matches(*free[a], *free[b]))
                return std::make_pair(free[a], free[b]);
        }
    }
    return std::nullopt;
}

struct Figures {
    bool ok = false;
    double dealGapMs = -1.0;
    double dealFramesPerSecond = 0.0;
    // How long the deal-in's frames came for, and how many: a deal-in held early shows here.
    double dealMs = 0.0;
    std::size_t dealFrames = 0;
    // The longest gap's two parts: the switch from the start screen's frame to the level's
    // first, and the longest gap after it, while the level fades in and the tiles fly.
    double switchMs = -1.0;
    double inLevelGapMs = -1.0;
    std::vector<double> clickMs;
    double removalMs = -1.0;
    double flightFramesPerSecond = 0.0;
    std::size_t flightFrames = 0;
    std::size_t restFrames = 0;
    std::vector<double> startMs;
    std::string problem;
};

// The longest gap between a frame's due time and the frame, and the frames per second over those
// gaps (from the second frame on): a wait in which the game had nothing new to show is no gap.
std::pair<double, double> Pace(const std::vector<std::pair<Clock::time_point, Clock::time_point>>& frames)
{
    double gap = 0.0;
    double busy = 0.0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const double ms = Ms(frames[i].first - frames[i].second);
        gap = std::max(gap, ms);
        busy += ms;
    }
    return {gap, busy > 0.0 ? (static_cast<double>(frames.size()) - 1.0) * 1000.0 / busy : 0.0};
}

void PrintGap(const std::pair<Clock::time_point, Clock::time_point>& frame, Clock::time_point previous)
{
    if (frame.second > previous)
        std::printf(" %.0f(%.0f)", Ms(frame.first - previous), Ms(frame.first - frame.second));
    else
        std::printf(" %.0f", Ms(frame.first - previous));
}

// On the watcher's side while the engine's loop runs on the main thread.
void Play(Engine::MyEngine& engine, const Mahjongg::MahjonggGame& game, Platform::GfxDevice& device,
          std::uint32_t windowId, Clock::time_point started, Figures& figures)
{
    FrameWatch watch(device);
    const auto fail = [&](const char* problem) {
        figures.problem = problem;
        engine.Stop(0);
    };
    // The deal-in: from the loop's first frame until the board rests. The board waits still
    // before the tiles fly in, and a still board draws no frames: the flight's frames come first.
    const Clock::time_point giveUp = Clock::now() + kLongestWait;
    while (watch.Since(started).size() < kDealFramesSeen && Clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    const Clock::time_point dealt = watch.WaitForRest(started);
    const auto deal = watch.DueSince(started);
    std::tie(figures.dealGapMs, figures.dealFramesPerSecond) = Pace(deal);
    figures.dealFrames = deal.size();
    if (deal.size() > 1) {
        figures.switchMs = Ms(deal[1].first - deal[1].second);
        const std::vector inLevel(deal.begin() + 1, deal.end());
        figures.inLevelGapMs = Pace(inLevel).first;
    }
    figures.dealMs = deal.size() > 1 ? Ms(deal.back().first - deal.front().first) : 0.0;
    if (std::getenv("GAMEFRAME_GAPS") != nullptr) {
        // Each frame's gap from the one before; in brackets from its due time where that is later.
        for (std::size_t i = 1; i < deal.size(); ++i)
            PrintGap(deal[i], deal[i - 1].first);
        std::printf("\n");
        if (deal.size() > 1)
            std::printf("deal-in's first frames at %.6f and %.6f s\n",
                        std::chrono::duration<double>(deal[0].first.time_since_epoch()).count(),
                        std::chrono::duration<double>(deal[1].first.time_since_epoch()).count());
    }
    if (deal.size() < 2)
        return fail("no deal-in flight seen");
    (void)dealt;

    const Mahjongg::LevelStarter* starter = game.GetLevelStarter();
    const auto* level = starter != nullptr ? dynamic_cast<const Mahjongg::Level*>(starter->GetLevel().get()) : nullptr;
    if (level == nullptr)
        return fail("no classic level runs");
    const auto pair = FreePair(*level);
    if (!pair)
        return fail("no free pair on the board");
    const auto first = Middle(*level, *pair->first);
    const auto second = Middle(*level, *pair->second);
    if (!first || !second)
        return fail("a tile of the pair has no face on the screen");
    std::printf("clicks on the pair at (%.0f, %.0f) and (%.0f, %.0f)\n", (*first)[0], (*first)[1], (*second)[0],
                (*second)[1]);

    // The pointer comes to rest on the tile first: its hover mark is drawn before the press.
    const auto pointAt = [&](const cml::vector2f& at) {
        const Clock::time_point moved = Clock::now();
        PushMouse(windowId, SDL_MOUSEMOTION, static_cast<int>(at[0]), static_cast<int>(at[1]));
        watch.WaitForRest(moved);
    };
    // A press and its release; the press's time to the first frame drawn after it.
    const auto click = [&](const cml::vector2f& at) -> std::optional<double> {
        const Clock::time_point pressed = Clock::now();
        PushMouse(windowId, SDL_MOUSEBUTTONDOWN, static_cast<int>(at[0]), static_cast<int>(at[1]));
        const std::optional<Clock::time_point> shown = watch.FirstAfter(pressed, 2s);
        std::this_thread::sleep_for(60ms);
        PushMouse(windowId, SDL_MOUSEBUTTONUP, static_cast<int>(at[0]), static_cast<int>(at[1]));
        if (!shown)
            return std::nullopt;
        return Ms(*shown - pressed);
    };

    pointAt(*first);
    for (int i = 0; i < kSelections; ++i) {
        const std::optional<double> ms = click(*first);
        watch.WaitForRest(Clock::now());
        const bool selected = level->GetSelected() == pair->first;
        if (!ms || selected != (i % 2 == 0))
            return fail("a click on a free tile did not change its selection");
        figures.clickMs.push_back(*ms);
    }
    // Selected once more, then the partner: the pair's removal.
    click(*first);
    pointAt(*second);
    const Clock::time_point beforeRemoval = Clock::now();
    const std::optional<double> removal = click(*second);
    const Clock::time_point rested = watch.WaitForRest(beforeRemoval);
    if (!removal || !pair->first->IsRemoved())
        return fail("the pair was not removed");
    figures.removalMs = *removal;
    auto flight = watch.DueSince(beforeRemoval);
    flight.erase(std::remove_if(flight.begin(), flight.end(), [&](const auto& frame) { return frame.first > rested; }),
                 flight.end());
    figures.flightFramesPerSecond = Pace(flight).second;
    figures.flightFrames = flight.size();
    if (std::getenv("GAMEFRAME_GAPS") != nullptr) {
        // On the monotonic clock, as `perf record -k CLOCK_MONOTONIC` stamps its samples.
        std::printf("flight from %.6f to %.6f s\n", std::chrono::duration<double>(beforeRemoval.time_since_epoch()).count(),
                    std::chrono::duration<double>(rested.time_since_epoch()).count());
        std::printf("flight from the press:");
        for (std::size_t i = 0; i < flight.size(); ++i)
            PrintGap(flight[i], i == 0 ? beforeRemoval : flight[i - 1].first);
        std::printf("\n");
    }

    // At rest: nothing more is drawn.
    const Clock::time_point still = Clock::now();
    std::this_thread::sleep_for(2s);
    figures.restFrames = watch.Since(still).size();
    figures.ok = true;
    engine.Stop(0);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    char folder[] = "/tmp/verdalune-gameframe-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    setenv("XDG_DATA_HOME", folder, 1);
    const std::filesystem::path content = std::filesystem::path(folder) / "content";
    // The game opens on the 144-tile level.
    BenchSupport::MirrorLevelContent(content, VERDALUNE_CONTENT_DIR, VERDALUNE_TEST_MENUS_DIR);
    // A player who has seen the tutorials: a strip explaining the board holds the level's time,
    // and the tiles of a removed pair would stand still where they were.
    const std::filesystem::path saves = std::filesystem::path(folder) / "Verdalune Mahjong";
    std::filesystem::create_directories(saves);
    std::ofstream(saves / "profile.prf", std::ios::binary)
        << R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="SHOW_TUTORIALS" VALUE="0"/>)"
           R"(<VARIABLES><SHOWN_TUTORIALSTRIPS>"|TUT_NORMAL_GOALS|" "|TUT_NORMAL_NO_GOALS|"</SHOWN_TUTORIALSTRIPS></VARIABLES></PROFIL>)"
           R"(<ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL></PROFILMANAGER>)";
    if (chdir(content.c_str()) != 0)
        return 2;
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += std::string(i > 1 ? " " : "") + argv[i];

    Engine::TextureManager::SuspendOnTexLoad = true;
    Engine::TextureManager::DefaultAutoSuspend = true;
    Engine::TextureManager::SharedTickCount() = Platform::GetTickCount();
    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    engine.SetRenderPeriod(kLoopPeriod);
    engine.SetUpdatePeriod(kLoopPeriod);
    engine.SetInputPeriod(kLoopPeriod);
    Engine::MyEngineInitParams params;
    params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
    params.commandLine = Engine::ToWideString(commandLine, 0);
    params.fileSystems.push_back({Engine::FileSystemType::GOB, 0, L"mahjong*.gob", false});
    if (!engine.Init(params))
        return 2;
    Figures figures;
    {
        Mahjongg::MahjonggGame game(false);
        auto* renderer = dynamic_cast<D3D9::D3D9Renderer*>(engine.GetRenderer());
        Platform::GfxDevice* device = renderer != nullptr ? renderer->GetDevice() : nullptr;
        std::uint32_t windowId = 0;
        for (std::uint32_t id = 1; id < 64 && windowId == 0; ++id)
            windowId = SDL_GetWindowFromID(id) != nullptr ? id : 0;
        if (device == nullptr || windowId == 0)
            return 3;
        const Clock::time_point started = Clock::now();
        std::thread player(Play, std::ref(engine), std::cref(game), std::ref(*device), windowId, started,
                           std::ref(figures));
        engine.Start();
        player.join();
        // The loop has ended: the starts run on this thread alone.
        const std::shared_ptr<Misc::Category>& tree = game.GetLevelCategories(Mahjongg::LevelType::NORMAL);
        const std::shared_ptr<Misc::Category> category = tree ? tree->FindByName(L"TERRACES", true) : nullptr;
        const auto item =
            category ? std::dynamic_pointer_cast<Mahjongg::MahjonggLevelCategories>(category->GetItem()) : nullptr;
        for (int i = 0; i < kStarts && item; ++i) {
            bool started = false;
            figures.startMs.push_back(BenchSupport::TimeUs([&] { started = game.StartLevel(item); }) / 1000.0);
            if (!started)
                figures.startMs.clear();
        }
    }
    engine.Release();
    std::filesystem::remove_all(folder);

    if (!figures.ok) {
        std::printf("FAILED: %s\n", figures.problem.c_str());
        return 1;
    }
    const double clickMs = Median(figures.clickMs);
    const bool dealOk = figures.dealGapMs <= kMaxDealGapMs;
    const bool clickOk = clickMs <= kMaxClickMs && figures.removalMs <= kMaxClickMs;
    const bool flightOk = figures.flightFramesPerSecond >= kMinFlightFramesPerSecond;
    const bool restOk = figures.restFrames == 0;
    std::printf("deal-in: longest gap      %7.1f ms  (%.1f frames/s, %zu frames over %.2f s)  budget %.0f ms  %s\n",
                figures.dealGapMs, figures.dealFramesPerSecond, figures.dealFrames, figures.dealMs / 1000.0,
                kMaxDealGapMs, dealOk ? "ok" : "MISSED");
    std::printf("  of which: into the level %.1f ms, longest gap after %.1f ms\n", figures.switchMs,
                figures.inLevelGapMs);
    std::printf("click -> selection shown  %7.1f ms  median of", clickMs);
    for (const double ms : figures.clickMs)
        std::printf(" %.1f", ms);
    std::printf("  budget %.0f ms  %s\n", kMaxClickMs, clickMs <= kMaxClickMs ? "ok" : "MISSED");
    std::printf("click -> pair's removal   %7.1f ms  budget %.0f ms  %s\n", figures.removalMs, kMaxClickMs,
                figures.removalMs <= kMaxClickMs ? "ok" : "MISSED");
    std::printf("removal flight            %7.1f frames/s  (%zu frames)  budget %.0f  %s\n",
                figures.flightFramesPerSecond, figures.flightFrames, kMinFlightFramesPerSecond,
                flightOk ? "ok" : "MISSED");
    std::printf("frames at rest over 2 s   %7zu  %s\n", figures.restFrames, restOk ? "ok" : "MISSED");
    const double startMs = figures.startMs.empty() ? -1.0 : Median(figures.startMs);
    const bool startOk = startMs >= 0.0 && startMs <= kMaxStartMs;
    std::printf("level start (144 tiles)   %7.1f ms  median of", startMs);
    for (const double ms : figures.startMs)
        std::printf(" %.1f", ms);
    std::printf("  budget %.0f ms  %s\n", kMaxStartMs, startOk ? "ok" : "MISSED");
    return dealOk && clickOk && flightOk && restOk && startOk ? 0 : 1;
}
