// The boards the game draws off screen, in this process on the bundled content (the game opens on
// the 144-tile classic level, without the intro and the branding), wall time with the draw made
// to happen (a pixel read back):
//   level preview   the 144-tile board at 320 x 240, drawn (median, <= 40 ms) and from the
//                   cache (median, <= 0.1 ms)
//   tile-set        the tile-set preview on "StonePreview.cfg" (median, <= 30 ms)
//   screenshot      the running board's window of 1024 x 768 drawn, read and written as PNG
//                   (median, <= 150 ms)
// Run with SDL_VIDEODRIVER=offscreen; LP_NUM_THREADS sets llvmpipe's threads.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/MyEngineInitParams.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "support/LevelContent.h"
#include "support/Measure.h"

namespace {

constexpr int kRounds = 9;
constexpr int kCacheRounds = 200;
constexpr double kLevelPreviewBudgetUs = 40000.0;
constexpr double kCachedPreviewBudgetUs = 100.0;
constexpr double kTileSetPreviewBudgetUs = 30000.0;
constexpr double kScreenshotBudgetUs = 150000.0;

// The first pixel read back: the recorded drawing runs before it.
bool Finish(const std::shared_ptr<Engine::Animation2D>& animation)
{
    if (!animation || animation->GetFrames().empty() || animation->GetFrames().front().parts.empty())
        return false;
    const std::shared_ptr<Engine::Texture2D> texture = animation->GetFrames().front().parts.front().texture.lock();
    std::shared_ptr<Engine::FileBuffer> pixel;
    return texture && texture->GetPixelData(pixel, Engine::Texture2D::Rect(0, 0, 1, 1));
}

int Run(Engine::MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    // The board screen's first entry starts the level at the next update.
    game.onUpdate(engine.GetUpdateTimer());
    const Mahjongg::LevelStarter* starter = game.GetLevelStarter();
    if (starter == nullptr || !starter->GetLevel()) {
        std::printf("previews: FAILED: no level\n");
        return 1;
    }
    bool settle = true;
    starter->GetLevel()->SkipAnimations(settle);

    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, L"<LEVEL NAME=\"TERRACES\" LEVEL_FILE=\"Boards\\terraces.brd\"/>");
    const auto item = std::make_shared<Mahjongg::MahjonggLevelCategories>(node, nullptr, L"");
    // Warm: the tile textures and the effects are made on first use.
    if (!Finish(game.GetLevelPreview(item, L"CLASSIC")) || !Finish(game.GetTileSetPreview(L"CLASSIC"))) {
        std::printf("previews: FAILED: no preview\n");
        return 1;
    }
    bool ok = true;
    bool drawn = true;
    const double levelUs = BenchSupport::MedianUs(kRounds, [&] {
        game.onDisplayModeChanged(Engine::DisplayModeFullscreen());
        drawn = Finish(game.GetLevelPreview(item, L"CLASSIC")) && drawn;
    });
    const double cachedUs =
        BenchSupport::MedianUs(kCacheRounds, [&] { drawn = game.GetLevelPreview(item, L"CLASSIC") != nullptr && drawn; });
    const double tileSetUs = BenchSupport::MedianUs(kRounds, [&] {
        game.onDisplayModeChanged(Engine::DisplayModeFullscreen());
        drawn = Finish(game.GetTileSetPreview(L"CLASSIC")) && drawn;
    });
    const double screenshotUs = BenchSupport::MedianUs(kRounds, [&] { drawn = game.TakeIngameScreenshot() && drawn; });
    if (!drawn) {
        std::printf("previews: FAILED: a picture was not made\n");
        return 1;
    }
    ok = BenchSupport::ReportBudget("previews", "level preview, 144 tiles, 320 x 240, drawn", levelUs / 1000.0,
                                    kLevelPreviewBudgetUs / 1000.0, "ms") && ok;
    ok = BenchSupport::ReportBudget("previews", "level preview from the cache", cachedUs / 1000.0,
                                    kCachedPreviewBudgetUs / 1000.0, "ms") && ok;
    ok = BenchSupport::ReportBudget("previews", "tile-set preview", tileSetUs / 1000.0, kTileSetPreviewBudgetUs / 1000.0,
                                    "ms") && ok;
    ok = BenchSupport::ReportBudget("previews", "in-game screenshot 1024 x 768 with PNG", screenshotUs / 1000.0,
                                    kScreenshotBudgetUs / 1000.0, "ms") && ok;
    return ok ? 0 : 1;
}

} // namespace

int main()
{
    char folder[] = "/tmp/verdalune-previews-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    setenv("XDG_DATA_HOME", folder, 1);
    const std::filesystem::path content = std::filesystem::path(folder) / "content";
    BenchSupport::MirrorLevelContent(content, VERDALUNE_CONTENT_DIR, VERDALUNE_TEST_MENUS_DIR);
    if (chdir(content.c_str()) != 0)
        return 2;
    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::MyEngineInitParams params;
    params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
    if (!engine.Init(params))
        return 2;
    const int result = Run(engine);
    engine.Release();
    std::filesystem::remove_all(folder);
    return result;
}
