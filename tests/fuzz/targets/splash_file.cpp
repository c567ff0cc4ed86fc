// Splash files as the game loads them: the splash built from the node on a renderer without a
// device (CPU textures) and a window that only pumps, its GUI files read from memory; the bars
// set through the loading's fractions and odd ones, each with a frame; the images of the folder
// "\branding" shown for a moment each under a fake clock; then the splash gone, taking what it
// put into the engine and the renderer with it. The input is cut at each "\n==>\n" into the
// splash file and files "1.xml", "2.xml", ..., each also served as "1.png", ... and as
// "\branding\1.png", ...
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/StateRenderer.h"
#include "misc/SplashScreen.h"
#include "platform/kernel/Clock.h"
#include "support/RecordingSprite.h"
#include "support/InertWindow.h"

namespace {

constexpr std::size_t kMaxFiles = 8;
constexpr double kImageSeconds = 0.05;

class FuzzRenderer final : public Fuzz::StateRenderer {
public:
    FuzzRenderer() { m_sprite = std::make_shared<TestSupport::RecordingSprite>(this); }
    // The sprite before the texture manager it was made with.
    ~FuzzRenderer() override { m_sprite.reset(); }
    // The recording would grow with every frame.
    bool Present() override
    {
        auto& sprite = static_cast<TestSupport::RecordingSprite&>(*m_sprite);
        sprite.sprites.clear();
        sprite.triangles.clear();
        return true;
    }
};

class PumpWindow final : public TestSupport::InertWindow {
public:
    PumpWindow()
        : InertWindow(L"FuzzWindow")
    {
    }
};

void Run(Fuzz::Bytes input)
{
    Engine::GUIWindowBuild::g_maxCost.store(1u << 11, std::memory_order_relaxed);
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, pieces.front()))
        return;
    const auto files = CoreTest::MemoryFileSystem::Make(-1000);
    for (std::size_t i = 1; i < pieces.size() && i < kMaxFiles; ++i) {
        const CoreTest::Bytes bytes(pieces[i].begin(), pieces[i].end());
        const std::wstring number = std::to_wstring(i);
        files->files[number + L".xml"] = bytes;
        files->files[number + L".png"] = bytes;
        files->files[L"\\branding\\" + number + L".png"] = bytes;
    }

    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::Display& display = *engine.GetDisplay();
    const auto renderer = std::make_shared<FuzzRenderer>();
    const auto window = std::make_shared<PumpWindow>();
    // The display is shared with the other targets of a replay run in one process; while one
    // of them keeps its own there, the input is skipped.
    if (!display.InstallRenderer(renderer))
        return;
    if (!display.InstallWindow(window)) {
        display.UninstallRenderer(renderer);
        return;
    }
    Engine::FileSystems::Instance().Add(files);
    const std::size_t systemsBefore = engine.GetGUISystems().size();
    {
        Platform::FakeClock clock;
        try {
            Misc::SplashScreen splash(root, true);
            Fuzz::Check(splash.GetProgressBars().size() <= Misc::SplashScreen::kMaxProgressBars,
                        "the progress bars are bounded");
            for (const float fraction :
                 {0.0f, 0.1f, 0.3f, 0.5f, 0.8f, 1.0f, -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()})
                splash.SetProgress(fraction, true);
            const double before = static_cast<double>(Platform::QueryPerformanceCounter());
            splash.ShowImages(L"\\branding", kImageSeconds);
            const double took = (static_cast<double>(Platform::QueryPerformanceCounter()) - before) /
                                Platform::FakeClock::kCounterFrequency;
            Fuzz::Check(took <= kMaxFiles * (kImageSeconds + 0.1), "each image is shown for its time only");
            Fuzz::Check(!splash.IsRunning(), "the image loop ends");
        } catch (const Engine::error&) {
            // A GUI file's reader refused the input; the splash took back what it made.
        }
    }
    Fuzz::Check(engine.GetGUISystems().size() == systemsBefore, "the splash's GUI system leaves the engine");
    Fuzz::Check(renderer->TextureManagerCount() == 0, "the splash's texture manager goes back to the renderer");
    Engine::FileSystems::Instance().Remove(files);
    display.UninstallWindow(window);
    display.UninstallRenderer(renderer);
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"splash_file", Run};

} // namespace
