// The sprite batcher on the machine's GL (llvmpipe when headless), 1280 x 720:
//   frames     clear, 2000 textured alpha-blended 32 x 32 sprites, window-pass copy, present;
//              frames per second (>= 150), every frame drawn (the device would show a frame the
//              same as the last without drawing it; it is told to redraw)
//   batch      adding the 2000 sprites and flushing them, CPU time per frame (<= 1 ms)
//   replay     drawing the same batch as a recorded list, CPU time per frame (<= half the batch's
//              budget, 0.5 ms); its ratio to the measured batch is printed too
// CPU times are the calling thread's until the flush or the list's draw returns: writing and
// recording the vertices and draws. The device runs them at Present, where llvmpipe's vertex
// processing and binning of the 2000 sprite rectangles (two triangles each, binned as one) falls
// into the frames figure.
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine/rendering/CachedSprites.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "platform/gfx/GfxDevice.h"
#include "support/ContentFolder.h"
#include "support/Measure.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kWidth = 1280;
constexpr std::int32_t kHeight = 720;
constexpr int kSprites = 2000;
constexpr int kWarmUp = 20;
constexpr int kFrames = 300;
constexpr double kMinFramesPerSecond = 150.0;
constexpr double kBatchBudgetMs = 1.0;

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    const TestSupport::ContentFolder content(0);
    Engine::EffectManager::SetEffectRootFolder(L"Effects\\");

    Engine::Display display;
    std::shared_ptr<D3D9::D3D9Renderer> renderer;
    if (!D3D9Test::StartWindowed(display, renderer)) {
        std::fprintf(stderr, "d3d9_sprite_bench: no device\n");
        return 1;
    }
    if (!D3D9Test::SetWindowedSize(*renderer, display.GetBaseParams(), kWidth, kHeight)) {
        std::fprintf(stderr, "d3d9_sprite_bench: no %d x %d mode\n", kWidth, kHeight);
        return 1;
    }
    // Drawing goes into the window pass, which Present copies to the back buffer.
    if (renderer->GetWindowRenderTarget().expired()) {
        std::fprintf(stderr, "d3d9_sprite_bench: no window pass\n");
        return 1;
    }
    auto* sprite = dynamic_cast<D3D9::D3DSprite*>(renderer->GetSprite());
    if (sprite == nullptr || !sprite->GetCurrentEffect()) {
        std::fprintf(stderr, "d3d9_sprite_bench: the sprite effects did not load\n");
        return 1;
    }

    // One 32 x 32 texture with soft edges, drawn alpha-blended.
    const std::shared_ptr<Engine::Texture2D> texture = renderer->GetTextureManager()->CreateTexture2D().lock();
    Engine::Texture2DInfo textureInfo;
    textureInfo.width = 32;
    textureInfo.height = 32;
    textureInfo.mipLevels = 1;
    if (!texture || !texture->CreateFromUserEingabe(textureInfo).ok
        || !texture->Lock(Engine::Texture2D::Rect(0, 0, 32, 32), Engine::LockFlags::WRITE, 0)) {
        std::fprintf(stderr, "d3d9_sprite_bench: no texture\n");
        return 1;
    }
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            const float edge = static_cast<float>(std::min({x, y, 31 - x, 31 - y})) / 16.0f;
            texture->SetPixel(Engine::Texture2D::Color(x / 31.0f, y / 31.0f, 0.5f, std::min(edge, 1.0f)), x, y);
        }
    }
    texture->Unlock(0);
    const std::shared_ptr<Engine::BlendState> blend = renderer->CreateBlendState().lock();
    blend->renderTarget[0].blendEnable = true;
    blend->renderTarget[0].srcBlend = Engine::BlendFactor::SRC_ALPHA;
    blend->renderTarget[0].destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
    renderer->SetBlendState(blend);

    std::mt19937 random(20);
    std::uniform_real_distribution<float> across(0.0f, static_cast<float>(kWidth - 32));
    std::uniform_real_distribution<float> down(0.0f, static_cast<float>(kHeight - 32));
    std::vector<Engine::SpriteDesc> sprites;
    sprites.reserve(kSprites);
    for (int k = 0; k < kSprites; ++k) {
        Engine::SpriteDesc piece(texture, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        piece.texRect = Engine::RECTANGLE<float>(0.0f, 0.0f, 32.0f, 32.0f);
        piece.position = cml::vector2f(across(random), down(random));
        sprites.push_back(piece);
    }

    Engine::ClearRequest clear;
    clear.clearColor = true;
    clear.color[2] = 0.25f;
    clear.color[3] = 1.0f;

    std::vector<double> batchWallMs;
    std::vector<double> batchCpuMs;
    std::vector<double> buildCpuMs;
    const auto frame = [&](bool measure, const std::shared_ptr<Engine::CachedSprites>& list, std::vector<double>* replayMs) {
        renderer->BeginScene();
        renderer->Clear(clear);
        const auto start = Clock::now();
        const double cpuStart = BenchSupport::ThreadCpuMs();
        if (list) {
            list->Draw();
        } else {
            for (const Engine::SpriteDesc& piece : sprites)
                sprite->AddSprite(piece);
            if (measure && replayMs == nullptr)
                buildCpuMs.push_back(BenchSupport::ThreadCpuMs() - cpuStart);
            sprite->Flush();
        }
        const double cpu = BenchSupport::ThreadCpuMs() - cpuStart;
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (measure) {
            if (replayMs != nullptr) {
                replayMs->push_back(cpu);
            } else {
                batchWallMs.push_back(wall);
                batchCpuMs.push_back(cpu);
            }
        }
        renderer->EndScene();
        renderer->GetDevice()->RequestRedraw();
        renderer->Present();
    };

    for (int k = 0; k < kWarmUp; ++k)
        frame(false, nullptr, nullptr);
    const auto framesStart = Clock::now();
    for (int k = 0; k < kFrames; ++k)
        frame(true, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - framesStart).count();
    const double framesPerSecond = kFrames / seconds;

    std::shared_ptr<Engine::CachedSprites> list;
    sprite->BeginCaching(list);
    for (const Engine::SpriteDesc& piece : sprites)
        sprite->AddSprite(piece);
    sprite->Flush();
    if (!sprite->EndCaching()) {
        std::fprintf(stderr, "d3d9_sprite_bench: nothing recorded\n");
        return 1;
    }
    std::vector<double> replayMs;
    for (int k = 0; k < kWarmUp; ++k)
        frame(false, list, nullptr);
    const auto replayStart = Clock::now();
    for (int k = 0; k < kFrames; ++k)
        frame(true, list, &replayMs);
    const double replaySeconds = std::chrono::duration<double>(Clock::now() - replayStart).count();

    const double batchCpu = BenchSupport::Median(batchCpuMs);
    const double replayCpu = BenchSupport::Median(replayMs);
    std::printf("d3d9 sprites: %d sprites of 32 x 32 at %d x %d, drawn into the window pass\n", kSprites, kWidth,
                kHeight);
    const bool framesOk = framesPerSecond >= kMinFramesPerSecond;
    const bool batchOk = batchCpu <= kBatchBudgetMs;
    const bool replayOk = replayCpu <= kBatchBudgetMs / 2.0;
    BenchSupport::ReportLimit(52, "frames: clear, draw, window-pass copy, present", framesPerSecond, "fps", ">= 150",
                              framesOk);
    BenchSupport::ReportLimit(52, "batch: add 2000 sprites and flush, CPU", batchCpu, "ms", "<= 1", batchOk);
    std::printf("%-52s %10.3f %-6s\n", "batch: of it adding the sprites, CPU", BenchSupport::Median(buildCpuMs), "ms");
    std::printf("%-52s %10.3f %-6s\n", "batch: the same, wall clock", BenchSupport::Median(batchWallMs), "ms");
    BenchSupport::ReportLimit(52, "replay: the recorded list, CPU", replayCpu, "ms", "<= 0.5", replayOk);
    std::printf("%-52s %10.3f\n", "replay: against the measured batch", replayCpu / batchCpu);
    std::printf("%-52s %10.3f %-6s\n", "frames replaying the list", kFrames / replaySeconds, "fps");

    list.reset();
    return framesOk && batchOk && replayOk ? 0 : 1;
}
