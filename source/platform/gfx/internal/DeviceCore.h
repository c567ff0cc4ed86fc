#pragma once
// The device's shared state, reached by every object the device made. GL names are kept as
// plain integers so that no GL header leaks out of the .cpp files.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/GfxTypes.h"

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
    std::shared_ptr<DeviceCore> core;
    std::uint32_t glBuffer = 0;
    std::uint32_t usage = 0;
    std::uint32_t pool = 0;
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> cpu;
    bool locked = false;
    // The lock hands out GL's mapping rather than the CPU copy.
    bool mapped = false;
    std::uint32_t lockOffset = 0;
    std::uint32_t lockSize = 0;
    std::uint32_t lockFlags = 0;
    std::mutex lock;
};

struct StreamSource {
    GfxVertexBuffer* buffer = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
};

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
    void* context = nullptr;
    bool hasDebug = false;
    bool programBinaries = false;
    std::string driverIdentity;

    GfxPresentParameters parameters;
    GfxTexture* backBuffer = nullptr;
    GfxTexture* depthStencil = nullptr;
    std::array<GfxSurface*, 4> renderTargets{};
    GfxSurface* depthSurface = nullptr;
    GfxViewport viewport;
    GfxRect scissor;
    std::array<std::uint32_t, kRenderStateCount> states{};
    GfxVertexDeclaration* declaration = nullptr;
    StreamSource stream;
    // The program of the effect pass that is begun; draws need one.
    std::uint32_t program = 0;

    bool framebufferDirty = true;
    // The depth/stencil surface is attached only while a draw or clear uses it (see
    // ApplyFramebuffer).
    bool depthAttached = false;
    bool statesDirty = true;
    bool inputDirty = true;
    std::uint32_t drawFramebuffer = 0;
    std::uint32_t readFramebuffer = 0;
    std::uint32_t blitFramebuffer = 0;
    std::uint32_t vertexArray = 0;
    // The window pass: draws the back buffer into the window, upright.
    std::uint32_t windowProgram = 0;
    std::uint32_t windowVertexArray = 0;
    std::uint32_t windowSampler = 0;

    bool lost = false;
    bool lossReported = false;
    bool resetAttempted = false;
    std::uint32_t resetFailMilliseconds = 0;
    std::uint32_t firstResetAttempt = 0;

    ~DeviceCore();

    void Enter();
    void Leave();
    bool IsCurrentOnThisThread() const { return bound == std::this_thread::get_id(); }

    // Everything below runs inside a ContextScope.
    void SetDefaultStates();
    bool CreateSwapChainTargets(GfxResult& result);
    void ReleaseSwapChainTargets();
    void ApplyForDraw();
    // Binds the draw framebuffer; the depth/stencil surface is attached when depthUsed.
    void ApplyFramebuffer(bool depthUsed);
    void ApplyStates();
    void UploadLevel(TextureData& texture, std::uint32_t level, const GfxRect& rect);
    bool ReadLevel(TextureData& texture, std::uint32_t level, std::uint8_t* dest);
    void AttachForRead(const TextureData& texture, std::uint32_t level);
    // Builds the window pass; false when the driver refuses it.
    bool CreateWindowPass();
    // Draws the back buffer into the window's back buffer, scaled to width x height; a rehearsal
    // draws one pixel only, so a software driver compiles the pass before the first frame.
    void DrawWindowPass(std::int32_t width, std::int32_t height, bool rehearsal);
    GfxTexture* NewTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                           GfxFormat format, std::uint32_t pool, const std::shared_ptr<DeviceCore>& self,
                           GfxResult& result);
    void DeleteTexture(std::uint32_t name);
    void DeleteBuffer(std::uint32_t name);
    void Label(std::uint32_t identifier, std::uint32_t name, const std::string& label);
};

// Holds the device lock, with the context current on this thread.
class ContextScope {
public:
    explicit ContextScope(DeviceCore& core)
        : m_core(core)
    {
        m_core.Enter();
    }
    ~ContextScope() { m_core.Leave(); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    DeviceCore& m_core;
};

std::uint32_t MipCount(std::uint32_t width, std::uint32_t height);

// Links the two compiled stages into the program and deletes them; true when it linked.
bool LinkStages(std::uint32_t program, std::uint32_t vertex, std::uint32_t fragment);

} // namespace Platform::GfxInternal
