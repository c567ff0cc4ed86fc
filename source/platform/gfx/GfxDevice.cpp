/*
 * Implements a Direct3D 9 style device on OpenGL and SDL. Setters change the live state under the
 * device lock and call StateChanged; clears, draws and copies are checked here and then submitted
 * as commands to the core. Present ends the frame and copies the back buffer to the window unless
 * the frame repeats the last one. Calls that read or replace texels directly run the recorded
 * commands first, so that GL sees the work in call order. The free marker functions reach the most
 * recently created device through a weak pointer.
 */
#include "platform/gfx/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/gfx/Direct3D.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxVertexBuffer.h"
#include "platform/gfx/internal/DeviceCore.h"
#include "platform/gfx/internal/GfxFormats.h"
#include "platform/kernel/Clock.h"

namespace Platform {

using GfxInternal::ContextScope;
using GfxInternal::DeviceCore;

namespace {

// The marker functions take no device, so the last one constructed is remembered here. The pointer
// is weak so as not to keep a core alive, and the lock is needed because one thread may assign it
// while another reads it.
std::mutex s_markerDeviceLock;
std::weak_ptr<DeviceCore> s_markerDevice;

// Copies the back buffer into the window's, scaled to the drawable size and upright (the
// window's row 0 is its bottom). A rehearsal copies one pixel through the same path: the first
// copy costs a software driver its shader compilation, which the device's start then pays
// instead of the first frame. The next Present covers the pixel. The copy is the device's own
// draw where the driver built it (a software driver finds it in its shader cache on the next
// start, which it never does for its own blit), else GL's blit.
void BlitToWindow(DeviceCore& core, bool rehearsal, int width, int height)
{
    if (core.windowProgram != 0) {
        core.DrawWindowPass(width, height, rehearsal);
        return;
    }
    const GfxInternal::TextureData& back = core.backBuffer->Data();
    const auto backWidth = static_cast<GLint>(back.levels[0].width);
    const auto backHeight = static_cast<GLint>(back.levels[0].height);
    core.AttachForRead(back, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // A blit obeys the scissor test, so a box left over from a draw would cut the picture.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool scaled = width != backWidth || height != backHeight;
    const GLenum filter = scaled ? GL_LINEAR : GL_NEAREST;
    if (rehearsal) {
        // A scaled rehearsal shrinks two by two pixels into one, so that it takes the linear
        // filter's path like the real copy. The minimum keeps the source inside a back buffer that
        // is only one pixel wide or high.
        const GLint source = scaled ? std::min({2, backWidth, backHeight}) : 1;
        glBlitFramebuffer(0, 0, source, source, 0, 1, 1, 0, GL_COLOR_BUFFER_BIT, filter);
    } else {
        // The destination's top and bottom are swapped, which turns the picture over: source row 0
        // lands at the window's upper edge, y = height.
        glBlitFramebuffer(0, 0, backWidth, backHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, filter);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Scissor and colour mask were set behind the state tracking, so the next draw has to apply
    // its states again.
    core.statesDirty = true;
}

// A frame that changed only its area, unscaled, is shown by copying that area alone into the
// window's back buffer and from there to the window, without a swap: the window keeps the rest
// of the last frame, whatever the back buffer holds outside the area. False where the driver
// cannot, or the frame must be shown whole.
bool ShowPart(DeviceCore& core, int width, int height)
{
    if (!core.shownArea || !core.subBufferCopy.Available() || core.windowProgram == 0 || core.backBuffer == nullptr)
        return false;
    const GfxInternal::TextureData& back = core.backBuffer->Data();
    // Another drawable size means scaling, and then the area's pixels do not map one to one to the
    // window's.
    if (width != static_cast<int>(back.levels[0].width) || height != static_cast<int>(back.levels[0].height))
        return false;
    const GfxRect area = *core.shownArea;
    // An empty area needs no copy, yet the frame still counts as shown: the window already holds
    // the right picture, and returning false would bring a full copy and swap.
    if (area.right > area.left && area.bottom > area.top) {
        core.DrawWindowPass(width, height, false, &area);
        // The window counts rows from the bottom. At height 480 an area from 100 to 150 starts at
        // 480 - 150 = 330 and is 50 rows high.
        core.subBufferCopy.Copy(area.left, height - area.bottom, area.right - area.left, area.bottom - area.top);
    }
    GfxInternal::FrameRecorder::Counters::Count(core.frame.counters.partCopies);
    return true;
}

void BlitToWindow(DeviceCore& core, bool rehearsal)
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(core.window), &width, &height);
    BlitToWindow(core, rehearsal, width, height);
}

// The new surface gains its reference before the old one loses its own. If both are the same
// object, the other order could free it in between. A null surface empties the slot.
void Hold(GfxSurface*& slot, GfxSurface* surface)
{
    if (surface != nullptr)
        surface->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = surface;
}

// Keeps the order of Hold, for declarations and vertex buffers: reference the new one first, then
// release the old.
template <typename T>
void HoldResource(T*& slot, T* resource)
{
    if (resource != nullptr)
        resource->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = resource;
}

GfxViewport FullViewport(GfxSurface* surface)
{
    GfxSurfaceDesc description;
    surface->GetDesc(&description);
    return GfxViewport{0, 0, description.Width, description.Height, 0.0f, 1.0f};
}

// Characters outside ASCII become question marks, one for each wchar_t, and a null text gives an
// empty string, so callers may pass on a null name unchecked.
std::string Narrow(const wchar_t* text)
{
    std::string result;
    for (const wchar_t* c = text; c != nullptr && *c != 0; ++c)
        result += static_cast<unsigned>(*c) < 0x80 ? static_cast<char>(*c) : '?';
    return result;
}

GfxRect WholeRect(GfxSurface* surface)
{
    GfxSurfaceDesc description;
    surface->GetDesc(&description);
    return GfxRect{0, 0, static_cast<std::int32_t>(description.Width), static_cast<std::int32_t>(description.Height)};
}

// Also refuses empty and inverted rectangles, so callers can rely on a width and height of at
// least 1.
bool Inside(const GfxRect& rect, const GfxRect& bounds)
{
    return rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
           rect.bottom <= bounds.bottom && rect.left < rect.right && rect.top < rect.bottom;
}

} // namespace

namespace GfxInternal {

bool DeviceCore::CreateSwapChainTargets(GfxResult& result)
{
    // Back buffer and auto depth/stencil are textures of the device's own; the device holds one
    // reference on each, callers who fetch their surfaces hold more.
    const std::shared_ptr<DeviceCore> owner = self.lock();
    backBuffer = NewTexture(parameters.BackBufferWidth, parameters.BackBufferHeight, 1, D3DUSAGE_RENDERTARGET,
                            parameters.BackBufferFormat, D3DPOOL_DEFAULT, owner, result);
    // A failure can leave one target created and the other missing. ReleaseSwapChainTargets checks
    // each for null, so the next Reset can clean up from either state.
    if (backBuffer == nullptr)
        return false;
    if (parameters.EnableAutoDepthStencil != 0) {
        depthStencil = NewTexture(parameters.BackBufferWidth, parameters.BackBufferHeight, 1, D3DUSAGE_DEPTHSTENCIL,
                                  parameters.AutoDepthStencilFormat, D3DPOOL_DEFAULT, owner, result);
        if (depthStencil == nullptr)
            return false;
    }
    GfxSurface* surface = nullptr;
    backBuffer->GetSurfaceLevel(0, &surface);
    // All slots are emptied, since targets set before a reset must not stay bound beside the new
    // back buffer.
    for (GfxSurface*& target : live.renderTargets)
        Hold(target, nullptr);
    Hold(live.renderTargets[0], surface);
    live.viewport = FullViewport(surface);
    live.scissor = WholeRect(surface);
    // GetSurfaceLevel hands over a reference of its own. The live state has taken another through
    // Hold, so this one is given back.
    surface->Release();
    Hold(live.depthSurface, nullptr);
    if (depthStencil != nullptr) {
        depthStencil->GetSurfaceLevel(0, &surface);
        Hold(live.depthSurface, surface);
        surface->Release();
    }
    framebufferDirty = true;
    // The back buffer holds no complete frame yet, so SetFrameArea refuses an area until one has
    // been drawn whole.
    backBufferWhole = false;
    SetDefaultStates();
    // Start the back buffer and the depth/stencil cleared, as a fresh swap chain shows.
    ApplyFramebuffer(live, true);
    // glClear obeys the scissor box and the write masks; left as they were, they could keep parts
    // of the new targets uncleared.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    statesDirty = true;
    return true;
}

void DeviceCore::ReleaseSwapChainTargets()
{
    // The live state's references go first and the device's own after them. A texture whose
    // surface a caller still holds lives on until that is released.
    for (GfxSurface*& target : live.renderTargets)
        Hold(target, nullptr);
    Hold(live.depthSurface, nullptr);
    StateChanged();
    if (backBuffer != nullptr)
        backBuffer->Release();
    if (depthStencil != nullptr)
        depthStencil->Release();
    // Set to null so that a second call, as after a failed Reset, does not release them again.
    backBuffer = nullptr;
    depthStencil = nullptr;
    framebufferDirty = true;
}

} // namespace GfxInternal

GfxDevice::GfxDevice(Direct3D& direct3D, std::shared_ptr<DeviceCore> core)
    : m_direct3D(direct3D)
    , m_core(std::move(core))
{
    // The device keeps the Direct3D object alive; the destructor gives this reference back last.
    m_direct3D.AddRef();
    std::lock_guard guard(s_markerDeviceLock);
    s_markerDevice = m_core;
}

// The inner block ends the context scope before m_core is let go, because the scope works on the
// core. Live references are dropped inside it, where freeing GL objects finds the context.
GfxDevice::~GfxDevice()
{
    {
        ContextScope scope(*m_core);
        // What the frame recorded goes unshown with the device.
        m_core->ResetFrame();
        m_core->binding.reset();
        m_core->ReleaseSwapChainTargets();
        HoldResource(m_core->live.declaration, static_cast<GfxVertexDeclaration*>(nullptr));
        HoldResource(m_core->live.stream.buffer, static_cast<GfxVertexBuffer*>(nullptr));
        m_core->StateChanged();
        // An empty thread id means that no scene is open, even if the device goes between
        // BeginScene and EndScene.
        m_core->sceneThread = std::thread::id();
    }
    m_core.reset();
    m_direct3D.Release();
}

// Reports a loss once. The flag then keeps further calls at D3D_OK until SimulateDeviceLoss clears
// it, although Present goes on failing until a Reset succeeds.
GfxResult GfxDevice::TestCooperativeLevel()
{
    GfxInternal::DeviceLock lock(*m_core);
    if (m_core->lost && !m_core->lossReported) {
        m_core->lossReported = true;
        return D3DERR_DEVICENOTRESET;
    }
    return D3D_OK;
}

// Only flags change; the GL objects stay as they are. The time given starts to count at the first
// Reset after the loss, not at this call.
void GfxDevice::SimulateDeviceLoss(std::uint32_t failMilliseconds)
{
    ContextScope scope(*m_core);
    m_core->lost = true;
    m_core->lossReported = false;
    m_core->resetAttempted = false;
    m_core->resetFailMilliseconds = failMilliseconds;
}

GfxResult GfxDevice::Reset(GfxPresentParameters* parameters)
{
    if (parameters == nullptr)
        return D3DERR_INVALIDCALL;
    ContextScope scope(*m_core);
    if (m_core->lost) {
        const std::uint32_t now = GetTickCount();
        if (!m_core->resetAttempted) {
            m_core->resetAttempted = true;
            m_core->firstResetAttempt = now;
        }
        // With 500 milliseconds and a first attempt at 1000, attempts up to 1499 fail and one at
        // 1500 goes on. The unsigned difference stays right when the tick count wraps past zero.
        if (now - m_core->firstResetAttempt < m_core->resetFailMilliseconds)
            return D3DERR_DEVICELOST;
    }
    GfxPresentParameters wanted = *parameters;
    // A size of 0 means the window's. Each side is filled in separately and is at least 1, since a
    // window may report 0.
    if (wanted.BackBufferWidth == 0 || wanted.BackBufferHeight == 0) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(m_core->window), &width, &height);
        wanted.BackBufferWidth = wanted.BackBufferWidth == 0 ? static_cast<std::uint32_t>(std::max(width, 1)) : wanted.BackBufferWidth;
        wanted.BackBufferHeight = wanted.BackBufferHeight == 0 ? static_cast<std::uint32_t>(std::max(height, 1)) : wanted.BackBufferHeight;
    }
    if (wanted.BackBufferFormat == D3DFMT_UNKNOWN)
        wanted.BackBufferFormat = D3DFMT_X8R8G8B8;
    // Checked before anything is released, so a refused format leaves the old targets in use.
    const GfxInternal::FormatInfo* format = GfxInternal::FindFormat(wanted.BackBufferFormat);
    if (format == nullptr || !format->renderTarget)
        return D3DERR_INVALIDCALL;
    // The window cannot be changed by a reset; whatever handle the caller passes is replaced by
    // the current one.
    wanted.hDeviceWindow = m_core->parameters.hDeviceWindow;
    // What is recorded draws into the old targets first; the next frame is drawn whatever it is.
    m_core->RunRecorded();
    m_core->ForgetLastFrame();
    // The old targets go before the new ones are made, so that both sets need not fit into memory
    // at once.
    m_core->ReleaseSwapChainTargets();
    m_core->parameters = wanted;
    GfxResult result = D3D_OK;
    const bool created = m_core->CreateSwapChainTargets(result);
    m_core->DropSpareTargets();
    // The old targets are gone by now, so the device stays lost until another Reset succeeds. The
    // caller's parameters are left as they were.
    if (!created) {
        m_core->lost = true;
        m_core->lossReported = true;
        return result;
    }
    // Every interval other than immediate waits for one vertical blank, including those that ask
    // for more.
    SDL_GL_SetSwapInterval(wanted.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    BlitToWindow(*m_core, true);
    m_core->lost = false;
    *parameters = wanted;
    return D3D_OK;
}

