/*
 * Checks when a device may show the last frame again instead of drawing, and that the window looks
 * right either way. Frame issues the commands of a Scene, presents them and returns how far the
 * counters moved; Shown then reads single pixels from the window. The tests repeat a frame, change
 * one thing, or let a frame depend on what an earlier one left behind. Others cover uploads and
 * vertex writes that must not get lost, frames limited to an area, and the switch that turns reuse
 * off.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "GfxTestSupport.h"
#include "platform/gfx/internal/DeviceCore.h"

namespace {

using namespace Platform;
using GfxTest::DeviceTest;

// What one test frame draws: a clear, then a flat quad and a textured quad.
struct Scene {
    // Colours are 0xAARRGGBB, so this is an opaque dark blue.
    std::uint32_t clearColor = 0xFF000080;
    float quadColor[4] = {1, 0, 0, 1};
    // The flat quad's right edge in pixels; it spans x from 0 up to this and y from 0 to 16, while
    // the textured quad stays at x 32 to 48.
    float quadRight = 16;
    bool blend = false;
    // The blend states go in one SetRenderStates call.
    bool statesTogether = false;
};

class GfxFrameReuseTest : public DeviceTest {
protected:
    // The base class runs first because the texture is made on its device.
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8);
        SetTexel(0xFF00FF00);
    }

    void TearDown() override
    {
        // The texture goes before the device it came from, which the base class releases.
        GfxTest::SafeRelease(m_texture);
        DeviceTest::TearDown();
    }

    // The texture is a single texel of four bytes, so one copy at pBits replaces its whole
    // content.
    void SetTexel(std::uint32_t color)
    {
        GfxLockedRect locked;
        ASSERT_EQ(m_texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, &color, sizeof color);
        ASSERT_EQ(m_texture->UnlockRect(0), D3D_OK);
    }

    // Draws the scene and presents it; returns how the counters moved.
    GfxFrameCounters Frame(const Scene& scene, const GfxRect* area = nullptr)
    {
        // The counters run on over the device's life, so one frame's share is the difference
        // between two readings.
        const GfxFrameCounters before = m_device->GetFrameCounters();
        EXPECT_EQ(m_device->BeginScene(), D3D_OK);
        // With colour, depth and stencil all cleared, nothing of the last frame shows through, so
        // equal scenes give equal pictures.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, scene.clearColor, 1.0f, 0);
        // Both branches set the same three states; they differ in the call that carries them.
        if (scene.statesTogether) {
            const GfxRenderStateValue states[] = {{D3DRS_ALPHABLENDENABLE, scene.blend ? 1u : 0u},
                                                  {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                  {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
            EXPECT_EQ(m_device->SetRenderStates(states, 3), D3D_OK);
        } else {
            m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, scene.blend ? 1 : 0);
            m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        DrawFlat(0, 0, scene.quadRight, 16, scene.quadColor);
        // The scene's blend flag applies to the flat quad alone; the textured one is drawn opaque.
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        DrawTextured(m_texture, 32, 0, 48, 16);
        EXPECT_EQ(m_device->EndScene(), D3D_OK);
        // A null area means the whole frame. It is given before Present, which is the call it
        // applies to.
        m_device->SetFrameArea(area, nullptr);
        EXPECT_EQ(m_device->Present(), D3D_OK);
        const GfxFrameCounters after = m_device->GetFrameCounters();
        // The values are matched by position and have to follow the order of the struct's fields.
        return GfxFrameCounters{after.drawnFrames - before.drawnFrames, after.reusedFrames - before.reusedFrames,
                                after.commands - before.commands, after.partFrames - before.partFrames,
                                after.partCopies - before.partCopies};
    }

    // What the window shows at (x, y).
    std::uint32_t Shown(std::int32_t x, std::int32_t y)
    {
        std::vector<std::uint32_t> pixels;
        // The right and bottom edges are exclusive, so this rectangle is one pixel. Reading the
        // window instead of the back buffer shows what was really presented, also for a reused
        // frame.
        EXPECT_EQ(m_device->ReadWindowPixels(GfxRect{x, y, x + 1, y + 1}, pixels), D3D_OK);
        // A failed read gives 0, which cannot pass for one of the expected colours, as they all
        // have an alpha of 0xFF.
        return pixels.empty() ? 0 : pixels[0];
    }

    GfxTexture* m_texture = nullptr;
};

TEST_F(GfxFrameReuseTest, AFrameLikeTheLastIsShownWithoutDrawingIt)
{
    const Scene scene;
    const GfxFrameCounters first = Frame(scene);
    EXPECT_EQ(first.drawnFrames, 1u);
    // A clear and two draws.
    EXPECT_EQ(first.commands, 3u);

    // Several repeats show that a reused frame can itself be followed by another reused one.
    for (int again = 0; again < 3; ++again) {
        const GfxFrameCounters same = Frame(scene);
        EXPECT_EQ(same.drawnFrames, 0u);
        EXPECT_EQ(same.reusedFrames, 1u);
        EXPECT_EQ(same.commands, 0u);
    }
    // The three points lie in the flat quad, in the textured quad and on the clear colour.
    EXPECT_EQ(Shown(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Shown(40, 4), 0xFF00FF00u);
    EXPECT_EQ(Shown(20, 30), 0xFF000080u);
}

TEST_F(GfxFrameReuseTest, AnyChangeDrawsTheFrameAndTheSameFrameAfterItIsReused)
{
    // One edit per case, with a pixel that proves it. Widening the quad to 24 turns (20, 4) red,
    // which was clear colour before; blending with an alpha of 0 lets the dark blue show through
    // at (4, 4). The redraw request, the exposed window and the mode change leave the picture as
    // it was, so there the counters tell the difference.
    struct {
        const char* change;
        std::function<void(Scene&)> edit;
        std::int32_t x, y;
        std::uint32_t shown;
    } cases[] = {
        {"clear colour", [](Scene& scene) { scene.clearColor = 0xFF808080; }, 20, 30, 0xFF808080u},
        {"parameter value", [](Scene& scene) { scene.quadColor[2] = 1; }, 4, 4, 0xFFFF00FFu},
        {"vertices", [](Scene& scene) { scene.quadRight = 24; }, 20, 4, 0xFFFF0000u},
        {"render state", [](Scene& scene) { scene.blend = true; scene.quadColor[3] = 0; }, 4, 4, 0xFF000080u},
        {"render states set together",
         [](Scene& scene) {
             scene.statesTogether = true;
             scene.blend = true;
             scene.quadColor[3] = 0;
         },
         4, 4, 0xFF000080u},
        {"texture pixels", [this](Scene&) { SetTexel(0xFFFFFF00); }, 40, 4, 0xFFFFFF00u},
        {"redraw request", [this](Scene&) { m_device->RequestRedraw(); }, 4, 4, 0xFFFF0000u},
        {"window exposed",
         [this](Scene&) {
             SDL_Event event{};
             event.type = SDL_WINDOWEVENT;
             event.window.event = SDL_WINDOWEVENT_EXPOSED;
             // The event has to name the device's own window.
             event.window.windowID = m_device->Core().windowId;
             SDL_PushEvent(&event);
             // The queue is emptied before the next frame, so the device must notice the event at
             // the moment it is pushed.
             SDL_FlushEvent(SDL_WINDOWEVENT);
         },
         4, 4, 0xFFFF0000u},
        {"mode change",
         [this](Scene&) {
             // These are the values DeviceTest::SetUp used, so the reset itself has to force a
             // drawn frame, not a new size or format. The vertex buffer and the texture stay in
             // use across it.
             GfxPresentParameters parameters;
             parameters.BackBufferWidth = kWidth;
             parameters.BackBufferHeight = kHeight;
             parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
             parameters.EnableAutoDepthStencil = 1;
             parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
             ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
         },
         4, 4, 0xFFFF0000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Undoes the yellow texel that the "texture pixels" case leaves behind.
        SetTexel(0xFF00FF00);
        Scene scene;
        Frame(scene);
        // Proves that the frame was being reused before the edit, so a drawn frame afterwards
        // comes from the edit.
        ASSERT_EQ(Frame(scene).reusedFrames, 1u);

        c.edit(scene);
        const GfxFrameCounters changed = Frame(scene);
        EXPECT_EQ(changed.drawnFrames, 1u);
        // A changed frame runs its full list again, the clear and both draws, not just the part
        // that differs.
        EXPECT_EQ(changed.commands, 3u);
        EXPECT_EQ(Shown(c.x, c.y), c.shown);
        EXPECT_EQ(Frame(scene).reusedFrames, 1u);
    }
}

TEST_F(GfxFrameReuseTest, AnUploadBetweenTwoDrawsReachesOnlyTheLaterOne)
{
    Frame(Scene());
    // Both draws and the upload between them belong to one frame that is presented at the end, so
    // the first draw must keep the green texel it was issued with.
    DrawTextured(m_texture, 0, 16, 16, 32);
    SetTexel(0xFF0000FF);
    DrawTextured(m_texture, 16, 16, 32, 32);
    ASSERT_EQ(m_device->Present(), D3D_OK);
    EXPECT_EQ(Shown(4, 20), 0xFF00FF00u);
    EXPECT_EQ(Shown(20, 20), 0xFF0000FFu);
}

TEST_F(GfxFrameReuseTest, AFrameThatBlendsOverWhatTheLastOneLeftIsDrawnEachTime)
{
    Frame(Scene());
    // No clear: each frame adds half of red over what is there.
    const float halfRed[4] = {1, 0, 0, 0.5f};
    std::uint32_t red = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const GfxFrameCounters before = m_device->GetFrameCounters();
        // The source and destination factors set by Frame are still in force; just the switch has
        // to be turned on again.
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        DrawFlat(16, 16, 32, 32, halfRed);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        ASSERT_EQ(m_device->Present(), D3D_OK);
        EXPECT_EQ(m_device->GetFrameCounters().drawnFrames, before.drawnFrames + 1);
        const std::uint32_t now = (Shown(20, 20) >> 16) & 0xFF;
        // Red starts at 0 and moves halfway to 255 with each frame, to about 128, 191 and 223. A
        // reused frame would leave it where it was.
        EXPECT_GT(now, red);
        red = now;
    }
}

TEST_F(GfxFrameReuseTest, AFrameReadingATargetTheLastFrameDrewIntoIsDrawn)
{
    GfxTexture* target = MakeTexture(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    GfxSurface* surface = nullptr;
    GfxSurface* back = nullptr;
    target->GetSurfaceLevel(0, &surface);
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Puts the back buffer back as render target afterwards, so that the target is free to be read
    // by StretchRect.
    const auto clearTarget = [&](std::uint32_t color) {
        m_device->SetRenderTarget(0, surface);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
        m_device->SetRenderTarget(0, back);
    };
    clearTarget(0xFFFF0000);
    m_device->StretchRect(surface, nullptr, back, nullptr, D3DTEXF_NONE);
    m_device->Present();
    EXPECT_EQ(Shown(4, 4), 0xFFFF0000u);

    // Each frame shows the target, then clears it blue: the first shows red, the next blue.
    for (const std::uint32_t shown : {0xFFFF0000u, 0xFF0000FFu}) {
        // Both rounds issue the same commands but must show different colours, since the first
        // leaves the target blue for the second. Comparing commands alone would wrongly reuse the
        // frame.
        const GfxFrameCounters before = m_device->GetFrameCounters();
        m_device->StretchRect(surface, nullptr, back, nullptr, D3DTEXF_NONE);
        clearTarget(0xFF0000FF);
        m_device->Present();
        EXPECT_EQ(m_device->GetFrameCounters().drawnFrames, before.drawnFrames + 1);
        EXPECT_EQ(Shown(4, 4), shown);
    }
    back->Release();
    surface->Release();
    target->Release();
}

TEST_F(GfxFrameReuseTest, VerticesWrittenByAFrameNotDrawnReachTheBufferForLaterFrames)
{
    const float red[4] = {1, 0, 0, 1};
    m_effect->SetTechnique(m_effect->GetTechniqueByName("Flat"));
    m_effect->SetVector("g_Color", red);
    const auto frame = [&](std::uint32_t firstVertex) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
        // NOOVERWRITE keeps the vertices already in the buffer, so the quad at vertex 6 is added
        // behind the one at vertex 0.
        DrawQuad(m_effect, 0, 0, 8, 8, kWidth, kHeight, 0, 0, 1, 1, D3DLOCK_NOOVERWRITE, firstVertex);
        return m_device->Present();
    };
    frame(0);
    // The same quad further on in the ring: the same frame, not drawn, but written.
    frame(6);
    // The start vertex differs between the two frames but the vertices have equal values, and that
    // is enough for the frame to count as the same.
    ASSERT_EQ(m_device->GetFrameCounters().reusedFrames, 1u);

    // A different frame draws those vertices without writing them again.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    std::uint32_t passes = 0;
    m_effect->Begin(&passes, 0);
    m_effect->BeginPass(0);
    m_device->SetStreamSource(0, m_vertices, 0, sizeof(GfxTest::Vertex));
    // Reads the six vertices that the reused frame wrote. Had that write been dropped along with
    // the drawing, the red quad would not appear at (4, 4).
    m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2);
    m_effect->EndPass();
    m_effect->End();
    m_device->Present();
    EXPECT_EQ(Shown(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Shown(12, 4), 0xFF0000FFu);
}

TEST_F(GfxFrameReuseTest, AFrameGivenAnAreaChangesTheWindowOnlyThere)
{
    Scene changed;
    changed.clearColor = 0xFF808080;
    changed.quadColor[0] = 0;
    changed.quadColor[2] = 1;
    // The area cuts through the flat quad: rows 0 to 7 are inside it, rows 8 to 15 are not.
    const GfxRect area{0, 0, 24, 8};
    struct {
        const char* when;
        bool wholeFrameFirst;
        const GfxRect* area;
        bool drawnInPart;
    } cases[] = {
        {"after a whole frame", true, &area, true},
        {"without an area", true, nullptr, false},
        // The back buffer holds no whole frame yet: the rest of it would be left undrawn.
        {"as the device's first frame", false, &area, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.when);
        // A new device for each case, so that the last one really starts without a presented
        // frame. The test framework's own SetUp and TearDown still pair up around the loop.
        TearDown();
        SetUp();
        if (test.wholeFrameFirst)
            Frame(Scene{});
        const GfxFrameCounters drawn = Frame(changed, test.area);
        EXPECT_EQ(drawn.drawnFrames, 1u);
        // A frame drawn in part also counts as a drawn one; partFrames tells the two apart.
        EXPECT_EQ(drawn.partFrames, test.drawnInPart ? 1u : 0u);
        // Inside the area: the new quad and the new clear colour.
        EXPECT_EQ(Shown(4, 4), 0xFF0000FFu);
        EXPECT_EQ(Shown(20, 4), 0xFF808080u);
        // Outside it: the last frame's quad and clear colour, or the new frame's.
        EXPECT_EQ(Shown(4, 12), test.drawnInPart ? 0xFFFF0000u : 0xFF0000FFu);
        EXPECT_EQ(Shown(20, 30), test.drawnInPart ? 0xFF000080u : 0xFF808080u);
        // The textured quad is the same in both scenes, so it must show its green whether or not
        // this part was drawn again.
        EXPECT_EQ(Shown(40, 4), 0xFF00FF00u);
    }
    // The area holds for one frame: the next one changes the window anywhere.
    Scene third;
    third.clearColor = 0xFF404040;
    Frame(third);
    EXPECT_EQ(Shown(20, 30), 0xFF404040u);
    // The third scene has the default red quad, which replaces the blue one below the former area
    // as well.
    EXPECT_EQ(Shown(4, 12), 0xFFFF0000u);
}

TEST_F(GfxFrameReuseTest, WithReuseOffEveryFrameIsDrawn)
{
    m_device->SetFrameReuse(false);
    const Scene scene;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Frame(scene).drawnFrames, 1u);
    m_device->SetFrameReuse(true);
    // Whether this first frame after switching reuse back on is drawn or reused is left open; the
    // one after it must be reused.
    Frame(scene);
    EXPECT_EQ(Frame(scene).reusedFrames, 1u);
}

} // namespace
