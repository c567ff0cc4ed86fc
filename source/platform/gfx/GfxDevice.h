#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform {

class Direct3D;
class GfxSurface;
class GfxTexture;
class GfxVertexBuffer;
class GfxVertexDeclaration;
namespace GfxInternal {
struct DeviceCore;
}

// A Direct3D 9-shaped device on OpenGL 3.3 core. Its back buffer and auto depth/stencil are
// textures drawn through a framebuffer object; Present stretches the back buffer onto the
// window's drawable, as a windowed D3D9 device does.
//
// Orientation is D3D9's: row 0 of a texture, target or back buffer is the top, and a texel drawn
// 1:1 at pixel (x, y) reads back at (x, y) and shows there on the screen. Effects' vertex stages
// write D3D9 clip coordinates (y up, z from 0 to 1); the layer adapts them. There is no
// half-pixel offset: a quad over the whole target maps texels 1:1.
//
// Frame reuse: clears, draws and copies are recorded until Present, which draws them unless the
// frame reads exactly what the last drawn frame read (the same commands with the same states,
// targets, programs and parameter values, vertex bytes and texture contents); then the window
// already shows it and nothing is drawn or swapped. A reset, a redraw request and the window's
// expose, show and size events make the next Present draw. Texture uploads and read-backs run
// what is recorded first, so they see the frame as drawn so far (internal/FrameRecorder.h).
//
// Thread safety: every call takes the device's lock, and the GL context is made current on the
// calling thread, so the render worker and the main thread may both use the device. A thread
// keeps the context from BeginScene to EndScene; another thread that needs it meanwhile waits
// for the scene thread's next call, or until the scene thread waits for a lock that calls
// Platform::BeforeBlocking (SlimReaderWriterLock.h), which gives the context back first: the
// lock's holder may be the thread waiting for it. Culling is off.
class GfxDevice final : public GfxResource {
public:
    GfxResult TestCooperativeLevel();
    GfxResult Reset(GfxPresentParameters* parameters);
    GfxResult GetDirect3D(Direct3D** direct3D);
    GfxResult GetDeviceCaps(GfxCaps* caps);

    GfxResult BeginScene();
    GfxResult EndScene();
    // count 0 clears the viewport; else each rectangle within it.
    GfxResult Clear(std::uint32_t count, const GfxRect* rects, std::uint32_t flags, std::uint32_t color, float z,
                    std::uint32_t stencil);
    GfxResult Present(const GfxRect* sourceRect = nullptr, const GfxRect* destRect = nullptr,
                      const void* overrideWindow = nullptr, const void* dirtyRegion = nullptr);

    // On by default; off, every Present draws.
    void SetFrameReuse(bool enabled);
    // Set before Present: the frame changes the picture only inside `area` (back-buffer pixels,
    // row 0 at the top), so its clears, draws and copies into the back buffer, or into
    // `frameTarget` (a whole-window target copied into it), stay inside; the rest keeps the last
    // frame. Ignored, the frame drawn whole, when part of the frame already ran, frame reuse is
    // off or the back buffer has held no whole frame since it was made. Null: the whole frame.
    void SetFrameArea(const GfxRect* area, GfxSurface* frameTarget);
    // The next Present draws whatever its frame holds. Any thread.
    void RequestRedraw();
    // Any thread, without the device lock; a frame counts as drawn once it is shown.
    GfxFrameCounters GetFrameCounters();

    GfxResult GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, std::uint32_t type, GfxSurface** surface);
    GfxResult GetDepthStencilSurface(GfxSurface** surface);
    GfxResult GetRenderTarget(std::uint32_t index, GfxSurface** surface);
    // Slots 0 to 3; slot 0 cannot be emptied. Setting slot 0 sets the viewport to the target.
    GfxResult SetRenderTarget(std::uint32_t index, GfxSurface* surface);
    GfxResult SetDepthStencilSurface(GfxSurface* surface);
    GfxResult GetViewport(GfxViewport* viewport);
    GfxResult SetViewport(const GfxViewport* viewport);
    GfxResult SetScissorRect(const GfxRect* rect);

    GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest, const GfxRect* destRect,
                          std::uint32_t filter);
    // Copies a render target into a surface of the same size and format with a CPU copy.
    GfxResult GetRenderTargetData(GfxSurface* renderTarget, GfxSurface* dest);
    // Copies every level of a system-memory texture into a texture of the same size and format.
    GfxResult UpdateTexture(GfxTexture* source, GfxTexture* dest);

    // levels 0 makes the full chain (one level with D3DUSAGE_AUTOGENMIPMAP, whose lower levels
    // follow level 0).
    GfxResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                            GfxFormat format, std::uint32_t pool, GfxTexture** texture);
    GfxResult CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, std::uint32_t pool,
                                 GfxVertexBuffer** buffer);
    GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** declaration);

    GfxResult SetVertexDeclaration(GfxVertexDeclaration* declaration);
    GfxResult SetStreamSource(std::uint32_t stream, GfxVertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride);
    // Draws with the effect pass that is begun (GfxEffect::BeginPass).
    GfxResult DrawPrimitive(std::uint32_t type, std::uint32_t startVertex, std::uint32_t primitiveCount);
    GfxResult SetRenderState(GfxRenderState state, std::uint32_t value);
    // Sets them in order under one lock (state objects set a dozen at a time); an unknown state
    // sets none.
    GfxResult SetRenderStates(const GfxRenderStateValue* values, std::size_t count);
    GfxResult GetRenderState(GfxRenderState state, std::uint32_t* value);

    // Debug-marker groups (GL_KHR_debug); nothing when the driver lacks them.
    void BeginEvent(const wchar_t* name);
    void EndEvent();
    void SetMarker(const wchar_t* name);

    // Test hook: the device is lost. TestCooperativeLevel reports D3DERR_DEVICENOTRESET once;
    // Reset fails with D3DERR_DEVICELOST until failMilliseconds have passed since its first
    // attempt, then succeeds.
    void SimulateDeviceLoss(std::uint32_t failMilliseconds);
    // Reads what the last Present showed in the window, rows top first, as 0xAARRGGBB.
    GfxResult ReadWindowPixels(const GfxRect& rect, std::vector<std::uint32_t>& pixels);

    GfxInternal::DeviceCore& Core() { return *m_core; }
    const std::shared_ptr<GfxInternal::DeviceCore>& SharedCore() const { return m_core; }

private:
    friend class Direct3D;
    GfxDevice(Direct3D& direct3D, std::shared_ptr<GfxInternal::DeviceCore> core);
    ~GfxDevice() override;

    Direct3D& m_direct3D;
    std::shared_ptr<GfxInternal::DeviceCore> m_core;
};

// D3DPERF_* markers: routed to the most recently created device that still lives.
void D3DPERF_BeginEvent(std::uint32_t color, const wchar_t* name);
void D3DPERF_EndEvent();
void D3DPERF_SetMarker(std::uint32_t color, const wchar_t* name);

} // namespace Platform