GfxResult GfxDevice::GetDirect3D(Direct3D** direct3D)
{
    if (direct3D == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and has to release it.
    m_direct3D.AddRef();
    *direct3D = &m_direct3D;
    return D3D_OK;
}

GfxResult GfxDevice::GetDeviceCaps(GfxCaps* caps)
{
    return m_direct3D.GetDeviceCaps(0, D3DDEVTYPE_HAL, caps);
}

GfxResult GfxDevice::BeginScene()
{
    GfxInternal::DeviceLock lock(*m_core);
    // A scene is open while sceneThread holds an id. A second BeginScene fails, whichever thread
    // makes it.
    if (m_core->sceneThread != std::thread::id())
        return D3DERR_INVALIDCALL;
    m_core->sceneThread = std::this_thread::get_id();
    return D3D_OK;
}

GfxResult GfxDevice::EndScene()
{
    GfxInternal::DeviceLock lock(*m_core);
    // Only the thread that began the scene can end it. With no scene open the stored id is the
    // empty one, which no running thread has, so that case fails too.
    if (m_core->sceneThread != std::this_thread::get_id())
        return D3DERR_INVALIDCALL;
    m_core->sceneThread = std::thread::id();
    return D3D_OK;
}

GfxResult GfxDevice::Clear(std::uint32_t count, const GfxRect* rects, std::uint32_t flags, std::uint32_t color, float z,
                           std::uint32_t stencil)
{
    // The low three bits stand for target, depth and stencil; a clear that names none of them is
    // refused.
    if ((count != 0 && rects == nullptr) || (flags & 7) == 0)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    DeviceCore& core = *m_core;
    // Looked at under the lock, as another thread could change the depth surface between this
    // check and the snapshot.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && core.live.depthSurface == nullptr)
        return D3DERR_INVALIDCALL;
    GfxInternal::FrameCommand command(GfxInternal::FrameCommand::Kind::Clear);
    command.state = core.Snapshot();
    // The rectangles are copied because the command may run after the caller's array is gone.
    if (count != 0)
        command.rects.assign(rects, rects + count);
    command.flags = flags;
    command.color = color;
    command.z = z;
    command.stencil = stencil;
    core.Submit(std::move(command));
    return D3D_OK;
}

// All four arguments are ignored: the whole back buffer goes to the device's window.
GfxResult GfxDevice::Present(const GfxRect*, const GfxRect*, const void*, const void*)
{
    GfxInternal::DeviceLock lock(*m_core);
    DeviceCore& core = *m_core;
    // The recorded commands still run, so uploads and drawing that later frames build on are not
    // lost. Forgetting the last frame makes the next one draw even if its key is the same.
    if (core.lost) {
        core.RunRecorded();
        core.ResetFrame();
        core.ForgetLastFrame();
        core.DropSpareTargets();
        return D3DERR_DEVICELOST;
    }
    // Asked for before EndFrame, because the size is part of the frame's key.
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(core.window), &width, &height);
    // The window keeps showing the last frame drawn when this one is the same.
    if (core.EndFrame(width, height)) {
        core.BindContext();
        if (!ShowPart(core, width, height)) {
            BlitToWindow(core, false, width, height);
            SDL_GL_SwapWindow(static_cast<SDL_Window*>(core.window));
        }
        // Counted once shown, for those who watch the window.
        GfxInternal::FrameRecorder::Counters::Count(core.frame.counters.drawnFrames);
    }
    // Done after repeated frames as well, so spare targets do not pile up while nothing is drawn.
    core.DropSpareTargets();
    return D3D_OK;
}

