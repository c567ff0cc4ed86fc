// The graphics layer's costs on the machine's GL (llvmpipe when headless):
//   frame      clear + one full-screen copy + present at 1280 x 720, frames per second (>= 400)
//   lock       lock/write/unlock of an A8R8G8B8 texture, 1024 x 1024 (<= 4 ms) and 64 x 64 (<= 0.05 ms)
//   readback   GetRenderTargetData of 1280 x 720 (<= 4 ms)
//   effect     creating an effect from its blob against compiling it, fresh shader cache (<= 1/5)
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/gfx/Direct3D.h"
#include "platform/gfx/GfxBuffer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxTexture.h"
#include "support/Measure.h"
#include "support/SpriteEffectText.h"

namespace {

using namespace Platform;
using Clock = std::chrono::steady_clock;

// The double-based duration keeps fractions of a millisecond, which the 0.05 ms limit of the small
// lock depends on; a whole-number count would cut such a time to 0.
double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A sprite shader of the size the game's are: eight texture slots chosen per vertex.
std::string SpriteEffect()
{
    // The effect text is put together from pieces whose order matters. The last piece uses tinted,
    // which nothing here declares, and its closing brace ends a body opened in a piece before it.
    std::string text = R"(
@param float4 g_ScreenSize
@param int g_DrawColorOnly
@param int g_Alpha
@param int g_UseExtraColor
@param float4 g_ExtraColor
)";
    text += BenchSupport::kSlotsAndVertexStart;
    text += "    color = COLOR0;\n";
    text += BenchSupport::kSlotPick;
    text += R"(    if (g_UseExtraColor != 0)
        tinted.rgb = mix(tinted.rgb, g_ExtraColor.rgb, g_ExtraColor.a);
    if (g_Alpha == 0)
        tinted.a = 1.0;
    result = tinted;
}
)";
    return text;
}

} // namespace

