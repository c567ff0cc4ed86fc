/*
 * Carries out Direct3D 9 style commands with OpenGL on one context that threads use by turns.
 * Enter and Leave hand out the device and its context; Execute then runs clears, draws, copies and
 * buffer writes, and a draw brings framebuffer, states, alpha test, buffer storage and vertex
 * input up to date in that order. Caches of what GL last received skip repeated calls, so code
 * that changes GL behind them must set the matching dirty flag. Texture creation, spare render
 * targets, read-back and the pass that shows the back buffer in the window share the same context.
 */
#include "platform/gfx/internal/DeviceCore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxVertexBuffer.h"
#include "platform/gfx/internal/EffectDescription.h"
#include "platform/gfx/internal/GfxFormats.h"
#include "platform/kernel/SlimReaderWriterLock.h"
#include "platform/window/SdlWindow.h"

namespace Platform::GfxInternal {
namespace {

// Texture management binds on a unit of its own, so it never disturbs what an effect bound.
constexpr GLenum kManagementUnit = GL_TEXTURE0 + 31;
// A dynamic buffer's first GL storage: what the sprites of the first frames fill (the splash
// screen's and a level's board, about 0.6 MB).
constexpr std::uint64_t kFirstDynamicStorage = 1024u * 1024;

// Vertices a draw of a validated primitive type reads.
std::uint64_t DrawnVertices(std::uint32_t type, std::uint64_t primitives)
{
    // The default covers triangle strips and fans, where each triangle after the first adds one
    // vertex: 10 triangles read 12 vertices. Counting in 64 bits keeps the products from wrapping.
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    default: return primitives + 2;
    }
}

// SDL keeps the current GL window and context of every thread that makes one current, and frees
// that state by itself only on threads it started. A thread that takes the context here hands
// SDL's state for it back when the thread ends.
struct SdlThreadState {
    SdlThreadState() = default;
    SdlThreadState(const SdlThreadState&) = delete;
    SdlThreadState& operator=(const SdlThreadState&) = delete;
    ~SdlThreadState() { SDL_TLSCleanup(); }
};

void ReleaseSdlStateAtThreadEnd()
{
    // Built when a thread first passes here and destroyed when that thread ends, which runs
    // SDL_TLSCleanup on the very thread whose state it frees. The cast only keeps the compiler
    // from reporting an unused variable.
    thread_local SdlThreadState state;
    static_cast<void>(state);
}

// The device whose context this thread keeps between calls inside its scene. Another thread
// waits in Enter for that context until this thread's next call; should this thread block on a
// lock that the waiting thread holds, neither would go on, so the context goes back first.
thread_local std::weak_ptr<DeviceCore> t_keptContext;
// Leave compares this address to see whether the device is already noted, without locking the weak
// pointer. It is never dereferenced; access goes through t_keptContext, which yields null once the
// device is gone.
constinit thread_local const DeviceCore* t_keptContextCore = nullptr;

// Runs as the hook just before this thread blocks on a lock. The notes and the hook are cleared
// before the device is called, so the locking done there cannot lead back here, and the shared
// pointer keeps the device alive until the call returns.
void LetThisThreadsContextGo()
{
    const std::shared_ptr<DeviceCore> core = t_keptContext.lock();
    t_keptContext.reset();
    t_keptContextCore = nullptr;
    Platform::SetBeforeBlockingHook(nullptr);
    if (core)
        core->LetKeptContextGo();
}

GLenum CompareFunction(std::uint32_t value)
{
    // The default serves D3DCMP_ALWAYS and also values outside the enumeration, such as 0, so an
    // unset function lets everything pass.
    switch (value) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum StencilOperation(std::uint32_t value)
{
    // The names cross over: D3D's INCRSAT and DECRSAT stop at the ends of the range, which GL
    // calls plain INCR and DECR, while D3D's INCR and DECR wrap around, which GL marks with WRAP.
    // Unknown values keep the stencil as it is.
    switch (value) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum BlendFactor(std::uint32_t value)
{
    // The SRC1 factors read the fragment shader's second colour output (dual-source blending), so
    // they need a program that writes one. A value without a case, 0 included, counts as one.
    switch (value) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    case D3DBLEND_SRCCOLOR2: return GL_SRC1_COLOR;
    case D3DBLEND_INVSRCCOLOR2: return GL_ONE_MINUS_SRC1_COLOR;
    case 18: return GL_SRC1_ALPHA;
    case 19: return GL_ONE_MINUS_SRC1_ALPHA;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(std::uint32_t value)
{
    // With MIN and MAX GL ignores the blend factors; an unknown value, 0 included, means addition.
    switch (value) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

float FloatBits(std::uint32_t value)
{
    // Render states are stored as integers, and the float ones among them as raw bits: 0x3F800000
    // comes back as 1.0. memcpy does this without breaking the aliasing rules, as a pointer cast
    // would.
    float result;
    static_assert(sizeof(result) == sizeof(value));
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

void ScissorBox(const GfxRect& rect)
{
    // glScissor rejects a negative size with an error and would leave the previous box in force.
    // Clamping turns an inverted rectangle into an empty box: left 100 and right 80 give width 0,
    // and nothing is drawn.
    glScissor(rect.left, rect.top, std::max(rect.right - rect.left, 0), std::max(rect.bottom - rect.top, 0));
}

// An uncovered, shown or resized window needs its picture again even when the frame is the same.
int RedrawOnWindowEvent(void* userData, SDL_Event* event)
{
    // SDL calls an event watch when the event is added, possibly on another thread than the one
    // that draws, so the callback does no GL work and only raises an atomic flag. Events of other
    // windows are passed over by id. SDL ignores the return value of a watch.
    auto* core = static_cast<DeviceCore*>(userData);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != core->windowId)
        return 0;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        core->frame.redrawRequested.store(true, std::memory_order_release);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

std::uint32_t MipCount(std::uint32_t width, std::uint32_t height)
{
    // Counts the halvings of the longer side down to 1, plus the full-size level: 256 x 64 goes
    // 256, 128, 64, 32, 16, 8, 4, 2, 1 and gives 9. The shorter side plays no part, as it stays at
    // 1 once it gets there.
    std::uint32_t count = 1;
    std::uint32_t size = std::max(width, height);
    while (size > 1) {
        size >>= 1;
        ++count;
    }
    return count;
}

std::uint32_t TextureData::Pitch(std::uint32_t level) const
{
    // Bytes from one row of the CPU copy to the next. Rows are packed without padding, so a level
    // 5 pixels wide with 2 bytes per pixel has a pitch of 10.
    return levels[level].width * format->bytesPerPixel;
}

DeviceCore::~DeviceCore()
{
    // The watch goes first, as its callback holds a bare pointer to this object and could
    // otherwise run on a half-destroyed one. The GL objects follow while their context still
    // exists, then the context, the window it was made for, and the video system last.
    if (windowId != 0)
        SDL_DelEventWatch(RedrawOnWindowEvent, this);
    if (context != nullptr) {
        {
            // Deleting GL names needs the context current on this thread. The inner block ends the
            // scope before the context itself is deleted.
            ContextScope scope(*this);
            const GLuint framebuffers[] = {drawFramebuffer, readFramebuffer, blitFramebuffer};
            glDeleteFramebuffers(3, framebuffers);
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteVertexArrays(1, &windowVertexArray);
            glDeleteSamplers(1, &windowSampler);
            glDeleteProgram(windowProgram);
            for (const SpareTarget& spare : spareTargets)
                glDeleteTextures(1, &spare.name);
            spareTargets.clear();
        }
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    }
    // A window that belongs to someone else is left standing.
    if (ownsWindow && window != nullptr)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    if (videoAcquired)
        ReleaseVideo();
}

void DeviceCore::WatchWindowEvents()
{
    // Needs an existing window. SDL answers 0 for one it does not know; then no watch is added,
    // and the destructor, which tests the same id, removes none.
    windowId = SDL_GetWindowID(static_cast<SDL_Window*>(window));
    if (windowId != 0)
        SDL_AddEventWatch(RedrawOnWindowEvent, this);
}

// Takes the device for this thread, waiting while another has it, and may be nested: each Enter
// needs its own Leave. `owner` is the thread inside a call, `bound` the thread on which the
// context is current, and the two can differ between calls. Without bindContext the thread holds
// the device but leaves the context alone until BindContext asks for it.
void DeviceCore::Enter(bool bindContext)
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock lock(gate);
    if (owner != me) {
        // Two things can be in the way: a thread inside a call, or a thread that left but kept the
        // context for its scene. A context can be current on only one thread at a time, and only
        // that thread can let it go, so this one has to wait. The count of waiters is what tells
        // the other thread's Leave to give the context up.
        while (owner != std::thread::id() || (bound != std::thread::id() && bound != me)) {
            ++waiters;
            gateFree.wait(lock);
            --waiters;
        }
        owner = me;
        depth = 0;
    }
    // Counts nested calls: Enter, Enter, Leave leaves the depth at 1, and the device stays with
    // this thread until the second Leave.
    ++depth;
    if (bindContext)
        BindLocked();
}

// Must be called between Enter and Leave. It is cheap when the context is already here, which
// matters because Execute calls it for each command.
void DeviceCore::BindContext()
{
    // Only the lock's holder changes `bound`, so reading it here needs no lock.
    if (bound == std::this_thread::get_id())
        return;
    std::lock_guard lock(gate);
    BindLocked();
}

void DeviceCore::BindLocked()
{
    // The caller holds `gate`. A device without a context is passed over, so Enter also works
    // before one is made and after it has gone.
    const std::thread::id me = std::this_thread::get_id();
    if (bound != me && context != nullptr) {
        ReleaseSdlStateAtThreadEnd();
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context));
        bound = me;
    }
}

void DeviceCore::Leave()
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock lock(gate);
    // Only the outermost Leave hands anything back.
    if (--depth > 0)
        return;
    owner = std::thread::id();
    // Outside a scene the context goes back at once, so any thread can take it; inside one the
    // scene's thread keeps it until another thread asks, or until it blocks on a lock.
    if (bound == me && (sceneThread != me || waiters > 0)) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
        bound = std::thread::id();
    } else if (bound == me && t_keptContextCore != this) {
        // Noted once per thread and device: while t_keptContextCore still names this device, the
        // note and the hook are in place from an earlier call. A thread that turns to another
        // device replaces the note with that one.
        t_keptContext = self;
        t_keptContextCore = this;
        Platform::SetBeforeBlockingHook(&LetThisThreadsContextGo);
    }
    lock.unlock();
    // Wakes all waiters, because each tests the condition for itself; after a kept context those
    // on other threads simply wait again.
    gateFree.notify_all();
}

// Called through the blocking hook, on the thread that may still hold the context. The note behind
// the hook can be out of date, as Leave may have given the context up since, so the state is
// checked again under the lock.
void DeviceCore::LetKeptContextGo()
{
    std::unique_lock lock(gate);
    // Inside a call of its own the thread still works with the context.
    if (owner != std::thread::id() || bound != std::this_thread::get_id())
        return;
    // SDL can unbind a context only on the thread where it is current; the check above made sure
    // that this is that thread.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
    bound = std::thread::id();
    lock.unlock();
    gateFree.notify_all();
}

void DeviceCore::SetDefaultStates()
{
    std::array<std::uint32_t, kRenderStateCount>& states = live.states;
    states.fill(0);
    // The depth test starts on only if the device was created with a depth surface of its own.
    states[D3DRS_ZENABLE] = parameters.EnableAutoDepthStencil != 0 ? D3DZB_TRUE : D3DZB_FALSE;
    states[D3DRS_FILLMODE] = D3DFILL_SOLID;
    states[D3DRS_ZWRITEENABLE] = 1;
    states[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    states[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    states[D3DRS_CULLMODE] = D3DCULL_CCW;
    states[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    states[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    states[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    states[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    states[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    states[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    states[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    states[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    states[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    states[D3DRS_COLORWRITEENABLE] = 0xF;
    states[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    states[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
    states[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    states[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    states[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    states[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    states[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    states[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    states[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    // Tells the recording side that `live` no longer matches the last snapshot taken of it.
    StateChanged();
}

// Attaches the state's colour targets and depth surface to the one framebuffer used for drawing,
// touching only what differs from the last call. Attachments are compared by the texture's serial
// and level rather than by GL name, since GL may give a deleted texture's name to a new one.
void DeviceCore::ApplyFramebuffer(const DrawState& state, bool depthUsed)
{
    // Bound on each call, even if no attachment changes, because copies, reads and the window pass
    // leave framebuffer 0 bound.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    // A dirty framebuffer ignores the cache for this one call and sets every attachment again.
    const bool refresh = framebufferDirty;
    framebufferDirty = false;
    bool drawBuffersChanged = refresh;
    for (std::uint32_t i = 0; i < 4; ++i) {
        AttachedLevel wanted;
        GLuint name = 0;
        if (GfxSurface* target = state.renderTargets[i]) {
            const TextureData& data = target->GetTexture().Data();
            wanted = AttachedLevel{data.serial, target->GetLevel()};
            name = data.glTexture;
        }
        // An empty slot has the default AttachedLevel and name 0, so a target that was removed
        // differs from the cache and is detached by the call below.
        if (!refresh && wanted == attachedColor[i])
            continue;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, name,
                               static_cast<GLint>(wanted.level));
        attachedColor[i] = wanted;
        drawBuffersChanged = true;
    }
    // Slots without a texture get GL_NONE. With targets in slots 0 and 2 the list is attachment 0,
    // none, attachment 2, none, so shader output i still goes to target i.
    if (drawBuffersChanged) {
        GLenum drawBuffers[4];
        for (std::uint32_t i = 0; i < 4; ++i)
            drawBuffers[i] = attachedColor[i].serial != 0 ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        glDrawBuffers(4, drawBuffers);
    }
    // With the depth and stencil tests off GL neither reads nor writes the depth/stencil
    // surface, so a pass that uses neither draws without it: software rasterisers (llvmpipe)
    // bin a pair of triangles forming a screen-aligned rectangle as one rectangle only when
    // the framebuffer has no depth/stencil buffer.
    GfxSurface* depth = depthUsed ? state.depthSurface : nullptr;
    AttachedLevel wanted;
    if (depth != nullptr)
        wanted = AttachedLevel{depth->GetTexture().Data().serial, depth->GetLevel()};
    if (!refresh && wanted == attachedDepth)
        return;
    attachedDepth = wanted;
    // Clears the depth and the stencil point together first. Otherwise, going from a format with
    // stencil to one without would replace only the depth half and leave the old texture's stencil
    // attached.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (depth != nullptr) {
        const TextureData& data = depth->GetTexture().Data();
        const GLenum attachment = data.format->hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, data.glTexture,
                               static_cast<GLint>(depth->GetLevel()));
    }
}

// GL's core profile has no alpha test, so the program does it with two uniforms and this keeps
// them current. glUniform acts on the program in use, which is why code that switches programs,
// such as the window pass, has to restore glProgram.
void DeviceCore::ApplyAlphaTest(const StateSnapshot& snapshot)
{
    if (glProgram == 0)
        return;
    if (!alphaLocationsKnown) {
        alphaLocationsKnown = true;
        alphaFuncLocation = glGetUniformLocation(glProgram, kAlphaFuncUniform);
        alphaRefLocation = glGetUniformLocation(glProgram, kAlphaRefUniform);
        // A program keeps its uniforms' values: what it was given last is unknown here.
        alphaFunc = 0;
        // Neither 0 as a function nor 0xFFFFFFFF as a reference can come out of the states below,
        // as functions start at 1 and references are masked to 8 bits; so the first comparison
        // after a program change differs and uploads both.
        alphaRef = 0xFFFFFFFFu;
    }
    // A negative location means the program has no such uniform and so no alpha test to feed.
    if (alphaFuncLocation < 0)
        return;
    const std::array<std::uint32_t, kRenderStateCount>& states = snapshot.state.states;
    // Switching the test off is expressed as a function that always passes, so the program needs
    // no further switch.
    const std::uint32_t func = states[D3DRS_ALPHATESTENABLE] != 0 ? states[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS;
    const std::uint32_t ref = states[D3DRS_ALPHAREF] & 0xFFu;
    if (func != alphaFunc) {
        alphaFunc = func;
        glUniform1i(alphaFuncLocation, static_cast<GLint>(func));
    }
    if (ref != alphaRef && alphaRefLocation >= 0) {
        alphaRef = ref;
        // The reference is a byte and the shader compares in 0 to 1: 128 becomes about 0.502.
        glUniform1f(alphaRefLocation, static_cast<float>(ref) / 255.0f);
    }
}

void DeviceCore::ApplyStates(const StateSnapshot& snapshot)
{
    // Equal ids stand for equal states, so one comparison replaces dozens of GL calls. The clip at
    // the end also depends on the frame area, which is not part of the snapshot: after a change to
    // it, the flag must be set for an unchanged snapshot to pick it up.
    if (!statesDirty && appliedStates == snapshot.id)
        return;
    statesDirty = false;
    appliedStates = snapshot.id;
    const GfxViewport& viewport = snapshot.state.viewport;
    const GfxRect& scissor = snapshot.state.scissor;
    const std::array<std::uint32_t, kRenderStateCount>& states = snapshot.state.states;
    // No flip of y is done here: targets hold their top row at GL's row 0, so the viewport's
    // top-left origin carries over as it is.
    glViewport(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y), static_cast<GLsizei>(viewport.Width),
               static_cast<GLsizei>(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
    glDisable(GL_CULL_FACE);

    if (states[D3DRS_ZENABLE] != 0) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunction(states[D3DRS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(states[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);

    if (states[D3DRS_STENCILENABLE] != 0) {
        glEnable(GL_STENCIL_TEST);
        const auto reference = static_cast<GLint>(states[D3DRS_STENCILREF] & 0xFF);
        const GLuint mask = states[D3DRS_STENCILMASK];
        // D3D9's clockwise (front) faces are GL's front faces once y is flipped.
        glStencilFuncSeparate(GL_FRONT, CompareFunction(states[D3DRS_STENCILFUNC]), reference, mask);
        glStencilOpSeparate(GL_FRONT, StencilOperation(states[D3DRS_STENCILFAIL]),
                            StencilOperation(states[D3DRS_STENCILZFAIL]), StencilOperation(states[D3DRS_STENCILPASS]));
        // With two-sided mode off, back faces get the same function and operations as front faces.
        // GL keeps a setting per side, so the back must be written in both cases or it would keep
        // what an earlier state left there.
        const bool twoSided = states[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        const GfxRenderState func = twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC;
        const GfxRenderState fail = twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL;
        const GfxRenderState zfail = twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL;
        const GfxRenderState pass = twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS;
        glStencilFuncSeparate(GL_BACK, CompareFunction(states[func]), reference, mask);
        glStencilOpSeparate(GL_BACK, StencilOperation(states[fail]), StencilOperation(states[zfail]),
                            StencilOperation(states[pass]));
        glStencilMask(states[D3DRS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
    }

    if (states[D3DRS_ALPHABLENDENABLE] != 0) {
        glEnable(GL_BLEND);
        // Unless alpha has its own settings it follows the colour ones; the separate GL calls
        // serve both cases.
        const bool separate = states[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        const GfxRenderState alphaSource = separate ? D3DRS_SRCBLENDALPHA : D3DRS_SRCBLEND;
        const GfxRenderState alphaDest = separate ? D3DRS_DESTBLENDALPHA : D3DRS_DESTBLEND;
        const GfxRenderState alphaOp = separate ? D3DRS_BLENDOPALPHA : D3DRS_BLENDOP;
        glBlendFuncSeparate(BlendFactor(states[D3DRS_SRCBLEND]), BlendFactor(states[D3DRS_DESTBLEND]),
                            BlendFactor(states[alphaSource]), BlendFactor(states[alphaDest]));
        glBlendEquationSeparate(BlendEquation(states[D3DRS_BLENDOP]), BlendEquation(states[alphaOp]));
        const std::uint32_t factor = states[D3DRS_BLENDFACTOR];
        // The factor is packed as ARGB: 0x80FF0000 gives red 1.0, green and blue 0, and alpha
        // about 0.502. GL takes the parts in the order red, green, blue, alpha.
        glBlendColor(static_cast<float>((factor >> 16) & 0xFF) / 255.0f, static_cast<float>((factor >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(factor & 0xFF) / 255.0f, static_cast<float>(factor >> 24) / 255.0f);
    } else {
        glDisable(GL_BLEND);
    }
    const std::uint32_t writeMask = states[D3DRS_COLORWRITEENABLE];
    glColorMask((writeMask & D3DCOLORWRITEENABLE_RED) != 0, (writeMask & D3DCOLORWRITEENABLE_GREEN) != 0,
                (writeMask & D3DCOLORWRITEENABLE_BLUE) != 0, (writeMask & D3DCOLORWRITEENABLE_ALPHA) != 0);

    const std::uint32_t fill = states[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_WIREFRAME ? GL_LINE : fill == D3DFILL_POINT ? GL_POINT : GL_FILL);
    // D3D9's depth bias is in depth units; GL counts steps of the 24-bit depth buffer.
    const float bias = FloatBits(states[D3DRS_DEPTHBIAS]);
    // Both biases are floats stored as bits in integer states. The factor below is 2 to the 24th,
    // so a bias of 0.0001 becomes about 1678 steps.
    const float slope = FloatBits(states[D3DRS_SLOPESCALEDEPTHBIAS]);
    if (bias != 0.0f || slope != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(slope, bias * 16777216.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    const GfxRect* area = FrameAreaFor(snapshot.state.renderTargets[0]);
    if (states[D3DRS_SCISSORTESTENABLE] != 0 || area != nullptr) {
        // The clip to the frame area needs the scissor test even if the state has it off; then the
        // viewport stands in for the scissor rectangle. Viewport 0, 0, 800, 600 and area 100, 100,
        // 300, 200 leave just the area. If the two do not meet, the result is inverted and
        // ScissorBox makes it empty.
        GfxRect clip = states[D3DRS_SCISSORTESTENABLE] != 0 ? scissor : ViewportRect(viewport);
        if (area != nullptr)
            clip = IntersectRects(clip, *area);
        glEnable(GL_SCISSOR_TEST);
        ScissorBox(clip);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

GfxRect IntersectRects(const GfxRect& a, const GfxRect& b)
{
    // Disjoint rectangles give an inverted one rather than a special value: 0 to 10 and 20 to 30
    // meet in left 20, right 10. Callers have to take right <= left or bottom <= top as empty.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

GfxRect ViewportRect(const GfxViewport& viewport)
{
    return {static_cast<std::int32_t>(viewport.X), static_cast<std::int32_t>(viewport.Y),
            static_cast<std::int32_t>(viewport.X + viewport.Width), static_cast<std::int32_t>(viewport.Y + viewport.Height)};
}

// Returns the part of the target this frame is limited to, or null when the whole target may be
// drawn. Only the back buffer and frameAreaTarget are limited; other render targets are drawn in
// full. The pointer leads into the frameArea member, so it must not be kept beyond a change to it.
const GfxRect* DeviceCore::FrameAreaFor(const GfxSurface* target) const
{
    if (!frameArea || target == nullptr)
        return nullptr;
    const GfxTexture* texture = &target->GetTexture();
    return texture == backBuffer || texture == frameAreaTarget ? &*frameArea : nullptr;
}

void DeviceCore::ApplyInput(const StateSnapshot& snapshot)
{
    // Bound before the early return, as the draw needs it even if the layout is unchanged.
    glBindVertexArray(vertexArray);
    if (!inputDirty && appliedInput == snapshot.id)
        return;
    inputDirty = false;
    appliedInput = snapshot.id;
    const DrawState& state = snapshot.state;
    // glVertexAttribPointer records whichever buffer is bound here at that moment, so this has to
    // come before the attribute loop.
    glBindBuffer(GL_ARRAY_BUFFER, state.stream.buffer->Data().glBuffer);
    // Starts from none enabled, so attributes of the previous declaration that this one lacks do
    // not go on reading their old buffer.
    for (GLuint location = 0; location < kAttributeCount; ++location)
        glDisableVertexAttribArray(location);
    std::uint32_t count = 0;
    const GfxVertexElement* elements = state.declaration->GetElements(&count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const GfxVertexElement& element = elements[i];
        // kAttributeCount is one past the last location and serves as the mark for "no use for
        // this element". Such elements, and those of streams other than 0, are skipped below.
        GLuint location = kAttributeCount;
        if (element.Usage == D3DDECLUSAGE_POSITION && element.UsageIndex == 0)
            location = kAttributePosition;
        else if (element.Usage == D3DDECLUSAGE_COLOR && element.UsageIndex <= 1)
            location = element.UsageIndex == 0 ? kAttributeColor0 : kAttributeColor1;
        else if (element.Usage == D3DDECLUSAGE_TEXCOORD && element.UsageIndex <= 3)
            location = kAttributeTexCoord0 + element.UsageIndex;
        if (location == kAttributeCount || element.Stream != 0)
            continue;
        const auto pointer = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(state.stream.offset + element.Offset));
        const auto stride = static_cast<GLsizei>(state.stream.stride);
        // A D3DCOLOR lies in memory as blue, green, red, alpha, which GL_BGRA puts right while
        // scaling the bytes to 0 to 1. UBYTE4 stays unscaled, 0 to 255. The default is for the
        // float types, numbered from 0: FLOAT3 is 2, so adding 1 gives its 3 components.
        switch (element.Type) {
        case D3DDECLTYPE_D3DCOLOR: glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer); break;
        case D3DDECLTYPE_UBYTE4: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer); break;
        default: glVertexAttribPointer(location, element.Type + 1, GL_FLOAT, GL_FALSE, stride, pointer); break;
        }
        glEnableVertexAttribArray(location);
    }
}

void DeviceCore::Execute(const FrameCommand& command)
{
    // The caller must be inside Enter. Binding here rather than there lets a thread record under
    // the lock and take the context only when a command really runs.
    BindContext();
    switch (command.kind) {
    case FrameCommand::Kind::Clear:
        ExecuteClear(command);
        FrameRecorder::Counters::Count(frame.counters.commands);
        break;
    case FrameCommand::Kind::Program:
        // Apply's answer is kept as the name to go back to after a pass that uses a program of its
        // own. The uniform locations belong to the old program, so the next draw looks them up
        // again.
        glProgram = command.program->Apply();
        alphaLocationsKnown = false;
        break;
    case FrameCommand::Kind::Draw:
        ExecuteDraw(command);
        FrameRecorder::Counters::Count(frame.counters.commands);
        break;
    case FrameCommand::Kind::Copy:
        ExecuteCopy(command);
        FrameRecorder::Counters::Count(frame.counters.commands);
        break;
    case FrameCommand::Kind::Write:
        ExecuteWrite(command);
        break;
    }
}

void DeviceCore::ExecuteClear(const FrameCommand& command)
{
    const DrawState& state = command.state->state;
    const std::uint32_t flags = command.flags;
    // Clearing depth or stencil needs the depth surface attached and the state must hold one, as
    // it is used below without a test; a clear of colour alone goes without it.
    const bool depthUsed = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
    ApplyFramebuffer(state, depthUsed);
    GLbitfield bits = 0;
    if ((flags & D3DCLEAR_TARGET) != 0) {
        bits |= GL_COLOR_BUFFER_BIT;
        const std::uint32_t color = command.color;
        // GL's clears obey the write masks while D3D's do not, so each mask is opened for what is
        // being cleared. The states' own masks come back through statesDirty at the end.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        for (GfxSurface* target : state.renderTargets) {
            // The version counts changes to the contents; each operation that writes to a texture
            // on the GPU raises it.
            if (target != nullptr)
                ++target->GetTexture().Data().version;
        }
    }
    if ((flags & D3DCLEAR_ZBUFFER) != 0) {
        bits |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(command.z, 0.0f, 1.0f));
    }
    // Asking for a stencil clear on a format without stencil leaves that bit out, and the rest of
    // the clear still happens.
    if ((flags & D3DCLEAR_STENCIL) != 0 && state.depthSurface->GetTexture().Data().format->hasStencil) {
        bits |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(command.stencil & 0xFF));
    }
    if (depthUsed)
        ++state.depthSurface->GetTexture().Data().version;
    // A clear covers the viewport (and the given rectangles within it), whatever the states.
    const GfxRect viewRect = ViewportRect(state.viewport);
    const GfxRect* frameArea = FrameAreaFor(state.renderTargets[0]);
    glEnable(GL_SCISSOR_TEST);
    const std::size_t areas = command.rects.empty() ? 1 : command.rects.size();
    for (std::size_t i = 0; i < areas; ++i) {
        // Example: viewport 0, 0, 800, 600 and a given rectangle 700, 500, 900, 700 clear 700,
        // 500, 800, 600. Without rectangles the loop runs once for the whole viewport.
        GfxRect area = command.rects.empty() ? viewRect : IntersectRects(viewRect, command.rects[i]);
        if (frameArea != nullptr)
            area = IntersectRects(area, *frameArea);
        if (area.right <= area.left || area.bottom <= area.top)
            continue;
        ScissorBox(area);
        glClear(bits);
    }
    // The masks and the scissor now differ from what appliedStates claims, so the next draw has to
    // set everything again.
    statesDirty = true;
}

void DeviceCore::ExecuteDraw(const FrameCommand& command)
{
    const StateSnapshot& snapshot = *command.state;
    const DrawState& state = snapshot.state;
    const std::array<std::uint32_t, kRenderStateCount>& states = state.states;
    // The depth surface is attached if either test is on, as stencil shares the surface with
    // depth.
    const bool depthUsed = states[D3DRS_ZENABLE] != 0 || states[D3DRS_STENCILENABLE] != 0;
    ApplyFramebuffer(state, depthUsed);
    ApplyStates(snapshot);
    ApplyAlphaTest(snapshot);
    // The draw checked its range against the buffer's length.
    const std::uint64_t end = std::uint64_t{state.stream.offset} +
                              (std::uint64_t{command.startVertex} + DrawnVertices(command.primitiveType, command.primitiveCount)) *
                                  state.stream.stride;
    // Storage must reach the last byte the draw reads, even if no write has gone that far. Offset
    // 0, start vertex 6, two listed triangles and a stride of 24 end at (6 + 6) * 24 = 288 bytes.
    AllocateStorage(state.stream.buffer->Data(), static_cast<std::uint32_t>(end));
    ApplyInput(snapshot);
    for (GfxSurface* target : state.renderTargets) {
        if (target != nullptr)
            ++target->GetTexture().Data().version;
    }
    // The depth surface counts as changed when depth writing or stencil is on. A pass that only
    // tests against it leaves the version alone.
    if (depthUsed && state.depthSurface != nullptr &&
        (states[D3DRS_ZWRITEENABLE] != 0 || states[D3DRS_STENCILENABLE] != 0))
        ++state.depthSurface->GetTexture().Data().version;

    const std::uint32_t primitives = command.primitiveCount;
    const auto first = static_cast<GLint>(command.startVertex);
    switch (command.primitiveType) {
    case D3DPT_POINTLIST: glDrawArrays(GL_POINTS, first, static_cast<GLsizei>(primitives)); return;
    case D3DPT_LINELIST: glDrawArrays(GL_LINES, first, static_cast<GLsizei>(primitives * 2)); return;
    case D3DPT_LINESTRIP: glDrawArrays(GL_LINE_STRIP, first, static_cast<GLsizei>(primitives + 1)); return;
    case D3DPT_TRIANGLESTRIP: glDrawArrays(GL_TRIANGLE_STRIP, first, static_cast<GLsizei>(primitives + 2)); return;
    case D3DPT_TRIANGLEFAN: glDrawArrays(GL_TRIANGLE_FAN, first, static_cast<GLsizei>(primitives + 2)); return;
    default: break;
    }
    // llvmpipe sets up a draw in batches of up to 4095 vertices and takes two triangles that
    // form a screen-aligned rectangle as one rectangle (half the setup and binning) only in a
    // batch of whole six-vertex pairs: long lists go in pieces of 682 pairs.
    constexpr std::uint32_t kPieceVertices = 4092;
    // Only triangle lists get here; the other types returned above. 3000 triangles are 9000
    // vertices and go out as 4092, 4092 and 816. Each piece but the last is a multiple of six, so
    // no pair of triangles is split between two calls.
    const std::uint32_t vertices = primitives * 3;
    for (std::uint32_t done = 0; done < vertices; done += kPieceVertices) {
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(command.startVertex + done),
                     static_cast<GLsizei>(std::min(kPieceVertices, vertices - done)));
    }
}

// Copies a rectangle between two surfaces by blitting from one framebuffer to another, scaling if
// the sizes differ. Source and destination must be of the same kind, both colour or both depth:
// the source's format alone decides which of the two is copied.
void DeviceCore::ExecuteCopy(const FrameCommand& command)
{
    GfxSurface* source = command.source.get();
    GfxSurface* dest = command.dest.get();
    const TextureData& from = source->GetTexture().Data();
    TextureData& to = dest->GetTexture().Data();
    const GfxRect& sourceArea = command.sourceRect;
    const GfxRect& destArea = command.destRect;
    const bool depth = from.format->depthStencil;
    AttachForRead(from, source->GetLevel());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFramebuffer);
    // Both points are emptied first, so that a texture left by an earlier copy, of another size or
    // kind, does not take part in this one.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (depth) {
        // Stencil goes along only if both formats have it; otherwise just the depth is copied.
        mask = to.format->hasStencil && from.format->hasStencil ? (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)
                                                                 : GL_DEPTH_BUFFER_BIT;
        const GLenum attachment = to.format->hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, to.glTexture,
                               static_cast<GLint>(dest->GetLevel()));
        glDrawBuffer(GL_NONE);
    } else {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to.glTexture,
                               static_cast<GLint>(dest->GetLevel()));
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
    }
    // A blit keeps to the scissor box: a frame drawn in part copies only its part.
    if (const GfxRect* area = FrameAreaFor(dest)) {
        glEnable(GL_SCISSOR_TEST);
        ScissorBox(*area);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool sameSize = sourceArea.right - sourceArea.left == destArea.right - destArea.left &&
                          sourceArea.bottom - sourceArea.top == destArea.bottom - destArea.top;
    const std::uint32_t filter = command.filter;
    // GL refuses to blit depth or stencil with linear filtering, so depth is always nearest. At
    // equal size nearest copies each pixel exactly, whatever filter was asked for.
    const GLenum glFilter = (depth || sameSize || filter == D3DTEXF_POINT || filter == D3DTEXF_NONE) ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(sourceArea.left, sourceArea.top, sourceArea.right, sourceArea.bottom, destArea.left, destArea.top,
                      destArea.right, destArea.bottom, mask, glFilter);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    ++to.version;
    // The scissor and the colour mask were set behind the cache, so the next draw has to apply its
    // states again.
    statesDirty = true;
}

void DeviceCore::ExecuteWrite(const FrameCommand& command)
{
    VertexBufferData& data = command.buffer.get()->Data();
    // The bytes come from the command's own copy if it has one, and otherwise straight from the
    // buffer's CPU copy as it is when the command runs. In the second case that range must not
    // have been overwritten since the write was recorded.
    const std::uint8_t* bytes = command.detached.empty() ? data.cpu.data() + command.offset : command.detached.data();
    const std::uint32_t flags = command.lockFlags;
    // Also binds the buffer to GL_ARRAY_BUFFER, which the calls below work on. It has to come
    // first, as mapping a range beyond the storage fails.
    AllocateStorage(data, command.offset + command.size);
    // No-overwrite: the caller promised not to touch what earlier draws read, so no waiting.
    // Discard: GL hands the buffer fresh storage while earlier draws keep the old one
    // (re-specifying the store with glBufferData instead made software drivers allocate and zero
    // the whole buffer at every wrap of a ring).
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) != 0) {
        // If both flags are given, discard wins. The unsynchronised path relies wholly on the
        // caller's promise: GL does not wait, so overwriting vertices that a pending draw still
        // reads would show in that draw.
        const GLbitfield access = (flags & D3DLOCK_DISCARD) != 0
                                      ? GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT
                                      : GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
        if (void* target = glMapBufferRange(GL_ARRAY_BUFFER, command.offset, command.size, access)) {
            std::memcpy(target, bytes, command.size);
            glUnmapBuffer(GL_ARRAY_BUFFER);
            return;
        }
    }
    // Serves plain locks, and also takes over when mapping returns null, so the bytes arrive
    // either way.
    glBufferSubData(GL_ARRAY_BUFFER, command.offset, command.size, bytes);
}

// Makes sure the GL storage holds at least `end` bytes and leaves the buffer bound to
// GL_ARRAY_BUFFER. A static buffer gets its whole length the first time; only a dynamic one starts
// smaller and grows. `end` must not exceed the buffer's length, which caps the storage.
void DeviceCore::AllocateStorage(VertexBufferData& buffer, std::uint32_t end)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer.glBuffer);
    const std::uint32_t held = buffer.storageBytes;
    if (held != 0 && held >= end)
        return;
    const bool dynamic = (buffer.usage & D3DUSAGE_DYNAMIC) != 0;
    // A software driver zero-fills whatever storage it is given: a sprite ring of megabytes
    // would cost the first frame that for the few kilobytes it draws. Doubling keeps the
    // copies of a growing ring to about its own size in all.
    std::uint32_t bytes = buffer.length;
    if (dynamic) {
        // Example: 1 MB held, 2.5 MB needed, length 8 MB. Growth starts at 2 MB, doubles to 4 MB
        // and stops there. With a length of 3 MB the cap would make it 3 MB. The 64-bit type keeps
        // the doubling from wrapping.
        std::uint64_t grown = std::max<std::uint64_t>(kFirstDynamicStorage, std::uint64_t{held} * 2);
        while (grown < end)
            grown *= 2;
        bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, buffer.length));
    }
    const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    buffer.storageBytes = bytes;
    // Nothing has been stored yet, so there are no bytes to carry over.
    if (held == 0) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, usage);
        return;
    }
    // The name stays, so the vertex array's bindings stay valid; the bytes go through a
    // scratch buffer, as what was written may still be drawn from without being written again.
    GLuint scratch = 0;
    glGenBuffers(1, &scratch);
    glBindBuffer(GL_COPY_WRITE_BUFFER, scratch);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(held), nullptr, GL_STREAM_COPY);
    // Order matters: the old bytes go to the scratch buffer, then glBufferData replaces the
    // storage and drops its contents, then the bytes come back. Only `held` bytes are copied; the
    // new part stays undefined until written.
    glCopyBufferSubData(GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, static_cast<GLsizeiptr>(held));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, usage);
    glCopyBufferSubData(GL_COPY_WRITE_BUFFER, GL_ARRAY_BUFFER, 0, 0, static_cast<GLsizeiptr>(held));
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    glDeleteBuffers(1, &scratch);
}

// Sends a rectangle of one level from the CPU copy to GL. It must lie within the level, and the
// context must be current. Textures that live only in system memory have no GL side and are passed
// over.
void DeviceCore::UploadLevel(TextureData& texture, std::uint32_t level, const GfxRect& rect)
{
    if (!texture.HasGlTexture())
        return;
    const FormatInfo& format = *texture.format;
    TextureLevel& data = texture.levels[level];
    const auto width = static_cast<std::uint32_t>(rect.right - rect.left);
    const auto height = static_cast<std::uint32_t>(rect.bottom - rect.top);
    if (width == 0 || height == 0)
        return;
    glActiveTexture(kManagementUnit);
    glBindTexture(GL_TEXTURE_2D, texture.glTexture);
    // GL assumes rows that start at multiples of 4 bytes, while the CPU copy is packed: a row of 5
    // pixels with 2 bytes each is 10 bytes, and the default would skip 2 more.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // First byte of the rectangle: at left 10 and top 2 in a level 64 pixels wide with 4 bytes per
    // pixel it is 2 * 256 + 40 = 552.
    const std::uint8_t* first = data.cpu.data() + static_cast<std::size_t>(rect.top) * texture.Pitch(level) +
                                static_cast<std::size_t>(rect.left) * format.bytesPerPixel;
    if (format.convertToRgba8) {
        // The converted rows hold just the rectangle, packed at width * 4 bytes, so the row length
        // is set to 0, which means "as wide as the upload".
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        for (std::uint32_t y = 0; y < height; ++y)
            ConvertA8R3G3B2Row(first + static_cast<std::size_t>(y) * texture.Pitch(level),
                               rgba.data() + static_cast<std::size_t>(y) * width * 4, width);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        // Tells GL the full width of the rows in pixels, so it steps over what lies beside the
        // rectangle. It is put back to 0 afterwards, because the setting is global and later
        // uploads would inherit it.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(data.width));
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height), format.uploadFormat, format.uploadType, first);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // The smaller levels exist only in GL here and are rebuilt from level 0 after each change to
    // it.
    if (texture.autoGenMipMap && level == 0)
        glGenerateMipmap(GL_TEXTURE_2D);
}

// Links two shaders into a program and uses them up: both are detached and deleted whatever the
// outcome, so the caller must not touch them again. The program stays the caller's, who has to
// delete it on failure. A shader that did not compile makes the link fail, so the result covers
// both steps.
bool LinkStages(std::uint32_t program, std::uint32_t vertex, std::uint32_t fragment)
{
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

// Builds the program, vertex array and sampler for DrawWindowPass. The corners come from
// gl_VertexID, so there is no vertex buffer. Corner (-1, -1), the window's bottom left, gets texel
// (0, 1), the back buffer's last row. On failure nothing is stored and the answer is false.
bool DeviceCore::CreateWindowPass()
{
    // Two triangles cover the viewport with the back buffer, turned upright: the window's row 0
    // is its bottom, the back buffer's its top. A plain textured rectangle is what a software
    // driver draws fastest.
    static const char* const vertexSource = R"(#version 330 core
const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0));
out vec2 texel;
void main()
{
    vec2 corner = corners[gl_VertexID];
    texel = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
    static const char* const fragmentSource = R"(#version 330 core
uniform sampler2D image;
in vec2 texel;
out vec4 color;
void main()
{
    color = texture(image, texel);
}
)";
    const auto compile = [](GLenum stage, const char* source) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = glCreateProgram();
    if (!LinkStages(program, vertex, fragment)) {
        glDeleteProgram(program);
        return false;
    }
    windowProgram = program;
    glUseProgram(program);
    // A sampler uniform takes the unit's number, not the GL_TEXTURE enumerator, hence the
    // subtraction. The program must be in use for this, and the drawing program goes back right
    // after.
    glUniform1i(glGetUniformLocation(program, "image"), static_cast<GLint>(kManagementUnit - GL_TEXTURE0));
    glUseProgram(glProgram);
    // Stays without attributes: the core profile refuses to draw unless some vertex array is
    // bound.
    glGenVertexArrays(1, &windowVertexArray);
    glGenSamplers(1, &windowSampler);
    // Clamping keeps linear filtering at the borders from mixing in the opposite edge of the
    // picture.
    glSamplerParameteri(windowSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(windowSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Draws the back buffer into the window's own framebuffer at the given size, limited to `area` if
// there is one. The area counts from the window's top. Blending, tests and masks are set directly,
// since whatever the last draw left on would alter the picture.
void DeviceCore::DrawWindowPass(std::int32_t width, std::int32_t height, bool rehearsal, const GfxRect* area)
{
    const TextureData& back = backBuffer->Data();
    const bool scaled = width != static_cast<std::int32_t>(back.levels[0].width) ||
                        height != static_cast<std::int32_t>(back.levels[0].height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, width, height);
    if (area != nullptr) {
        // The window's row 0 is its bottom.
        glEnable(GL_SCISSOR_TEST);
        // Example: in a window 600 high, an area from 100 to 200 below the top becomes rows 400 to
        // 500 from the bottom.
        ScissorBox(GfxRect{area->left, height - area->bottom, area->right, height - area->top});
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // A rehearsal covers one pixel, which the next Present draws again.
    if (rehearsal)
        glViewport(0, 0, 1, 1);
    glUseProgram(windowProgram);
    // 1:1 each pixel centre meets its texel's centre, which nearest filtering copies exactly.
    const GLint filter = scaled ? GL_LINEAR : GL_NEAREST;
    glSamplerParameteri(windowSampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(windowSampler, GL_TEXTURE_MAG_FILTER, filter);
    glActiveTexture(kManagementUnit);
    glBindTexture(GL_TEXTURE_2D, back.glTexture);
    // A sampler object overrides the texture's own filter settings while it is bound, so the back
    // buffer texture itself stays unchanged. It is unbound after the draw.
    glBindSampler(kManagementUnit - GL_TEXTURE0, windowSampler);
    glBindVertexArray(windowVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(vertexArray);
    glBindSampler(kManagementUnit - GL_TEXTURE0, 0);
    glUseProgram(glProgram);
    // The vertex array and program are restored above; the states are not, so the next draw
    // applies them again.
    statesDirty = true;
}

// Leaves the read framebuffer bound with just this level attached; the callers bind 0 again when
// they have read. A depth texture has no colour to read, so the read buffer is set to none for it.
void DeviceCore::AttachForRead(const TextureData& texture, std::uint32_t level)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (texture.format->depthStencil) {
        const GLenum attachment = texture.format->hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture.glTexture,
                               static_cast<GLint>(level));
        glReadBuffer(GL_NONE);
    } else {
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.glTexture,
                               static_cast<GLint>(level));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
}

// Reads a whole level back from GL into `dest`, which must hold width * height * bytesPerPixel
// bytes, as the rows come out packed. False, with `dest` untouched, if there is no GL texture or
// if the format was converted on upload and GL no longer holds its original layout.
bool DeviceCore::ReadLevel(TextureData& texture, std::uint32_t level, std::uint8_t* dest)
{
    if (!texture.HasGlTexture() || texture.format->convertToRgba8)
        return false;
    const FormatInfo& format = *texture.format;
    const TextureLevel& data = texture.levels[level];
    AttachForRead(texture, level);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(data.width), static_cast<GLsizei>(data.height), format.uploadFormat,
                 format.uploadType, dest);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Formats with unused X bits get those bits set, so their pixels read as opaque. With the low
    // byte first, the X bits sit at the top of the last byte: in X1R5G5B5 the pixel 0x7C00 becomes
    // 0xFC00.
    if (format.forceOpaque) {
        const std::size_t count = static_cast<std::size_t>(data.width) * data.height;
        if (format.bytesPerPixel == 4) {
            for (std::size_t i = 0; i < count; ++i)
                dest[i * 4 + 3] = 0xFF;
        } else if (format.format == D3DFMT_X1R5G5B5) {
            for (std::size_t i = 0; i < count; ++i)
                dest[i * 2 + 1] |= 0x80;
        } else if (format.format == D3DFMT_X4R4G4B4) {
            for (std::size_t i = 0; i < count; ++i)
                dest[i * 2 + 1] |= 0xF0;
        }
    }
    return true;
}

// Creates a texture, or returns null with the reason in `result`. It calls GL without taking the
// context itself, so the caller must hold the device with its context bound. The caller receives
// the new object.
GfxTexture* DeviceCore::NewTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                   GfxFormat format, std::uint32_t pool, const std::shared_ptr<DeviceCore>& self,
                                   GfxResult& result)
{
    const FormatInfo* info = FindFormat(format);
    constexpr std::uint32_t kMaxSize = 16384;
    if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize || pool > D3DPOOL_SCRATCH) {
        result = D3DERR_INVALIDCALL;
        return nullptr;
    }
    // Textures the device draws into have no CPU copy; their contents exist only in GL. Depth
    // formats are accepted only for that use.
    const bool drawn = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    if (info == nullptr || ((usage & D3DUSAGE_RENDERTARGET) != 0 && !info->renderTarget) ||
        ((usage & D3DUSAGE_DEPTHSTENCIL) != 0 && !info->depthStencil) || (info->depthStencil && !drawn)) {
        result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    auto data = std::make_unique<TextureData>();
    data->core = self;
    data->format = info;
    data->usage = usage;
    data->pool = pool;
    data->autoGenMipMap = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    const std::uint32_t fullChain = MipCount(width, height);
    // Asking for 0 levels means the full chain, and more than the chain has is cut down: 256 x 64
    // gives 9 for 0, 4 for 4 and 9 for 20. With automatic mipmaps the caller sees one level, while
    // GL below still gets the full chain.
    const std::uint32_t count = data->autoGenMipMap ? 1 : (levels == 0 ? fullChain : std::min(levels, fullChain));
    data->levels.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        TextureLevel& level = data->levels[i];
        // The shorter side reaches 0 by shifting before the longer one is done, so it is held at
        // 1: level 7 of 256 x 64 is 2 x 1.
        level.width = std::max(width >> i, 1u);
        level.height = std::max(height >> i, 1u);
        if (!drawn)
            level.cpu.assign(static_cast<std::size_t>(level.width) * level.height * info->bytesPerPixel, 0);
    }
    if (drawn && count == 1 && !data->autoGenMipMap) {
        // A spare fits only if size, format and usage are all the same. It leaves the list at
        // once, so no two textures can share its GL name.
        const auto spare = std::find_if(spareTargets.begin(), spareTargets.end(), [&](const SpareTarget& candidate) {
            return candidate.width == width && candidate.height == height && candidate.format == info &&
                   candidate.usage == usage;
        });
        if (spare != spareTargets.end()) {
            // A target's contents start undefined: what the spare held is as good as zeros.
            data->glTexture = spare->name;
            spareTargets.erase(spare);
            result = D3D_OK;
            return new GfxTexture(std::move(data));
        }
    }
    // The system memory and scratch pools stay on the CPU and get no GL texture.
    if (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH) {
        glActiveTexture(kManagementUnit);
        glGenTextures(1, &data->glTexture);
        glBindTexture(GL_TEXTURE_2D, data->glTexture);
        const std::uint32_t glLevels = data->autoGenMipMap ? fullChain : count;
        const GLenum uploadFormat = info->convertToRgba8 ? GL_RGBA : info->uploadFormat;
        const GLenum uploadType = info->convertToRgba8 ? GL_UNSIGNED_BYTE : info->uploadType;
        for (std::uint32_t i = 0; i < glLevels; ++i) {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(info->internalFormat),
                         static_cast<GLsizei>(std::max(width >> i, 1u)), static_cast<GLsizei>(std::max(height >> i, 1u)),
                         0, uploadFormat, uploadType, nullptr);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL treats a texture as incomplete if its filter needs levels that do not exist. Naming
        // the last level keeps a short chain usable.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(glLevels - 1));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glLevels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // An all-zero table means no swizzle. GL_ZERO is itself 0, so a table that begins with it
        // is recognised by its last entry.
        if (info->swizzle[0] != 0 || info->swizzle[3] != 0)
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info->swizzle);
        if (glGetError() == GL_OUT_OF_MEMORY) {
            glDeleteTextures(1, &data->glTexture);
            result = D3DERR_OUTOFVIDEOMEMORY;
            return nullptr;
        }
        // GL storage starts undefined; the CPU copy starts zeroed, and both must agree.
        for (std::uint32_t i = 0; i < count && !drawn; ++i)
            UploadLevel(*data, i, GfxRect{0, 0, static_cast<std::int32_t>(data->levels[i].width),
                                          static_cast<std::int32_t>(data->levels[i].height)});
    }
    result = D3D_OK;
    return new GfxTexture(std::move(data));
}

// Takes over the GL name of a texture that is going away: it is kept as a spare for NewTexture or
// deleted. The scope brings the context here first, as a texture may be let go on any thread.
// After a device loss nothing is kept.
void DeviceCore::GiveBackTexture(const TextureData& texture)
{
    if (texture.glTexture == 0)
        return;
    ContextScope scope(*this);
    // Only single-level targets: the others are made once and kept.
    constexpr std::size_t kMostSpares = 4;
    if (texture.IsDrawnByDevice() && texture.levels.size() == 1 && !texture.autoGenMipMap && !lost &&
        spareTargets.size() < kMostSpares) {
        spareTargets.push_back(SpareTarget{texture.glTexture, texture.levels[0].width, texture.levels[0].height,
                                           texture.format, texture.usage});
        return;
    }
    glDeleteTextures(1, &texture.glTexture);
}

void DeviceCore::DropSpareTargets()
{
    // Tested before entering, so an empty list costs neither a wait for the device nor a context
    // switch.
    if (spareTargets.empty())
        return;
    ContextScope scope(*this);
    for (const SpareTarget& spare : spareTargets)
        glDeleteTextures(1, &spare.name);
    spareTargets.clear();
}

void DeviceCore::DeleteBuffer(std::uint32_t name)
{
    if (name == 0)
        return;
    ContextScope scope(*this);
    glDeleteBuffers(1, &name);
    // The vertex array may still point at the deleted buffer, and GL may hand its name out again,
    // so the attributes must be set afresh even for a snapshot already applied.
    inputDirty = true;
}

// Names a GL object for debugging tools; `identifier` is the kind of object and `name` its GL
// number. Without debug support or an object it does nothing. The length is passed along, so the
// text needs no terminator.
void DeviceCore::Label(std::uint32_t identifier, std::uint32_t name, const std::string& label)
{
    if (!hasDebug || name == 0)
        return;
    ContextScope scope(*this);
    glObjectLabel(identifier, name, static_cast<GLsizei>(label.size()), label.data());
}

} // namespace Platform::GfxInternal