void GfxDevice::SetFrameArea(const GfxRect* area, GfxSurface* frameTarget)
{
    GfxInternal::DeviceLock lock(*m_core);
    DeviceCore& core = *m_core;
    // The old area is dropped before any check, so a refused request leaves the frame to be drawn
    // whole.
    core.frameArea.reset();
    core.frameAreaTarget = nullptr;
    // The scissor box depends on the area and has to be applied anew.
    core.statesDirty = true;
    // What already ran drew whole; the back buffer must hold the whole of the last frame for
    // the rest of the picture to stay right.
    if (area == nullptr || core.frame.running || !core.backBufferWhole || core.backBuffer == nullptr)
        return;
    const GfxInternal::TextureData& back = core.backBuffer->Data();
    const GfxRect bounds{0, 0, static_cast<std::int32_t>(back.levels[0].width),
                         static_cast<std::int32_t>(back.levels[0].height)};
    GfxRect clipped = GfxInternal::IntersectRects(*area, bounds);
    // An area outside the back buffer can come out inverted, for example left 700 and right 640.
    // Moving right to 700 makes it empty, which ShowPart takes as nothing to copy.
    if (clipped.right < clipped.left)
        clipped.right = clipped.left;
    if (clipped.bottom < clipped.top)
        clipped.bottom = clipped.top;
    core.frameArea = clipped;
    core.frameAreaTarget = frameTarget != nullptr ? &frameTarget->GetTexture() : nullptr;
}