int main()
{
    // A fresh shader cache, so the compile is measured cold as on a first start.
    char cacheDir[] = "/tmp/verdalune-shader-cache-XXXXXX";
    // mkdtemp writes the real name over the X's, so cacheDir is usable both here and in the
    // removal at the end. The variable has to be set before the device is created, because the
    // driver takes it from the environment.
    if (mkdtemp(cacheDir) != nullptr)
        setenv("MESA_SHADER_CACHE_DIR", cacheDir, 1);
    // The last argument 0 keeps a driver the caller has already chosen; offscreen is only the
    // default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    Direct3D* direct3D = Direct3DCreate(D3D_SDK_VERSION);
    if (direct3D == nullptr) {
        std::fprintf(stderr, "gfx_bench: no video\n");
        return 1;
    }
    GfxPresentParameters parameters;
    parameters.BackBufferWidth = 1280;
    parameters.BackBufferHeight = 720;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    GfxDevice* device = nullptr;
    if (Failed(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MULTITHREADED, &parameters, &device))) {
        std::fprintf(stderr, "gfx_bench: no device\n");
        return 1;
    }
    // Each section ands its result into this, so one missed limit does not stop the later sections
    // from being measured and printed.
    bool allOk = true;

    // Frame: the window pass is a render target; present copies it to the back buffer.
    {
        GfxTexture* pass = nullptr;
        device->CreateTexture(1280, 720, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &pass);
        GfxSurface* passSurface = nullptr;
        GfxSurface* back = nullptr;
        pass->GetSurfaceLevel(0, &passSurface);
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        std::vector<std::uint32_t> pixel;
        // The frame number goes into the low bits of the clear colour, so neighbouring frames
        // differ: i = 999 gives 0xFF0003E7. The values used here stay far below the alpha byte.
        const auto frame = [&](int i) {
            device->SetRenderTarget(0, passSurface);
            device->BeginScene();
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | static_cast<std::uint32_t>(i), 1.0f, 0);
            device->EndScene();
            device->StretchRect(passSurface, nullptr, back, nullptr, D3DTEXF_NONE);
            device->SetRenderTarget(0, back);
            device->Present();
        };
        for (int i = 0; i < 20; ++i)
            frame(i);
        // GL queues its work. Fetching one pixel makes the warm-up frames finish before the clock
        // starts, so their cost is not counted.
        device->ReadWindowPixels(GfxRect{0, 0, 1, 1}, pixel);
        constexpr int kFrames = 1000;
        const auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            frame(i);
        // The same fetch before the clock is read again makes the time cover the drawing of the
        // frames and not just the issuing of their commands.
        device->ReadWindowPixels(GfxRect{0, 0, 1, 1}, pixel);
        // Milliseconds become seconds first: 1000 frames in 2000 ms give 1000 / 2.0 = 500 fps.
        // This is the one figure here where more is better, hence the >= in the check.
        const double fps = kFrames / (Milliseconds(Clock::now() - start) / 1000.0);
        const bool ok = fps >= 400;
        allOk = allOk && ok;
        BenchSupport::ReportLimit(44, "frame: clear + copy + present 1280x720", fps, "fps", ">= 400", ok);
        back->Release();
        passSurface->Release();
        pass->Release();
    }

    // Lock, write, unlock of a managed texture.
    for (const auto& sizeAndLimit : {std::pair{1024u, 4.0}, std::pair{64u, 0.05}}) {
        // Plain locals: the lambda below captures the size, and clang 14 cannot capture a
        // structured binding.
        const std::uint32_t size = sizeAndLimit.first;
        const double limit = sizeAndLimit.second;
        GfxTexture* texture = nullptr;
        device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        // The small texture's lock is so short that it needs more rounds for a steady mean. At
        // their limits the two sizes take 100 x 4 ms = 0.4 s and 5000 x 0.05 ms = 0.25 s.
        const int rounds = size == 1024 ? 100 : 5000;
        const auto once = [&](int i) {
            GfxLockedRect locked;
            texture->LockRect(0, &locked, nullptr, 0);
            // Rows are written one at a time because Pitch, the distance between row starts, may
            // be larger than the size * 4 bytes of pixels (4096 for 1024). One memset over the
            // whole block would rely on the two being equal.
            for (std::uint32_t y = 0; y < size; ++y)
                std::memset(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch, i & 0xFF, size * 4);
            texture->UnlockRect(0);
        };
        // One untimed round takes the costs of first use out of the mean.
        once(0);
        const auto start = Clock::now();
        for (int i = 0; i < rounds; ++i)
            once(i);
        const double each = Milliseconds(Clock::now() - start) / rounds;
        const bool ok = each <= limit;
        allOk = allOk && ok;
        const std::string name = "lock: write/unlock A8R8G8B8 " + std::to_string(size) + "x" + std::to_string(size);
        BenchSupport::ReportLimit(44, name.c_str(), each, "ms", size == 1024 ? "<= 4 ms" : "<= 0.05 ms", ok);
        texture->Release();
    }

    // Read-back of a drawn target.
    {
        GfxTexture* target = nullptr;
        GfxTexture* copy = nullptr;
        device->CreateTexture(1280, 720, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target);
        // GetRenderTargetData copies from a render target into a system memory surface of the same
        // size and format, so these two textures must be changed together.
        device->CreateTexture(1280, 720, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy);
        GfxSurface* from = nullptr;
        GfxSurface* to = nullptr;
        target->GetSurfaceLevel(0, &from);
        copy->GetSurfaceLevel(0, &to);
        device->SetRenderTarget(0, from);
        constexpr int kRounds = 100;
        double total = 0;
        // The first 5 of the 105 passes are run but not added, so total holds exactly the kRounds
        // passes it is divided by.
        for (int i = 0; i < kRounds + 5; ++i) {
            // A new colour each pass gives the read-back freshly drawn contents to fetch; the call
            // itself lies outside the timed span.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | static_cast<std::uint32_t>(i), 1.0f, 0);
            const auto start = Clock::now();
            device->GetRenderTargetData(from, to);
            if (i >= 5)
                total += Milliseconds(Clock::now() - start);
        }
        const double each = total / kRounds;
        const bool ok = each <= 4.0;
        allOk = allOk && ok;
        BenchSupport::ReportLimit(44, "readback: GetRenderTargetData 1280x720", each, "ms", "<= 4 ms", ok);
        GfxSurface* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        // The back buffer is bound again so that the target is no longer the device's render
        // target when it is released.
        device->SetRenderTarget(0, back);
        back->Release();
        to->Release();
        from->Release();
        copy->Release();
        target->Release();
    }

    // Effect: compile cold, then create from the compiled blob.
    {
        const std::string text = SpriteEffect();
        const std::uint32_t length = static_cast<std::uint32_t>(text.size());
        // The timed span covers both making the compiler from the text and compiling into the
        // blob. It runs before any effect is created, while the shader cache holds nothing of this
        // text.
        auto start = Clock::now();
        GfxEffectCompiler* compiler = nullptr;
        GfxBuffer* blob = nullptr;
        CreateEffectCompiler(device, text.c_str(), length, nullptr, nullptr, 0, &compiler, nullptr);
        compiler->CompileEffect(0, &blob, nullptr);
        const double compile = Milliseconds(Clock::now() - start);
        // The blob is still needed after the compiler is gone: the loop below creates effects from
        // it, and it is released only after its size is printed.
        compiler->Release();
        constexpr int kRounds = 20;
        start = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            GfxEffect* effect = nullptr;
            // A refused blob ends the run with 1, since a load time without a created effect would
            // mean nothing.
            if (Failed(CreateEffect(device, blob->GetBufferPointer(), blob->GetBufferSize(), nullptr, nullptr, 0, nullptr,
                                    &effect, nullptr))) {
                std::fprintf(stderr, "gfx_bench: the blob was refused\n");
                return 1;
            }
            effect->Release();
        }
        // The mean includes releasing each effect, as that happens inside the loop.
        const double load = Milliseconds(Clock::now() - start) / kRounds;
        // With a compile of 50 ms, a load of 10 ms just passes (10 * 5 = 50) and one of 11 ms
        // fails (55).
        const bool ok = load * 5 <= compile;
        allOk = allOk && ok;
        // The compile time has no limit of its own, so it is reported as passed and left out of
        // allOk.
        BenchSupport::ReportLimit(44, "effect: compile (cold shader cache)", compile, "ms", "reference", true);
        BenchSupport::ReportLimit(44, "effect: create from blob", load, "ms", "<= 1/5 of compile", ok);
        std::printf("%-44s %10u bytes\n", "effect: blob size", blob->GetBufferSize());
        blob->Release();
    }

    device->Release();
    direct3D->Release();
    std::string remove = std::string("rm -rf ") + cacheDir;
    // A failed removal is only reported; it does not change the exit code.
    if (std::system(remove.c_str()) != 0)
        std::fprintf(stderr, "gfx_bench: %s could not be removed\n", cacheDir);
    // 2 means that a limit was missed, while 1 is returned above when the measuring could not be
    // carried out.
    return allOk ? 0 : 2;
}
