#pragma once
// The device's shared state, reached by every object the device made. GL names are kept as
// plain integers so that no GL header leaks out of the .cpp files.

#include <array>
#include <condition_variable>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/internal/FrameRecorder.h"
#include "platform/gfx/internal/SubBufferCopy.h"

namespace Platform {
class GfxSurface;
class GfxTexture;
class GfxVertexBuffer;
class GfxVertexDeclaration;
}

namespace Platform::GfxInternal {

struct FormatInfo;
struct DeviceCore;

struct TextureLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> cpu;
    bool locked = false;
    std::uint32_t lockFlags = 0;
    GfxRect lockRect;
};

struct TextureData {
    std::shared_ptr<DeviceCore> core;
    const FormatInfo* format = nullptr;
    std::uint32_t usage = 0;
    std::uint32_t pool = D3DPOOL_MANAGED;
    bool autoGenMipMap = false;
    std::uint32_t glTexture = 0;
    std::vector<TextureLevel> levels;
    std::vector<GfxSurface*> surfaces;
    std::mutex lock;
    // Frame keys name the texture by its serial and its contents by the version, which every
    // change that runs (upload, clear, draw, copy) counts up. Both change under the device lock.
    const std::uint64_t serial = NextSerial();
    std::uint64_t version = 0;

    bool HasGlTexture() const { return glTexture != 0; }
    bool IsDrawnByDevice() const { return (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0; }
    std::uint32_t Pitch(std::uint32_t level) const;
};

// Leaves new elements uninitialised: a fresh buffer's contents are undefined, and zero-filling a
// large one (the sprite ring is megabytes) costs start-up page faults for bytes written later anyway.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

struct VertexBufferData {
    // A hash of a drawn range, kept until the range is locked again.
    struct RangeHash {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        std::uint64_t hash = 0;
    };

    std::shared_ptr<DeviceCore> core;
    std::uint32_t glBuffer = 0;
    std::uint32_t usage = 0;
    std::uint32_t pool = 0;
    std::uint32_t length = 0;
    // Always what GL holds once the recorded uploads have run: draws key their bytes from here.
    // Made (length bytes) at the first lock.
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> cpu;
    // Bytes of GL storage the buffer has (see AllocateStorage); a dynamic buffer grows toward
    // its length as it is written and drawn further.
    std::uint32_t storageBytes = 0;
    bool locked = false;
    std::uint32_t lockOffset = 0;
    std::uint32_t lockSize = 0;
    std::uint32_t lockFlags = 0;
    std::vector<RangeHash> rangeHashes;
    // This frame's recorded uploads whose bytes are still read from `cpu`, by offset, with
    // their place among the recorded commands; they never overlap.
    std::map<std::uint32_t, std::size_t> recordedUploads;
    std::mutex lock;
};

// Which level of which texture a framebuffer attachment holds, as GL has it.
struct AttachedLevel {
    std::uint64_t serial = 0;
    std::uint32_t level = 0;
    bool operator==(const AttachedLevel&) const = default;
};

// The overlap of two rectangles; empty ones have right <= left or bottom <= top.
GfxRect IntersectRects(const GfxRect& a, const GfxRect& b);
// The rectangle a viewport covers.
GfxRect ViewportRect(const GfxViewport& viewport);

struct DeviceCore {
    // The context follows the device lock (see GfxDevice.h).
    std::mutex gate;
    std::condition_variable gateFree;
    std::thread::id owner;
    std::uint32_t depth = 0;
    std::thread::id bound;
    std::thread::id sceneThread;
    std::uint32_t waiters = 0;

    std::weak_ptr<DeviceCore> self;
    bool videoAcquired = false;
    void* window = nullptr;
    bool ownsWindow = false;
    // SDL's id of the window, whose expose, show and size events ask for a redraw.
    std::uint32_t windowId = 0;
    void* context = nullptr;
    bool hasDebug = false;
    bool programBinaries = false;
    std::string driverIdentity;