void GfxDevice::SetFrameReuse(bool enabled)
{
    GfxInternal::DeviceLock lock(*m_core);
    DeviceCore& core = *m_core;
    core.frame.reuse = enabled;
    // RunRecorded leaves an empty queue recording, so running is also set by hand; the rest of
    // this frame then executes directly. Switching reuse on in a running frame takes effect when
    // ResetFrame starts the next one.
    if (!enabled) {
        core.RunRecorded();
        core.frame.running = true;
    }
    core.ForgetLastFrame();
}

// Takes no lock, so another thread can call it without waiting for a frame in progress. The
// release store pairs with the exchange in EndFrame.
void GfxDevice::RequestRedraw()
{
    m_core->frame.redrawRequested.store(true, std::memory_order_release);
}

GfxFrameCounters GfxDevice::GetFrameCounters()
{
    // The counters are loaded one after another without the lock, so a frame finishing in between
    // can show in some and not in others.
    const GfxInternal::FrameRecorder::Counters& counters = m_core->frame.counters;
    return GfxFrameCounters{counters.drawnFrames.load(std::memory_order_acquire),
                            counters.reusedFrames.load(std::memory_order_acquire),
                            counters.commands.load(std::memory_order_acquire),
                            counters.partFrames.load(std::memory_order_acquire),
                            counters.partCopies.load(std::memory_order_acquire)};
}

