#include "mahjongg/shell/WinMain.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "ProgramRun.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/TempFolder.h"

namespace {

// Reads the drawn frame back after the game's render step and sorts the overlay's cyan text
// pixels (over the grey background) into the top rows' left and right halves and the bottom
// half.
class OverlayWatch : public SigSlot::has_slots {
public:
    int onRender(Engine::Timer&)
    {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        // Every screenshot frame, every other frame else.
        if (++m_frames % 2 != 0 && !engine.IsScreenshotPending())
            return 0;
        const auto target = engine.GetRenderer()->GetWindowRenderTarget().lock();
        const auto texture = target ? target->GetTexture().lock() : nullptr;
        if (!texture)
            return 0;
        const std::int32_t width = texture->GetUsedSize()[0];
        const std::int32_t height = texture->GetUsedSize()[1];
        std::shared_ptr<Engine::FileBuffer> pixels;
        if (width <= 0 || height <= 0 || !texture->GetPixelData(pixels, Engine::Texture2D::Rect(0, 0, width, height)))
            return 0;
        int topLeft = 0;
        int topRight = 0;
        int bottom = 0;
        const std::uint8_t* bytes = pixels->GetData();
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = bytes + (static_cast<std::size_t>(y) * width + x) * 4;
                const bool cyan = p[1] > p[0] + 60 && p[2] > p[0] + 60;
                if (!cyan)
                    continue;
                if (y >= height / 2)
                    ++bottom;
                else if (y < 120)
                    ++(x < width / 2 ? topLeft : topRight);
            }
        }
        bottomPixels += bottom;
        if (engine.IsScreenshotPending()) {
            ++screenshotFrames;
            screenshotPixels += topLeft + topRight;
        } else if (engine.GetCursorPosition()[0] >= static_cast<float>(width) / 2.0f) {
            goodCursorRight += topLeft > 50 && topRight == 0;
        } else {
            goodCursorLeft += topRight > 50 && topLeft == 0;
        }
        return 0;
    }

    int goodCursorRight = 0;
    int goodCursorLeft = 0;
    int screenshotFrames = 0;
    int screenshotPixels = 0;
    int bottomPixels = 0;

private:
    int m_frames = 0;
};

} // namespace

// With -DEBUG the overlay writes its lines in the default font, cyan, on the side away from the
// cursor, and never into a screenshot.
TEST(Program, TheStatisticsOverlayDrawsItsTextAwayFromTheCursor)
{
    TestSupport::TempFolder folder;
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    for (const char* name : {"Init.ini", "font.fnt", "input.put", "cursor.cur", "Fonts", "Effects"})
        std::filesystem::copy(content / name, folder.Path() / name, std::filesystem::copy_options::recursive);
    // A screen without windows: the overlay alone on the grey.
    std::filesystem::copy_file(std::filesystem::path(VERDALUNE_TEST_MENUS_DIR) / ProgramRun::kBlankMenu,
                               folder.Path() / ProgramRun::kBlankMenu);
    // Each phase lasts frames enough for the watch to see a few with the pointer where the phase
    // put it; the screenshot frame comes last.
    const std::string script = "WAIT MAINLOOP\n0 MOUSEMOVE 900 300\nWAIT FRAMES 20\n0 MOUSEMOVE 40 300\n"
                               "WAIT FRAMES 20\n0 KEYDOWN 0x11\n20 KEYDOWN 0x76\n40 KEYUP 0x76\n60 KEYUP 0x11\n"
                               "WAIT SCREENSHOTS 1\n0 CLOSE\n";
    folder.Write("input.txt", script);
    EngineProcess::InInstallFolder(folder, [&folder] {
        setenv("VERDALUNE_INPUT_SCRIPT", (folder.Path() / "input.txt").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        OverlayWatch watch;
        // After the game's own render slot.
        Engine::MyEngine::Instance().SignalRender.connect(&watch, &OverlayWatch::onRender, 0xFFFFFFFFu);
        WinMain(nullptr, nullptr, "-DEBUG", 1);
        if (watch.goodCursorRight == 0)
            std::_Exit(10);
        if (watch.goodCursorLeft == 0)
            std::_Exit(11);
        if (watch.bottomPixels != 0)
            std::_Exit(12);
        if (watch.screenshotFrames == 0)
            std::_Exit(13);
        std::_Exit(watch.screenshotPixels == 0 ? 0 : 14);
    });
}
