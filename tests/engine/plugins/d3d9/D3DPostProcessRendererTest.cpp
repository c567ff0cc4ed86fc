/*
 * Runs the post-process renderer on a real device and checks what it draws, how it walks through
 * its vertex ring and how it selects effects. The fixture puts two effect files into an in-memory
 * file system, starts a windowed display and fetches the post-process renderer from the main one.
 * Tests then set a texture or an effect, call Render, and inspect either the copied back buffer or
 * the ring's position and lock flags. A last test outside the fixture starts the same renderer
 * with no effect files registered.
 */
#include "engine/plugins/d3d9/D3DPostProcessRenderer.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"
#include "support/CpuTexture2D.h"

#include "OffscreenDevice.h"

namespace {

using CoreTest::Bytes;

// A 2 x 2 texture of four colours on the renderer's device.
class QuadrantTexture final : public TestSupport::CpuTexture2D {
public:
    // Fills the top level through a lock. Rows are copied one at a time, 8 bytes for two texels,
    // because the pitch of the locked memory may be larger than that.
    explicit QuadrantTexture(Platform::GfxDevice* device)
    {
        device->CreateTexture(2, 2, 1, 0, Platform::D3DFMT_A8R8G8B8, Platform::D3DPOOL_MANAGED, &m_native);
        Platform::GfxLockedRect locked;
        m_native->LockRect(0, &locked, nullptr, 0);
        for (std::uint32_t y = 0; y < 2; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &kTexels[y * 2], 8);
        m_native->UnlockRect(0);
    }
    ~QuadrantTexture() override { m_native->Release(); }
    Platform::GfxTexture* GetNativeTexture() override { return m_native; }

    // A8R8G8B8: red, green / blue, white.
    static constexpr std::uint32_t kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

private:
    // The one reference this object owns, released in the destructor. GetNativeTexture hands it
    // out without adding a reference, so callers must not outlive the object with it.
    Platform::GfxTexture* m_native = nullptr;
};

// Corners run top left, top right, bottom right, bottom left; swapping any two would twist or
// mirror the drawn quad.
Engine::QUAD<float> Rect(float l, float t, float r, float b)
{
    using Point = Engine::QUAD<float>::Point;
    return Engine::QUAD<float>(Point(l, t), Point(r, t), Point(r, b), Point(l, b));
}

// A file that cannot be opened yields an empty result and no error, so the caller has to check for
// that.
Bytes ReadContent(const char* name)
{
    std::ifstream in(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "Effects" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class D3DPostProcessRendererTest : public ::testing::Test {
protected:
    // The files are registered before the display starts, so that effects can be found during
    // initialisation. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        files->files[L"postprocess_dx9.eff"] = ReadContent("postprocess_dx9.eff");
        files->files[L"postprocess_copy.fx"] = ReadContent("postprocess_copy.fx");
        ASSERT_FALSE(files->files[L"postprocess_copy.fx"].empty());
        Engine::FileSystems::Instance().Add(files);
        ASSERT_TRUE(D3D9Test::StartWindowed(display, renderer));
        // The cast gives null if the renderer supplies some other type, which the next line
        // catches before a test uses the pointer.
        post = std::dynamic_pointer_cast<D3D9::D3DPostProcessRenderer>(renderer->GetPostProcessRenderer());
        ASSERT_TRUE(post);
    }

    // The file systems are reached through a shared instance that outlives the fixture; files left
    // there would also be visible to the test that expects no effects.
    void TearDown() override
    {
        display.UninstallRenderer(renderer);
        Engine::FileSystems::Instance().Remove(files);
    }

    // The back buffer's pixels, A8R8G8B8 values row by row.
    std::vector<std::uint32_t> ReadBackBuffer()
    {
        Platform::GfxDevice* device = renderer->GetDevice();
        Platform::GfxSurface* back = nullptr;
        device->GetBackBuffer(0, 0, Platform::D3DBACKBUFFER_TYPE_MONO, &back);
        Platform::GfxSurfaceDesc description;
        back->GetDesc(&description);
        Platform::GfxTexture* copy = nullptr;
        // GetRenderTargetData needs a system memory destination of the same size and format as the
        // source, hence the values from the back buffer's description.
        device->CreateTexture(description.Width, description.Height, 1, 0, description.Format, Platform::D3DPOOL_SYSTEMMEM,
                              &copy);
        Platform::GfxSurface* level = nullptr;
        copy->GetSurfaceLevel(0, &level);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(device->GetRenderTargetData(back, level), Platform::D3D_OK);
        Platform::GfxLockedRect locked;
        level->LockRect(&locked, nullptr, Platform::D3DLOCK_READONLY);
        std::vector<std::uint32_t> pixels(description.Width * description.Height);
        // Copies row by row to drop the padding that the pitch may add, leaving width x height
        // packed values. Four bytes per pixel presumes a 32-bit back buffer.
        for (std::uint32_t y = 0; y < description.Height; ++y)
            std::memcpy(&pixels[y * description.Width], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                        description.Width * 4);
        level->UnlockRect();
        // The surfaces and the texture are counted references from the calls above. A back buffer
        // reference kept alive would make a later Direct3D 9 device reset fail.
        level->Release();
        copy->Release();
        back->Release();
        return pixels;
    }

    Engine::Display display;
    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(1000);
    std::shared_ptr<D3D9::D3D9Renderer> renderer;
    std::shared_ptr<D3D9::D3DPostProcessRenderer> post;
};

// The post effect's name is empty after start-up, yet Render succeeds, because the copy effect
// serves as the default.
TEST_F(D3DPostProcessRendererTest, TheCopyEffectIsCurrentAfterInitAndReproducesATexture)
{
    EXPECT_EQ(post->GetName(), L"D3D9POSTPROCESS");
    EXPECT_TRUE(post->IsInitialised());
    EXPECT_EQ(post->GetPostEffect(), L"");
    const auto width = static_cast<std::int32_t>(renderer->GetPresentParameters().BackBufferWidth);
    const auto height = static_cast<std::int32_t>(renderer->GetPresentParameters().BackBufferHeight);
    post->SetScreenSize(width, height);
    post->SetLastScreenSize(width, height);
    // Effects hold their textures weakly.
    const auto texture = std::make_shared<QuadrantTexture>(renderer->GetDevice());
    // The local shared pointer has to live until Render has finished, since the effect does not
    // keep the texture alive.
    ASSERT_TRUE(post->SetTexture(L"g_Texture", texture, false));

    renderer->BeginScene();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The first rectangle is in pixels and covers the whole screen; the other two span 0 to 1.
    ASSERT_TRUE(post->Render(Rect(0, 0, w, h), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)));
    renderer->EndScene();

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height));
    // Each texel covers a quarter of the screen; look at the middle of each.
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Quarters count row by row like kTexels. On a 640 x 480 screen quarter 3 is sampled at x
        // = 320 + 160 = 480 and y = 240 + 120 = 360, well away from the borders where filtering
        // could mix colours.
        const int x = (quarter % 2) * width / 2 + width / 4;
        const int y = (quarter / 2) * height / 2 + height / 4;
        // The mask removes the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu, QuadrantTexture::kTexels[quarter] & 0xFFFFFFu)
            << "quarter " << quarter;
    }
}