GfxResult GfxDevice::ReadWindowPixels(const GfxRect& rect, std::vector<std::uint32_t>& pixels)
{
    ContextScope scope(*m_core);
    // Running the queue early means that this frame is drawn and shown, even if it repeats the
    // last one.
    m_core->RunRecorded();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_core->window), &width, &height);
    if (!Inside(rect, GfxRect{0, 0, width, height}))
        return D3DERR_INVALIDCALL;
    const std::int32_t w = rect.right - rect.left;
    const std::int32_t h = rect.bottom - rect.top;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(w) * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must be packed without gaps, since the copy below steps through them by w alone.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // GL counts from the bottom: at height 480 a rectangle from 10 to 30 is read from row 450, 20
    // rows high. Each pixel arrives as one integer with alpha in the top byte and blue in the
    // lowest.
    glReadPixels(rect.left, height - rect.bottom, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    pixels.resize(rows.size());
    // GL delivers the lowest row first, so the order is reversed: with h = 20, output row 0 comes
    // from row 19.
    for (std::int32_t y = 0; y < h; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(h - 1 - y) * w, w, pixels.data() + static_cast<std::size_t>(y) * w);
    return D3D_OK;
}

GfxResult GfxDevice::GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, std::uint32_t, GfxSurface** surface)
{
    // There is one swap chain with one back buffer, so any index but 0 is refused.
    if (surface == nullptr || swapChain != 0 || index != 0)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    *surface = nullptr;
    if (m_core->backBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    return m_core->backBuffer->GetSurfaceLevel(0, surface);
}

GfxResult GfxDevice::GetDepthStencilSurface(GfxSurface** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    // Pointer and reference are taken under one lock, or another thread could release the surface
    // in between. The caller releases what it gets; with no surface set, the output is null.
    GfxInternal::DeviceLock lock(*m_core);
    *surface = m_core->live.depthSurface;
    if (*surface == nullptr)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

GfxResult GfxDevice::GetRenderTarget(std::uint32_t index, GfxSurface** surface)
{
    if (surface == nullptr || index >= 4)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    *surface = m_core->live.renderTargets[index];
    if (*surface == nullptr)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

GfxResult GfxDevice::SetRenderTarget(std::uint32_t index, GfxSurface* surface)
{
    // Slot 0 must always hold a target, because viewport and scissor are derived from it; slots 1
    // to 3 may be emptied with null.
    if (index >= 4 || (index == 0 && surface == nullptr))
        return D3DERR_INVALIDCALL;
    if (surface != nullptr && (surface->GetTexture().Data().usage & D3DUSAGE_RENDERTARGET) == 0)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    GfxInternal::DrawState& live = m_core->live;
    Hold(live.renderTargets[index], surface);
    // A new main target resets viewport and scissor to its full size, so a caller wanting others
    // has to set them after this call.
    if (index == 0) {
        live.viewport = FullViewport(surface);
        live.scissor = WholeRect(surface);
    }
    m_core->StateChanged();
    return D3D_OK;
}

GfxResult GfxDevice::SetDepthStencilSurface(GfxSurface* surface)
{
    // Null is allowed and removes the depth surface; Clear then refuses depth and stencil flags.
    if (surface != nullptr && (surface->GetTexture().Data().usage & D3DUSAGE_DEPTHSTENCIL) == 0)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    Hold(m_core->live.depthSurface, surface);
    m_core->StateChanged();
    return D3D_OK;
}

GfxResult GfxDevice::GetViewport(GfxViewport* viewport)
{
    if (viewport == nullptr)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    *viewport = m_core->live.viewport;
    return D3D_OK;
}

GfxResult GfxDevice::SetViewport(const GfxViewport* viewport)
{
    if (viewport == nullptr)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    m_core->live.viewport = *viewport;
    m_core->StateChanged();
    return D3D_OK;
}

GfxResult GfxDevice::SetScissorRect(const GfxRect* rect)
{
    if (rect == nullptr)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    m_core->live.scissor = *rect;
    m_core->StateChanged();
    return D3D_OK;
}

GfxResult GfxDevice::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest, const GfxRect* destRect,
                                 std::uint32_t filter)
{
    if (source == nullptr || dest == nullptr)
        return D3DERR_INVALIDCALL;
    GfxInternal::TextureData& from = source->GetTexture().Data();
    GfxInternal::TextureData& to = dest->GetTexture().Data();
    // The source needs texels in GL, and the destination has to be one the device draws into.
    // Depth can be copied only to depth, and colour only to colour.
    if (!from.HasGlTexture() || !to.IsDrawnByDevice() || from.format->depthStencil != to.format->depthStencil)
        return D3DERR_INVALIDCALL;
    const GfxRect sourceArea = sourceRect != nullptr ? *sourceRect : WholeRect(source);
    const GfxRect destArea = destRect != nullptr ? *destRect : WholeRect(dest);
    if (!Inside(sourceArea, WholeRect(source)) || !Inside(destArea, WholeRect(dest)))
        return D3DERR_INVALIDCALL;
    const bool depth = from.format->depthStencil;
    // A depth copy may move its area but not scale it, as blended depth values would belong to no
    // surface.
    if (depth && (sourceArea.right - sourceArea.left != destArea.right - destArea.left ||
                  sourceArea.bottom - sourceArea.top != destArea.bottom - destArea.top))
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    GfxInternal::FrameCommand command(GfxInternal::FrameCommand::Kind::Copy);
    // The command keeps both surfaces until it has run, since the caller may release them right
    // after this call.
    command.source = GfxInternal::Held<GfxSurface>(source);
    command.dest = GfxInternal::Held<GfxSurface>(dest);
    command.sourceRect = sourceArea;
    command.destRect = destArea;
    command.filter = filter;
    m_core->Submit(std::move(command));
    return D3D_OK;
}

GfxResult GfxDevice::GetRenderTargetData(GfxSurface* renderTarget, GfxSurface* dest)
{
    if (renderTarget == nullptr || dest == nullptr)
        return D3DERR_INVALIDCALL;
    GfxInternal::TextureData& from = renderTarget->GetTexture().Data();
    GfxInternal::TextureData& to = dest->GetTexture().Data();
    const GfxInternal::TextureLevel& source = from.levels[renderTarget->GetLevel()];
    GfxInternal::TextureLevel& target = to.levels[dest->GetLevel()];
    // The texels are copied unchanged, so format and size must match, and the destination must be
    // one that keeps a CPU copy.
    if ((from.usage & D3DUSAGE_RENDERTARGET) == 0 || to.IsDrawnByDevice() || from.format != to.format ||
        source.width != target.width || source.height != target.height)
        return D3DERR_INVALIDCALL;
    ContextScope scope(*m_core);
    // The queue may still hold draws into this target; without running them the read would return
    // older contents.
    m_core->RunRecorded();
    // The device comes first and the texture lock second, as in UpdateTexture. Taking them the
    // other way round elsewhere could deadlock.
    std::lock_guard guard(to.lock);
    if (target.locked)
        return D3DERR_INVALIDCALL;
    if (!m_core->ReadLevel(from, renderTarget->GetLevel(), target.cpu.data()))
        return D3DERR_INVALIDCALL;
    if (to.HasGlTexture()) {
        m_core->UploadLevel(to, dest->GetLevel(),
                            GfxRect{0, 0, static_cast<std::int32_t>(target.width), static_cast<std::int32_t>(target.height)});
        // The frame key knows a texture's contents by this count; without the step a frame drawn
        // from the new texels could pass for a repeat.
        ++to.version;
    }
    return D3D_OK;
}

GfxResult GfxDevice::UpdateTexture(GfxTexture* source, GfxTexture* dest)
{
    if (source == nullptr || dest == nullptr)
        return D3DERR_INVALIDCALL;
    GfxInternal::TextureData& from = source->Data();
    GfxInternal::TextureData& to = dest->Data();
    if (from.pool != D3DPOOL_SYSTEMMEM || from.format != to.format || from.levels[0].width != to.levels[0].width ||
        from.levels[0].height != to.levels[0].height || to.format->depthStencil)
        return D3DERR_INVALIDCALL;
    ContextScope scope(*m_core);
    // Recorded draws that use the destination have to run before its texels are replaced.
    m_core->RunRecorded();
    ++to.version;
    // Locks both textures together without risk of deadlock, even if another thread updates in the
    // opposite direction.
    std::scoped_lock guard(from.lock, to.lock);
    // Only levels that both textures have are copied: with 5 in the source and 3 in the
    // destination, the first 3.
    const std::size_t levels = std::min(from.levels.size(), to.levels.size());
    for (std::size_t i = 0; i < levels; ++i) {
        GfxInternal::TextureLevel& target = to.levels[i];
        target.cpu = from.levels[i].cpu;
        m_core->UploadLevel(to, static_cast<std::uint32_t>(i),
                            GfxRect{0, 0, static_cast<std::int32_t>(target.width), static_cast<std::int32_t>(target.height)});
        // A target texture keeps its texels in GL; its CPU copy is made on lock.
        if (to.IsDrawnByDevice())
            target.cpu.clear();
    }
    return D3D_OK;
}

GfxResult GfxDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                   GfxFormat format, std::uint32_t pool, GfxTexture** texture)
{
    if (texture == nullptr)
        return D3DERR_INVALIDCALL;
    ContextScope scope(*m_core);
    GfxResult result = D3D_OK;
    *texture = m_core->NewTexture(width, height, levels, usage, format, pool, m_core, result);
    return result;
}

GfxResult GfxDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t, std::uint32_t pool,
                                        GfxVertexBuffer** buffer)
{
    constexpr std::uint32_t kMaxLength = 256u * 1024 * 1024;
    if (buffer == nullptr || length == 0 || length > kMaxLength)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    auto data = std::make_unique<GfxInternal::VertexBufferData>();
    data->core = m_core;
    data->usage = usage;
    data->pool = pool;
    data->length = length;
    // A system memory buffer gets no GL object, and DrawPrimitive refuses a stream whose glBuffer
    // is 0.
    if (pool != D3DPOOL_SYSTEMMEM) {
        ContextScope scope(*m_core);
        glGenBuffers(1, &data->glBuffer);
        // A dynamic buffer gets its storage when it is first written or drawn: software drivers
        // zero-fill it at once, and a ring of megabytes that nothing has drawn with yet would
        // cost that memory for nothing.
        if ((usage & D3DUSAGE_DYNAMIC) == 0) {
            m_core->AllocateStorage(*data, data->length);
            if (glGetError() == GL_OUT_OF_MEMORY) {
                // No GfxVertexBuffer owns the name yet, so it is deleted here or it would leak.
                glDeleteBuffers(1, &data->glBuffer);
                return D3DERR_OUTOFVIDEOMEMORY;
            }
        }
        m_core->inputDirty = true;
    }
    *buffer = new GfxVertexBuffer(std::move(data));
    return D3D_OK;
}