    GfxPresentParameters parameters;
    GfxTexture* backBuffer = nullptr;
    GfxTexture* depthStencil = nullptr;
    // The state the setters change and the getters report; it holds references on the
    // surfaces, the declaration and the stream's buffer.
    DrawState live;
    // The program of the effect pass that is begun, and its values; draws need one.
    std::uint32_t program = 0;
    std::shared_ptr<const ProgramBinding> binding;
    // `live` as the next command sees it; dropped by every change.
    std::shared_ptr<const StateSnapshot> snapshot;
    FrameRecorder frame;
    // The part of the picture the frame being recorded draws (GfxDevice::SetFrameArea): its
    // clears, draws and copies into the back buffer or into `frameAreaTarget` stay inside it.
    // Only compared, never used: the recorded commands hold the target.
    std::optional<GfxRect> frameArea;
    const GfxTexture* frameAreaTarget = nullptr;
    // The back buffer holds a whole frame: one drawn without an area since it was made.
    bool backBufferWhole = false;
    // What the frame EndFrame last drew changed of the window, when only that part: its area,
    // unless a redraw of the window was asked for with it. Empty after a whole frame.
    std::optional<GfxRect> shownArea;

    // What GL has applied: the draw framebuffer's attachments (the depth/stencil surface is
    // attached only while a draw or clear uses it, see ApplyFramebuffer), the states and the
    // vertex input of a snapshot, the current program. The dirty flags say GL may differ.
    std::array<AttachedLevel, 4> attachedColor{};
    AttachedLevel attachedDepth;
    bool framebufferDirty = true;
    std::uint64_t appliedStates = 0;
    bool statesDirty = true;
    std::uint64_t appliedInput = 0;
    bool inputDirty = true;
    std::uint32_t glProgram = 0;
    // The alpha test of the current program (its fragment stage discards what fails it): the
    // locations of its two uniforms, looked up again after every program change (-1: none), and
    // what they were last given.
    bool alphaLocationsKnown = false;
    std::int32_t alphaFuncLocation = -1;
    std::int32_t alphaRefLocation = -1;
    std::uint32_t alphaFunc = 0;
    std::uint32_t alphaRef = 0;
    std::uint32_t drawFramebuffer = 0;
    std::uint32_t readFramebuffer = 0;
    std::uint32_t blitFramebuffer = 0;
    std::uint32_t vertexArray = 0;
    // The window pass: draws the back buffer into the window, upright.
    std::uint32_t windowProgram = 0;
    std::uint32_t windowVertexArray = 0;
    std::uint32_t windowSampler = 0;
    // Copies part of the window's back buffer to the window, where the driver can.
    SubBufferCopy subBufferCopy;

    // Render targets given back since the last Present, kept for a new target of the same size
    // and format: a software driver allocates and zero-fills every new texture's storage, which
    // for a screen-sized target is megabytes of fresh pages (a picture painted anew each frame
    // gives its old one back just before). Present deletes what was not taken.
    struct SpareTarget {
        std::uint32_t name = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        const FormatInfo* format = nullptr;
        std::uint32_t usage = 0;
    };
    std::vector<SpareTarget> spareTargets;

    bool lost = false;
    bool lossReported = false;
    bool resetAttempted = false;
    std::uint32_t resetFailMilliseconds = 0;
    std::uint32_t firstResetAttempt = 0;

    ~DeviceCore();

    // Takes the device lock; with bindContext the context is made current on this thread too.
    void Enter(bool bindContext);
    void Leave();
    // Inside the lock: makes the context current on this thread, for GL work under a DeviceLock.
    void BindContext();
    // Outside its own calls: the scene's thread gives back the context it keeps, so a thread
    // waiting in Enter goes on; its next call takes the context again. Set as the scene thread's
    // hook before it blocks on a lock (SlimReaderWriterLock.h).
    void LetKeptContextGo();
    // From here on the window's expose, show and size events make the next Present draw.
    void WatchWindowEvents();
    // BindContext with the gate's mutex held.
    void BindLocked();
    bool IsCurrentOnThisThread() const { return bound == std::this_thread::get_id(); }

    // Everything below runs inside a ContextScope, or a DeviceLock when it says so.
    void SetDefaultStates();
    bool CreateSwapChainTargets(GfxResult& result);
    void ReleaseSwapChainTargets();
    // The live state changed: the next command takes a new snapshot.
    void StateChanged() { snapshot.reset(); }
    const std::shared_ptr<const StateSnapshot>& Snapshot();

