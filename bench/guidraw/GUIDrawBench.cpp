// The game on the bundled content with its GUI test screen and 200 more windows (50 of them
// with a text, the rest with a picture), none of them changing. Budgets:
//   GUISystem::Draw of every window from its unchanged caches, CPU time of the drawing thread
//   (the driver's rasteriser threads not counted)                              <= 0.5 ms
// and, for the record, the same Draw into a batcher that takes the pieces and draws nothing:
// the windows' own share of the first figure.
//   the game's frame at 1024 x 768 drawn back to back, each drawn in full      >= 200 frames/s
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "platform/gfx/GfxDevice.h"
#include "support/CountingSprite.h"
#include "support/Measure.h"

namespace {

constexpr int kWindows = 200;
constexpr int kTexts = 50;
constexpr int kFrames = 400;
constexpr double kDrawBudgetMs = 0.5;
constexpr double kMinFramesPerSecond = 200.0;

bool Report(const char* what, double value, const char* unit, double budget, bool atMost)
{
    const bool ok = atMost ? value <= budget : value >= budget;
    std::printf("%-74s %9.3f %s (budget %s %.4g)%s\n", what, value, unit, atMost ? "<=" : ">=", budget,
                ok ? "" : "  OVER");
    return ok;
}

// A grid of 20 x 10 small windows over the screen: 150 show one picture of the test screen, the
// last 50 a text in the game's default font. (The batcher draws a run of pieces with one texture
// in one call, so pictures and texts taking turns would cost a call per window.)
std::wstring MoreWindows()
{
    // The test screen caches a still GUI; drawing is what this measures.
    std::wstring text = L"<GUI><GUISYSTEMPROPERTY CACHING_MODE=\"OFF\"/>";
    for (int i = 0; i < kWindows; ++i) {
        const float left = static_cast<float>(i % 20) * 0.05f;
        const float top = static_cast<float>(i / 20) * 0.1f;
        const bool withText = i >= kWindows - kTexts;
        text += L"<WINDOW NAME=\"BENCH_" + std::to_wstring(i) + L"\"><WINDOW_PARAMS>";
        text += L"<SHAPE_GOALS><SHAPE_GOAL NAME=\"CELL\"><RELATIV L=\"" + std::to_wstring(left) + L"\" T=\"" +
                std::to_wstring(top) + L"\" R=\"" + std::to_wstring(left + 0.045f) + L"\" B=\"" +
                std::to_wstring(top + 0.09f) + L"\"/></SHAPE_GOAL></SHAPE_GOALS>";
        if (withText) {
            text += L"<TEXT_PARAM TEXT=\"Window " + std::to_wstring(i) +
                    L"\" FONT=\"DEFAULT\" FONTSTYLE=\"SHADOW\" FLAGS=\"CENTER\"/>"
                    L"<OPTION_GOALS><OPTION_GOAL NAME=\"TEXT\" DRAW_TEXT=\"1\"/></OPTION_GOALS>"
                    L"<ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"CELL\" OPTIONS=\"TEXT\"/></ANIM_GOALS>";
        } else {
            text += L"<TEXTURE_GOALS><TEXTURE_GOAL NAME=\"PICTURE\" ANIMATION=\"" +
                    std::wstring(L"GUI_BUTTON") +
                    L"\"/></TEXTURE_GOALS>"
                    L"<ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"CELL\" ANI_NORMAL=\"PICTURE\"/></ANIM_GOALS>";
        }
        text += L"</WINDOW_PARAMS></WINDOW>";
    }
    return text + L"</GUI>";
}

int Run()
{
    Engine::DisableSpriteModes();
    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::MyEngineInitParams params;
    params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
    params.fileSystems.push_back({Engine::FileSystemType::GOB, 0, L"mahjong*.gob", false});
    if (!engine.Init(params))
        return 2;
    bool ok = true;
    {
        Mahjongg::MahjonggGame game(false);
        Engine::GUISystem& gui = *engine.GetGUISystem();
        const std::size_t testScreen = gui.GetWindows().size();
        auto* renderer = dynamic_cast<D3D9::D3D9Renderer*>(engine.GetRenderer());
        Platform::GfxDevice* device = renderer != nullptr ? renderer->GetDevice() : nullptr;
        if (device == nullptr)
            return 4;
        const auto frameRate = [&] {
            const auto start = std::chrono::steady_clock::now();
            for (int frame = 0; frame < kFrames; ++frame) {
                device->RequestRedraw();
                engine.RequestFrame();
                game.onRender(engine.GetRenderTimer());
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            return kFrames / took.count();
        };
        // The game draws a frame only when something changed: each of these is asked for.
        for (int frame = 0; frame < 10; ++frame) {
            engine.RequestFrame();
            game.onRender(engine.GetRenderTimer());
        }
        std::printf("%-74s %9.3f frames/s\n", "for comparison, the game's frame with the test screen alone", frameRate());
        Engine::XML::Node node;
        if (!Engine::XML::NodeFile::Deserialize(node, MoreWindows()))
            return 3;
        gui.Load(node);
        std::printf("%zu top-level windows (%zu of the test screen)\n", gui.GetWindows().size(), testScreen);

        // Warm up: caches built, glyph pages filled, the effect programs linked.
        for (int frame = 0; frame < 10; ++frame) {
            gui.Update(engine.GetUpdateTimer());
            engine.RequestFrame();
            game.onRender(engine.GetRenderTimer());
        }
        double drawMs = 0.0;
        for (int frame = 0; frame < kFrames; ++frame) {
            renderer->BeginScene();
            Engine::GUIWindowCounters::ResetDrawn();
            Engine::RenderCounters::Reset();
            const double before = BenchSupport::ThreadCpuMs();
            gui.Draw();
            drawMs += BenchSupport::ThreadCpuMs() - before;
            renderer->EndScene();
            // Ends the frame as the game does: without it every frame's commands pile up in one.
            renderer->Present();
        }
        std::printf("windows drawn per frame: %d, draw calls %d, sprites %d, quads %d\n",
                    Engine::GUIWindowCounters::drawnWindows.load(), Engine::RenderCounters::drawCalls.load(),
                    Engine::RenderCounters::sprites.load(), Engine::RenderCounters::quads.load());
        ok &= Report("GUISystem::Draw from unchanged caches, CPU per frame", drawMs / kFrames, "ms", kDrawBudgetMs,
                     true);
        if (const auto* sprite = dynamic_cast<const D3D9::D3DSprite*>(gui.GetSprite()))
            std::printf("vertices drawn from buffers of their own: %zu\n", sprite->GetKeptVertices());

        Engine::ISprite* batcher = gui.GetSprite();
        TestSupport::CountingSprite discarding(L"DISCARDING");
        gui.SetSprite(&discarding);
        double ownMs = 0.0;
        for (int frame = 0; frame < kFrames; ++frame) {
            const double before = BenchSupport::ThreadCpuMs();
            gui.Draw();
            ownMs += BenchSupport::ThreadCpuMs() - before;
        }
        gui.SetSprite(batcher);
        std::printf("%-74s %9.3f ms (%zu triangles a frame)\n", "GUISystem::Draw into a batcher that draws nothing",
                    ownMs / kFrames, discarding.triangles / kFrames);

        ok &= Report("the game's frame at 1024 x 768 with the GUI, drawn in full", frameRate(), "frames/s",
                     kMinFramesPerSecond, false);
    }
    engine.Release();
    return ok ? 0 : 1;
}

} // namespace

int main()
{
    char folder[] = "/tmp/verdalune-guidraw-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    setenv("XDG_DATA_HOME", folder, 1);
    // The game runs in a mirror of the content folder without the intro clip, on the tests' menu
    // file that shows the test screens in place of the game's menus: a level's board is not the
    // GUI's to draw.
    const std::filesystem::path content = std::filesystem::path(folder) / "content";
    std::filesystem::create_directories(content);
    for (const auto& entry : std::filesystem::directory_iterator(VERDALUNE_CONTENT_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name != "intro.wmv" && name != "Logs" && name != "menu.mnu")
            std::filesystem::create_symlink(entry.path(), content / name);
    }
    std::filesystem::create_symlink(std::filesystem::path(VERDALUNE_TEST_MENUS_DIR) / "menu_testscreen.mnu",
                                    content / "menu_testscreen.mnu");
    if (chdir(content.c_str()) != 0)
        return 2;
    const int result = Run();
    std::filesystem::remove_all(folder);
    return result;
}