GfxResult GfxDevice::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** declaration)
{
    if (elements == nullptr || declaration == nullptr)
        return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    constexpr std::uint32_t kMaxElements = 64;
    std::uint32_t count = 0;
    // The list ends at an element with stream 0xFF, which is not counted. The limit stops the
    // search when that mark is absent: 63 elements and the mark pass, 64 without it are refused.
    while (count < kMaxElements && elements[count].Stream != 0xFF) {
        const GfxVertexElement& element = elements[count];
        if (element.Type > D3DDECLTYPE_UBYTE4)
            return D3DERR_INVALIDCALL;
        ++count;
    }
    if (count == kMaxElements)
        return D3DERR_INVALIDCALL;
    *declaration = new GfxVertexDeclaration(elements, count);
    return D3D_OK;
}

GfxResult GfxDevice::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    GfxInternal::DeviceLock lock(*m_core);
    // Setting the same declaration again is skipped, which lets the following commands go on
    // sharing the current snapshot.
    if (m_core->live.declaration != declaration) {
        HoldResource(m_core->live.declaration, declaration);
        m_core->StateChanged();
    }
    return D3D_OK;
}

GfxResult GfxDevice::SetStreamSource(std::uint32_t stream, GfxVertexBuffer* buffer, std::uint32_t offset,
                                     std::uint32_t stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    GfxInternal::StreamSource& source = m_core->live.stream;
    // The three values are compared together, since a change of offset or stride alone needs a new
    // snapshot too. A null buffer is accepted here and refused when drawing.
    if (source.buffer != buffer || source.offset != offset || source.stride != stride) {
        HoldResource(source.buffer, buffer);
        source.offset = offset;
        source.stride = stride;
        m_core->StateChanged();
    }
    return D3D_OK;
}