// A quad takes 6 vertices, so 64 quads fill 384 and the position returns to 0.
TEST_F(D3DPostProcessRendererTest, TheRingWrapsAfterSixtyFourQuadsAndTheNextIsWrittenAtVertexZero)
{
    post->SetScreenSize(64, 48);
    for (int quad = 1; quad <= 64; ++quad) {
        ASSERT_TRUE(post->Render(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)));
        // The flags read after a Render are those for the next lock. NOOVERWRITE promises to leave
        // vertices in use alone, which holds while the ring advances; going back to the start
        // would break that promise, so the 64th quad switches to DISCARD for fresh memory.
        EXPECT_EQ(post->GetLockFlags(), quad < 64 ? Platform::D3DLOCK_NOOVERWRITE : Platform::D3DLOCK_DISCARD) << quad;
    }
    EXPECT_EQ(post->GetWritePosition(), 0u);
    ASSERT_TRUE(post->Render(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)));
    EXPECT_EQ(post->GetWritePosition(), 6u);
    EXPECT_EQ(post->GetLockFlags(), Platform::D3DLOCK_NOOVERWRITE);

    // A device reset makes the ring anew.
    Engine::DisplayModeFullscreen mode = display.GetCurrentMode();
    ASSERT_TRUE(renderer->SetMode(mode, nullptr));
    // The position was 6 before the mode was set, so 0 shows that the ring was rebuilt, and the
    // next Render that it is usable.
    EXPECT_EQ(post->GetWritePosition(), 0u);
    EXPECT_TRUE(post->Render(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)));
}

// SetPostEffect returns the name that was in force before the call, whether or not the new one is
// found. Selecting COPY therefore returns an empty string, and the unknown name after it returns
// COPY; only GetPostEffect shows what is current now.
TEST_F(D3DPostProcessRendererTest, AnUnknownPostEffectChangesNothingAndAKnownOneIsNamed)
{
    EXPECT_EQ(post->SetPostEffect(L"NOT_THERE"), L"");
    EXPECT_EQ(post->GetPostEffect(), L"");
    EXPECT_TRUE(post->Render(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)));
    EXPECT_EQ(post->SetPostEffect(L"COPY"), L"");
    EXPECT_EQ(post->SetPostEffect(L"NOT_THERE"), L"COPY");
    EXPECT_EQ(post->GetPostEffect(), L"COPY");
}

// Missing effects do not make start-up fail: the post-process renderer reports itself initialised
// and available, while Render and SetFloat return false.
TEST(D3DPostProcessRendererWithoutEffects, InitSucceedsAndNothingIsDrawnOrSet)
{
    Engine::Display display;
    Engine::DisplayBaseParams& params = display.GetBaseParams();
    // Set before the renderer and the window are constructed, as both are given these parameters.
    params.actualMode.fullscreen = false;
    const auto renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, params);
    display.InstallWindow(std::make_shared<D3D9Test::NoNativeWindow>(params));
    display.InstallRenderer(renderer);
    ASSERT_TRUE(display.Init());
    const auto post = renderer->GetPostProcessRenderer();
    EXPECT_TRUE(post->IsInitialised());
    EXPECT_TRUE(post->IsAvailable());
    EXPECT_FALSE(post->Render(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)));
    EXPECT_FALSE(post->SetFloat(L"g_Any", 1.0f));
    // There is no fixture here to do this, so the test uninstalls the renderer itself.
    display.UninstallRenderer(renderer);
}

} // namespace