    // Frames (FrameRecorder.cpp). Submit keys the command and records it, or runs it when the
    // frame runs as it comes.
    void Submit(FrameCommand&& command);
    // Runs what is recorded; the rest of the frame runs as it comes.
    void RunRecorded();
    // Called before a lock of the range hands out the buffer's CPU copy: recorded uploads that
    // still read that range there take their own copy of it.
    void DetachRecordedUploads(VertexBufferData& buffer, std::uint32_t offset, std::uint32_t size);
    // Ends the frame at Present: true when it has to be shown (its recorded commands have run),
    // false when the window already shows it (only its uploads have run).
    bool EndFrame(std::int32_t drawableWidth, std::int32_t drawableHeight);
    // Starts the next frame's record.
    void ResetFrame();
    // Drops what is recorded (run or not).
    void ClearRecorded();
    // A reset or a lost device: the next frame is drawn whatever it records.
    void ForgetLastFrame() { frame.lastValid = false; }

    // The GL work of the commands (DeviceCore.cpp).
    void Execute(const FrameCommand& command);
    void ExecuteClear(const FrameCommand& command);
    void ExecuteDraw(const FrameCommand& command);
    void ExecuteCopy(const FrameCommand& command);
    void ExecuteWrite(const FrameCommand& command);
    // Binds the draw framebuffer with the state's targets; the depth/stencil surface is attached
    // when depthUsed.
    void ApplyFramebuffer(const DrawState& state, bool depthUsed);
    void ApplyStates(const StateSnapshot& snapshot);
    // The frame's area when `target` is the back buffer or the frame's own target, else null.
    const GfxRect* FrameAreaFor(const GfxSurface* target) const;
    // ALPHATESTENABLE, ALPHAFUNC and ALPHAREF into the current program's alpha-test uniforms.
    void ApplyAlphaTest(const StateSnapshot& snapshot);
    void ApplyInput(const StateSnapshot& snapshot);
    // Binds the buffer with GL storage for at least its first `end` bytes (all of them for a
    // buffer that is not dynamic), keeping what GL held when it grows.
    void AllocateStorage(VertexBufferData& buffer, std::uint32_t end);
    void UploadLevel(TextureData& texture, std::uint32_t level, const GfxRect& rect);
    bool ReadLevel(TextureData& texture, std::uint32_t level, std::uint8_t* dest);
    void AttachForRead(const TextureData& texture, std::uint32_t level);
    // Builds the window pass; false when the driver refuses it.
    bool CreateWindowPass();
    // Draws the back buffer into the window's back buffer, scaled to width x height; a rehearsal
    // draws one pixel only, so a software driver compiles the pass before the first frame. With
    // an area (in the back buffer's pixels, unscaled) it draws only there.
    void DrawWindowPass(std::int32_t width, std::int32_t height, bool rehearsal, const GfxRect* area = nullptr);
    GfxTexture* NewTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                           GfxFormat format, std::uint32_t pool, const std::shared_ptr<DeviceCore>& self,
                           GfxResult& result);
    // Deletes the texture's GL storage, or keeps a render target's as a spare.
    void GiveBackTexture(const TextureData& texture);
    // Deletes the spares nobody took.
    void DropSpareTargets();
    void DeleteBuffer(std::uint32_t name);
    void Label(std::uint32_t identifier, std::uint32_t name, const std::string& label);
};

// Holds the device lock, with the context current on this thread.
class ContextScope {
public:
    explicit ContextScope(DeviceCore& core)
        : m_core(core)
    {
        m_core.Enter(true);
    }
    ~ContextScope() { m_core.Leave(); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    DeviceCore& m_core;
};

// Holds the device lock only: for calls that change or record state and reach GL only now and
// then (they bind the context then). Taking the context costs the driver a make-current and
// later a release, which a frame that is recorded and then found the same as the last avoids.
class DeviceLock {
public:
    explicit DeviceLock(DeviceCore& core)
        : m_core(core)
    {
        m_core.Enter(false);
    }
    ~DeviceLock() { m_core.Leave(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    DeviceCore& m_core;
};

std::uint32_t MipCount(std::uint32_t width, std::uint32_t height);

// Links the two compiled stages into the program and deletes them; true when it linked.
bool LinkStages(std::uint32_t program, std::uint32_t vertex, std::uint32_t fragment);

} // namespace Platform::GfxInternal