GfxResult GfxDevice::DrawPrimitive(std::uint32_t type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    std::uint32_t vertices = 0;
    switch (type) {
    case D3DPT_POINTLIST: vertices = primitiveCount; break;
    case D3DPT_LINELIST: vertices = primitiveCount * 2; break;
    case D3DPT_LINESTRIP: vertices = primitiveCount + 1; break;
    case D3DPT_TRIANGLELIST: vertices = primitiveCount * 3; break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: vertices = primitiveCount + 2; break;
    default: return D3DERR_INVALIDCALL;
    }
    // Comes after the type check, so a bad type fails even with nothing to draw. Going on would
    // make a strip of no triangles ask for 2 vertices.
    if (primitiveCount == 0)
        return D3D_OK;
    GfxInternal::DeviceLock lock(*m_core);
    DeviceCore& core = *m_core;
    const GfxInternal::StreamSource& stream = core.live.stream;
    if (core.program == 0 || core.live.declaration == nullptr || stream.buffer == nullptr || stream.stride == 0)
        return D3DERR_INVALIDCALL;
    const GfxInternal::VertexBufferData& data = stream.buffer->Data();
    // Offset 100, start vertex 4, 6 vertices and stride 20 end at byte 300, which may equal the
    // length but not pass it. In 32 bits a large start vertex could wrap round to a small end.
    const std::uint64_t end = static_cast<std::uint64_t>(stream.offset) +
                              (static_cast<std::uint64_t>(startVertex) + vertices) * stream.stride;
    if (data.glBuffer == 0 || end > data.length)
        return D3DERR_INVALIDCALL;
    GfxInternal::FrameCommand command(GfxInternal::FrameCommand::Kind::Draw);
    // The draw keeps the state as it is now; setters called later do not affect it.
    command.state = core.Snapshot();
    command.primitiveType = type;
    command.startVertex = startVertex;
    command.primitiveCount = primitiveCount;
    core.Submit(std::move(command));
    return D3D_OK;
}

