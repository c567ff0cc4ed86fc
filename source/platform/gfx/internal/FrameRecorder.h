#pragma once
// Frame reuse. Between two Presents the device records its clears, draws, copies and vertex
// uploads instead of running them at once, and builds a key of everything they read: the device
// states and targets, the program and its parameter values, the drawn vertex bytes (hashed), and
// the contents of every texture they sample. Present runs the recorded frame, unless its key
// equals the key of the last frame it drew: then the window already shows this frame, and only
// the vertex uploads run (later frames may draw those bytes).
//
// Contents are keyed by change counts. A texture counts every change that runs: an upload, a
// clear, draw or copy into it. A frame that reads a texture it has not drawn into itself keys
// that count; one it drew into earlier in the frame is keyed by those commands. A target drawn
// into without having been cleared or copied over whole earlier in the frame keys its count as
// well, so a frame that blends onto what the last one left is never taken for the last one.
//
// What the recorder does not defer (texture uploads, read-backs, a reset) first runs what is
// recorded; the rest of that frame then runs as it comes, still keyed.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

struct VertexBufferData;

// A number for a texture, buffer or effect that no other object of the process ever gets.
std::uint64_t NextSerial();

// A 64-bit hash of bytes, word by word.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed);

// Mixes values into a running 64-bit key.
class KeyHash {
public:
    void Add(std::uint64_t value);
    void AddBytes(const void* data, std::size_t size) { Add(HashBytes(data, size, m_value)); }
    std::uint64_t Value() const { return m_value; }
    void Reset() { m_value = kSeed; }

private:
    static constexpr std::uint64_t kSeed = 0x243F6A8885A308D3ull;
    std::uint64_t m_value = kSeed;
};

// A counted reference on a device object (AddRef on taking, Release on letting go).
template <typename T>
class Held {
public:
    Held() = default;
    explicit Held(T* object)
        : m_object(object)
    {
        if (m_object != nullptr)
            m_object->AddRef();
    }
    Held(const Held& other)
        : Held(other.m_object)
    {
    }
    Held(Held&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    Held& operator=(Held other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Held()
    {
        if (m_object != nullptr)
            m_object->Release();
    }
    T* get() const { return m_object; }

private:
    T* m_object = nullptr;
};

struct StreamSource {
    GfxVertexBuffer* buffer = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
};

// The device's settable state that a clear or a draw reads.
struct DrawState {
    std::array<GfxSurface*, 4> renderTargets{};
    GfxSurface* depthSurface = nullptr;
    GfxViewport viewport;
    GfxRect scissor;
    std::array<std::uint32_t, kRenderStateCount> states{};
    GfxVertexDeclaration* declaration = nullptr;
    StreamSource stream;
};

// A copy of the draw state, taken when a command first needs it after a change and shared by
// the commands that follow until the next change. It holds references on what it names. `id`
// is unique (GL state already applied for the same id is not applied again); `key` covers what
// decides the picture: targets, viewport, scissor, states, vertex layout and stride, but not the
// vertex buffer and offset, whose drawn bytes the draws key themselves.
struct StateSnapshot {
    explicit StateSnapshot(const DrawState& from);
    ~StateSnapshot();
    StateSnapshot(const StateSnapshot&) = delete;
    StateSnapshot& operator=(const StateSnapshot&) = delete;

    DrawState state;
    std::uint64_t id = 0;
    std::uint64_t key = 0;
};

// A begun effect pass with its parameter values as they were when the pass began or committed.
class ProgramBinding {
public:
    virtual ~ProgramBinding() = default;
    // Makes the program current with its uniforms and textures; returns its GL name.
    virtual std::uint32_t Apply() const = 0;

    // Program and parameter values; the textures' contents are keyed by the draws.
    std::uint64_t key = 0;
    // The textures the pass samples (the binding holds them).
    std::vector<GfxTexture*> textures;
};

struct FrameCommand {
    enum class Kind : std::uint8_t { Clear, Program, Draw, Copy, Write };

    explicit FrameCommand(Kind what);
    // Defined where the held types are complete.
    FrameCommand(FrameCommand&& other) noexcept;
    FrameCommand& operator=(FrameCommand&& other) noexcept;
    ~FrameCommand();

    Kind kind;
    std::shared_ptr<const StateSnapshot> state;
    std::shared_ptr<const ProgramBinding> program;
    // Clear: rects empty clears the viewport.
    std::vector<GfxRect> rects;
    std::uint32_t flags = 0;
    std::uint32_t color = 0;
    float z = 0.0f;
    std::uint32_t stencil = 0;
    // Draw.
    std::uint32_t primitiveType = 0;
    std::uint32_t startVertex = 0;
    std::uint32_t primitiveCount = 0;
    // Copy.
    Held<GfxSurface> source;
    Held<GfxSurface> dest;
    GfxRect sourceRect;
    GfxRect destRect;
    std::uint32_t filter = 0;
    // Write: the bytes stay in the buffer's CPU copy until a later lock of the range would
    // overwrite them there; then they move into `detached`.
    Held<GfxVertexBuffer> buffer;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t lockFlags = 0;
    std::vector<std::uint8_t> detached;
};

struct FrameRecorder {
    // A frame that records more than this runs what it has and goes on as it comes.
    static constexpr std::size_t kMaxRecorded = 8192;

    struct Written {
        std::uint64_t serial = 0;
        std::uint32_t level = 0;
        // Cleared or copied over whole before anything else drew into it this frame.
        bool whole = false;
    };

    bool reuse = true;
    // Set from any thread (window events, screenshots); taken by the next Present.
    std::atomic<bool> redrawRequested{false};
    // Counted under the device lock, read without it (GfxDevice::GetFrameCounters): a thread
    // watching the frames must not make the drawing thread give up its context.
    struct Counters {
        std::atomic<std::uint64_t> drawnFrames{0};
        std::atomic<std::uint64_t> reusedFrames{0};
        std::atomic<std::uint64_t> commands{0};
        std::atomic<std::uint64_t> partFrames{0};
        std::atomic<std::uint64_t> partCopies{0};
        // One writer (the lock's holder): a plain store, no locked add.
        static void Count(std::atomic<std::uint64_t>& counter)
        {
            counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
    } counters;

    std::vector<FrameCommand> recorded;
    // Recorded commands have run: the rest of the frame runs as it comes.
    bool running = false;
    // A program command is among this frame's.
    bool programRecorded = false;
    KeyHash key;
    std::vector<Written> written;
    // Buffers with recorded uploads that read their bytes from the buffer's CPU copy.
    std::vector<VertexBufferData*> uploadingBuffers;
    std::uint64_t lastKey = 0;
    bool lastValid = false;
};

} // namespace Platform::GfxInternal