GfxResult GfxDevice::SetRenderState(GfxRenderState state, std::uint32_t value)
{
    const GfxRenderStateValue one{state, value};
    return SetRenderStates(&one, 1);
}

GfxResult GfxDevice::SetRenderStates(const GfxRenderStateValue* values, std::size_t count)
{
    if (count != 0 && values == nullptr)
        return D3DERR_INVALIDCALL;
    const GfxRenderStateValue* const end = values + count;
    // The whole batch is checked before any value is written, so a bad entry leaves the state
    // untouched.
    if (std::any_of(values, end, [](const GfxRenderStateValue& set) { return set.state >= kRenderStateCount; }))
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    bool changed = false;
    for (const GfxRenderStateValue* set = values; set != end; ++set) {
        std::uint32_t& live = m_core->live.states[set->state];
        // StateChanged is called once for the batch, and not at all if each value was already set,
        // so repeated settings cost no new snapshot.
        changed = changed || live != set->value;
        live = set->value;
    }
    if (changed)
        m_core->StateChanged();
    return D3D_OK;
}

GfxResult GfxDevice::GetRenderState(GfxRenderState state, std::uint32_t* value)
{
    if (state >= kRenderStateCount || value == nullptr)
        return D3DERR_INVALIDCALL;
    GfxInternal::DeviceLock lock(*m_core);
    *value = m_core->live.states[state];
    return D3D_OK;
}

// The group goes to GL at once, while draws may still wait in the queue, so it need not enclose
// the draws issued between begin and end. EndEvent tests the same flag, which keeps pushes and
// pops matched.
void GfxDevice::BeginEvent(const wchar_t* name)
{
    if (!m_core->hasDebug)
        return;
    ContextScope scope(*m_core);
    const std::string text = Narrow(name);
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, static_cast<GLsizei>(text.size()), text.c_str());
}

void GfxDevice::EndEvent()
{
    if (!m_core->hasDebug)
        return;
    ContextScope scope(*m_core);
    glPopDebugGroup();
}

void GfxDevice::SetMarker(const wchar_t* name)
{
    if (!m_core->hasDebug)
        return;
    ContextScope scope(*m_core);
    const std::string text = Narrow(name);
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 0, GL_DEBUG_SEVERITY_NOTIFICATION,
                         static_cast<GLsizei>(text.size()), text.c_str());
}

namespace {

// Returns a shared pointer that keeps the core alive for the length of the marker call, or null
// when no device has been made or the last one's core is gone.
std::shared_ptr<DeviceCore> MarkerDevice()
{
    std::lock_guard guard(s_markerDeviceLock);
    return s_markerDevice.lock();
}

} // namespace

// The colour argument is ignored, and without a device or debug support the call does nothing.
void D3DPERF_BeginEvent(std::uint32_t, const wchar_t* name)
{
    if (const auto core = MarkerDevice(); core && core->hasDebug) {
        ContextScope scope(*core);
        const std::string text = Narrow(name);
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, static_cast<GLsizei>(text.size()), text.c_str());
    }
}

void D3DPERF_EndEvent()
{
    if (const auto core = MarkerDevice(); core && core->hasDebug) {
        ContextScope scope(*core);
        glPopDebugGroup();
    }
}

void D3DPERF_SetMarker(std::uint32_t, const wchar_t* name)
{
    if (const auto core = MarkerDevice(); core && core->hasDebug) {
        ContextScope scope(*core);
        const std::string text = Narrow(name);
        glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 0, GL_DEBUG_SEVERITY_NOTIFICATION,
                             static_cast<GLsizei>(text.size()), text.c_str());
    }
}

} // namespace Platform
