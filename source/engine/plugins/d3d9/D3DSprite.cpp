/*
 * Collects sprites and triangles in a batch, then draws them from a dynamic vertex ring or records
 * them as a cached list. AddTriangle and AddSprite store three-corner entries that point into a
 * table of the batch's textures. FormRuns cuts the batch into runs that fit the texture slots and
 * hands them to a RunSink: Flush draws each one, CacheBatch uploads each one to its own buffer.
 * Runs that stay the same between frames move to kept buffers and skip the ring. Init or a device
 * reset has to make the ring before Flush can draw.
 */
#include "engine/plugins/d3d9/D3DSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Effect.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/engine/rendering/SharedTexture.h"
#include "engine/engine/rendering/SpriteBatchFlags.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureFormat.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DCachedSprites.h"
#include "engine/plugins/d3d9/D3DEffectManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxVertexBuffer.h"
#include "platform/kernel/StartupHeap.h"

namespace D3D9 {

using Engine::SpriteBatchFlags;

// The run walk of Flush and CacheBatch: told about every finished run.
struct D3DSprite::RunSink {
    virtual ~RunSink() = default;
    // Entries [first, first + triangles) with their slot numbers set; slots.used textures bound.
    virtual void Run(std::size_t first, std::uint32_t triangles, const Slots& slots) = 0;
};

namespace {

constexpr std::uint32_t kStride = sizeof(SpriteDeviceVertex);

// The offsets have to match SpriteDeviceVertex: two floats at 0, four at 8, two at 24, four each
// at 32 and 48, and one at 64, which ends at byte 68. A changed vertex needs a changed table.
const Platform::GfxVertexElement kElements[] = {
    {0, 0, Platform::D3DDECLTYPE_FLOAT2, Platform::D3DDECLMETHOD_DEFAULT, Platform::D3DDECLUSAGE_POSITION, 0},
    {0, 8, Platform::D3DDECLTYPE_FLOAT4, Platform::D3DDECLMETHOD_DEFAULT, Platform::D3DDECLUSAGE_COLOR, 0},
    {0, 24, Platform::D3DDECLTYPE_FLOAT2, Platform::D3DDECLMETHOD_DEFAULT, Platform::D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, Platform::D3DDECLTYPE_FLOAT4, Platform::D3DDECLMETHOD_DEFAULT, Platform::D3DDECLUSAGE_TEXCOORD, 1},
    {0, 48, Platform::D3DDECLTYPE_FLOAT4, Platform::D3DDECLMETHOD_DEFAULT, Platform::D3DDECLUSAGE_TEXCOORD, 2},
    {0, 64, Platform::D3DDECLTYPE_FLOAT1, Platform::D3DDECLMETHOD_DEFAULT, Platform::D3DDECLUSAGE_TEXCOORD, 3},
    Platform::kVertexElementEnd,
};

// Null while profiling is switched off. Flush asks once and keeps the answer, so its BeginEvent
// and EndEvent go to the same profiler even if the switch changes in between.
Engine::GraphicsDebugProfiler* ActiveProfiler()
{
    Engine::GraphicsDebugProfiler::Slot& slot = Engine::GraphicsDebugProfiler::Global();
    if (!slot.enabled.load(std::memory_order_acquire))
        return nullptr;
    return slot.profiler.load(std::memory_order_acquire);
}

void Marker(const wchar_t* name)
{
    if (Engine::GraphicsDebugProfiler* profiler = ActiveProfiler())
        profiler->SetLabel(name);
}

template <typename T>
void SafeRelease(T*& object)
{
    if (object != nullptr)
        object->Release();
    // Nulled so that the loss, reset and destructor paths can each release without regard to the
    // others.
    object = nullptr;
}

void Copy2(float* to, const cml::vector2f& from)
{
    to[0] = from[0];
    to[1] = from[1];
}

void Copy4(float* to, const cml::vector4f& from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    to[3] = from[3];
}

// The same control block: compared without touching the counts.
template <typename Other>
bool SameOwner(const std::weak_ptr<Engine::Texture2D>& kept, const Other& other)
{
    // Neither sorting before the other means one control block. That also holds for a texture that
    // has died, which is why AddTriangle asks expired() as well.
    return !kept.owner_before(other) && !other.owner_before(kept);
}

void SetVertex(SpriteDeviceVertex& vertex, const cml::vector2f& position, const cml::vector4f& color, float u,
               float v, const cml::vector4f& ffdParams, const cml::vector4f& userParams)
{
    Copy2(vertex.position, position);
    Copy4(vertex.color, color);
    vertex.texCoord[0] = u;
    vertex.texCoord[1] = v;
    Copy4(vertex.ffdParams, ffdParams);
    Copy4(vertex.userParams, userParams);
    // Only a starting value: FormRuns writes the real slot once it knows the run's textures.
    vertex.slot = 0.0f;
}

} // namespace

// The lists this sprite records share m_link, a pointer to the sprite that the destructor nulls,
// so a list can tell whether its sprite still exists.
D3DSprite::D3DSprite(D3D9Renderer* renderer)
    : ISprite(L"D3D9SPRITE", renderer)
    , m_d3dRenderer(renderer)
    , m_link(std::make_shared<D3DSprite*>(this))
{
    // A level's board and GUI come to about 7,000 triangles a frame. Reserved, the batch does not
    // grow by copies in the level's first frame, and backed meanwhile, filling it costs that frame
    // no page faults (400 of them, 6 ms on a virtual machine).
    m_batch.reserve(kReservedTriangles);
    Platform::BackInBackground(m_batch.data(), m_batch.capacity() * sizeof(Entry));
    // The renderer may be null; Init and the device slots test it again before they use it.
    if (m_d3dRenderer != nullptr) {
        m_d3dRenderer->DeviceLostSignal.connect(this, &D3DSprite::onDeviceLost);
        m_d3dRenderer->DeviceResetSignal.connect(this, &D3DSprite::onDeviceReset);
        m_d3dRenderer->RenderTargetChangedSignal.connect(this, &D3DSprite::onRenderTargetChanged);
    }
}

D3DSprite::~D3DSprite()
{
    // Disconnected first, so that no device signal reaches the sprite while its buffers are being
    // taken apart.
    disconnect_all();
    // Lists that outlive the sprite draw nothing and hold neither device buffers nor textures.
    *m_link = nullptr;
    m_recorder.reset();
    // The runs are held weakly here. A list owned elsewhere keeps its runs alive, so their buffers
    // and textures have to be released by hand.
    for (const std::weak_ptr<CachedSpriteRun>& recorded : m_recordedRuns) {
        if (const std::shared_ptr<CachedSpriteRun> run = recorded.lock()) {
            run->ReleaseBuffer();
            run->textures.clear();
        }
    }
    ReleaseDeviceObjects();
}

// The names are static because recorded runs store their addresses, which have to stay valid after
// the call. The slot has to lie between 0 and 7.
const std::wstring& D3DSprite::TextureParameterName(std::int32_t slot)
{
    static const std::wstring names[kMaxTextureSlots] = {L"g_Textur0", L"g_Textur1", L"g_Textur2", L"g_Textur3",
                                                          L"g_Textur4", L"g_Textur5", L"g_Textur6", L"g_Textur7"};
    return names[slot];
}

void D3DSprite::ReleaseDeviceObjects()
{
    SafeRelease(m_vertexBuffer);
    SafeRelease(m_declaration);
}

void D3DSprite::ReleaseRecordedBuffers()
{
    for (const std::weak_ptr<CachedSpriteRun>& recorded : m_recordedRuns) {
        if (const std::shared_ptr<CachedSpriteRun> run = recorded.lock())
            run->ReleaseBuffer();
    }
}

int D3DSprite::onDeviceLost()
{
    // The ring lies in the default pool, which Direct3D 9 wants empty before a reset.
    // m_ringVertices is left alone, so onDeviceReset makes the ring in the size it had grown to.
    ReleaseDeviceObjects();
    // Recorded lists build their buffers again when they are next drawn.
    ReleaseRecordedBuffers();
    return 0;
}

// Serves as the first creation too: Init calls it directly.
int D3DSprite::onDeviceReset()
{
    Platform::GfxDevice* device = m_d3dRenderer != nullptr ? m_d3dRenderer->GetDevice() : nullptr;
    if (device == nullptr)
        return 0;
    // A reset that no loss came before replaces what the sprite holds.
    ReleaseDeviceObjects();
    // Without a declaration no ring is made either. Flush then finds no vertex buffer and keeps
    // its batch.
    if (Platform::Failed(device->CreateVertexDeclaration(kElements, &m_declaration))) {
        m_declaration = nullptr;
        return 0;
    }
    SafeRelease(m_vertexBuffer);
    CreateRing(*device, m_ringVertices);
    // The target may have another size after the reset, and both culling and the screen-size
    // parameter depend on it.
    onRenderTargetChanged();
    return 0;
}

bool D3DSprite::CreateRing(Platform::GfxDevice& device, std::uint32_t vertices)
{
    // Made in a local first: if the creation fails, the old ring stays in use with its size, write
    // position and lock flag.
    Platform::GfxVertexBuffer* ring = nullptr;
    if (Platform::Failed(device.CreateVertexBuffer(vertices * kStride,
                                                   Platform::D3DUSAGE_DYNAMIC | Platform::D3DUSAGE_WRITEONLY, 0,
                                                   Platform::D3DPOOL_DEFAULT, &ring))
        || ring == nullptr)
        return false;
    // Draws recorded from the old ring keep it alive until they have run.
    SafeRelease(m_vertexBuffer);
    m_vertexBuffer = ring;
    m_ringVertices = vertices;
    m_writePosition = 0;
    // Nothing has been drawn from the new buffer yet, so its first lock need not discard.
    m_lockFlags = Platform::D3DLOCK_NOOVERWRITE;
    return true;
}

// Sends the ring back to its start. A second wrap within one frame also doubles it, up to
// kRingVertices: a ring of 3000 vertices that wraps twice in a frame becomes 6000. The larger ring
// has to be bound at once, since the device still has the old one on stream 0.
void D3DSprite::Wrapped(Platform::GfxDevice& device)
{
    const Platform::GfxFrameCounters counters = device.GetFrameCounters();
    // The sum serves as a frame number that moves on whether the device drew a frame or reused
    // one.
    const std::uint64_t frame = counters.drawnFrames + counters.reusedFrames;
    const bool again = frame == m_wrapFrame;
    m_wrapFrame = frame;
    m_writePosition = 0;
    // Discarding gives the next lock fresh memory while draws already issued go on reading the old
    // contents.
    m_lockFlags = Platform::D3DLOCK_DISCARD;
    // One frame wrote the whole ring: its later uploads would overwrite its earlier ones, which
    // the device then copies out of the way, every such frame.
    if (again && m_ringVertices < kRingVertices
        && CreateRing(device, std::min(m_ringVertices * 2, kRingVertices)))
        device.SetStreamSource(0, m_vertexBuffer, 0, kStride);
}

// Called at the start of each Flush, but acts only on the first one of a new frame. What the last
// frame drew then becomes the list that KeptBufferFor compares with.
void D3DSprite::FollowFrames(Platform::GfxDevice& device)
{
    const Platform::GfxFrameCounters counters = device.GetFrameCounters();
    const std::uint64_t frame = counters.drawnFrames + counters.reusedFrames;
    if (frame == m_runsFrame)
        return;
    m_runsFrame = frame;
    // Kept runs that the frame just ended did not draw again are let go.
    for (const FrameRun& run : m_lastFrameRuns) {
        // A run that was drawn again has had its pointer moved to the newer entry, so those still
        // set here were not repeated and leave the kept total.
        if (run.kept)
            m_keptVertices -= run.kept->vertexCount;
    }
    // After the swap m_frameRuns holds the older list; clearing it drops that list's hold on the
    // kept runs nobody claimed.
    m_lastFrameRuns.swap(m_frameRuns);
    m_frameRuns.clear();
}

// Compares bytes, slot numbers included, so a run whose textures landed in other slots counts as
// changed. The textures themselves are not compared, because Draw sets the current ones in any
// case.
bool D3DSprite::SameVertices(const std::uint8_t* bytes, std::size_t first, std::uint32_t triangles) const
{
    constexpr std::size_t kTriangleBytes = sizeof(SpriteDeviceVertex) * 3;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        // The buffer is packed without gaps: with vertices of 68 bytes, triangle 2 starts at byte
        // 408.
        if (std::memcmp(m_batch[first + t].vertices, bytes + t * kTriangleBytes, kTriangleBytes) != 0)
            return false;
    }
    return true;
}

// Cheap to compare but no proof that two runs are equal. It only decides when a run is worth
// keeping; SameVertices decides whether a kept buffer may be drawn. The run has to have at least
// one triangle.
std::uint64_t D3DSprite::Signature(std::size_t first, std::uint32_t triangles) const
{
    // The first corner of five triangles spread over the run: a run that moves, or whose
    // number of pieces changes, differs in them.
    std::uint64_t signature = triangles;
    for (std::uint32_t k = 0; k < 5; ++k) {
        // For 100 triangles the places are 0, 24, 49, 74 and 99. A single triangle is read five
        // times.
        const SpriteDeviceVertex& corner = m_batch[first + (triangles - 1) * std::size_t{k} / 4].vertices[0];
        std::uint32_t words[8];
        static_assert(sizeof(words) == sizeof(corner.position) + sizeof(corner.color) + sizeof(corner.texCoord));
        std::memcpy(words, corner.position, sizeof(corner.position));
        std::memcpy(words + 2, corner.color, sizeof(corner.color));
        std::memcpy(words + 6, corner.texCoord, sizeof(corner.texCoord));
        for (const std::uint32_t word : words) {
            // The multiplication carries a word into the higher bits and the shift brings them
            // back down, so the order of the words matters as well as their values.
            signature = (signature ^ word) * 0x100000001B3ull;
            signature ^= signature >> 29;
        }
    }
    return signature;
}

// Pairs a run with the one drawn at the same place in the last frame and returns a buffer that
// already holds its vertices, or null when the run has to go through the ring. Needs FollowFrames
// to have run for this frame, and has to be called once for each run in drawing order.
Platform::GfxVertexBuffer* D3DSprite::KeptBufferFor(Platform::GfxDevice& device, std::size_t first,
                                                    std::uint32_t triangles)
{
    const std::uint32_t vertices = triangles * 3;
    const std::size_t place = m_frameRuns.size();
    // Added before any test, so that runs sent to the ring also take up a place and the later ones
    // still line up with the last frame.
    FrameRun& run = m_frameRuns.emplace_back();
    run.vertices = vertices;
    run.signature = Signature(first, triangles);
    // Short runs, runs without a partner and runs of another length go to the ring. The wait
    // starts again at its default for them.
    if (triangles < kMinKeptTriangles || place >= m_lastFrameRuns.size() || m_lastFrameRuns[place].vertices != vertices)
        return nullptr;
    FrameRun& last = m_lastFrameRuns[place];
    // Counts down by one a frame. With a kKeptRunWait of 3, a run that changed in frame 10 can be
    // kept again from frame 13, so moving sprites do not cause a new buffer each frame.
    run.wait = last.wait > 0 ? last.wait - 1 : 0;
    if (last.kept) {
        // A kept run that changed, or whose buffer a device loss took, goes at the frame's end.
        Platform::GfxVertexBuffer* buffer = last.kept->buffer;
        void* data = nullptr;
        if (buffer == nullptr
            || Platform::Failed(buffer->Lock(0, vertices * kStride, &data, Platform::D3DLOCK_READONLY))
            || data == nullptr)
            return nullptr;
        // The comparison is with the buffer's own contents, which is why the lock is for reading.
        const bool same = SameVertices(static_cast<const std::uint8_t*>(data), first, triangles);
        buffer->Unlock();
        if (!same) {
            run.wait = kKeptRunWait;
            return nullptr;
        }
        // Moved, not copied: the empty pointer left behind tells FollowFrames that these vertices
        // are still in use.
        run.kept = std::move(last.kept);
        return buffer;
    }
    // A run becomes kept once it looks the same in two frames running, its wait is over and its
    // vertices still fit under kMaxKeptVertices.
    if (run.wait > 0 || last.signature != run.signature || m_keptVertices + vertices > kMaxKeptVertices)
        return nullptr;
    auto kept = std::make_shared<CachedSpriteRun>();
    kept->vertexCount = vertices;
    kept->vertices.resize(vertices);
    for (std::uint32_t t = 0; t < triangles; ++t)
        std::memcpy(&kept->vertices[t * 3], m_batch[first + t].vertices, sizeof(SpriteDeviceVertex) * 3);
    if (!kept->Upload(device))
        return nullptr;
    // The buffer keeps its own copy, which the next frame compares with.
    kept->vertices = {};
    // A device loss releases its buffer with the recorded lists'.
    std::erase_if(m_recordedRuns, [](const std::weak_ptr<CachedSpriteRun>& recorded) { return recorded.expired(); });
    m_recordedRuns.push_back(kept);
    // Counted only after the upload worked, so a failure leaves the total right.
    m_keptVertices += vertices;
    run.kept = std::move(kept);
    return run.kept->buffer;
}

int D3DSprite::onRenderTargetChanged()
{
    Platform::GfxDevice* device = m_d3dRenderer != nullptr ? m_d3dRenderer->GetDevice() : nullptr;
    if (device == nullptr)
        return 0;
    // GetRenderTarget hands over a reference, which goes back as soon as the description is read.
    // If the call fails, the former size stays in force.
    Platform::GfxSurface* target = nullptr;
    if (Platform::Succeeded(device->GetRenderTarget(0, &target)) && target != nullptr) {
        target->GetDesc(&m_targetDesc);
        target->Release();
    }
    return 0;
}

bool D3DSprite::Init()
{
    // Later calls return at once, even if the first one found no effect.
    if (m_initialised)
        return true;
    ReleaseDeviceObjects();
    // Called directly, as no reset signal comes for a device that is already running.
    onDeviceReset();

    if (m_d3dRenderer != nullptr) {
        try {
            D3DEffectManager* manager = m_d3dRenderer->GetEffectManager();
            manager->Load(std::wstring(L"sprite_dx9.eff"));
            if (const std::shared_ptr<Engine::Effect> sprites = manager->GetEffect(L"SPRITES").lock()) {
                m_variants[0] = sprites->GetSubEffect(L"DEFAULT");
                m_variants[1] = sprites->GetSubEffect(L"NORMAL");
                // Held by width: one, two and four texture slots. NarrowVariant picks from them by
                // the number of textures in a run.
                m_narrow = {m_variants[0], sprites->GetSubEffect(L"NORMAL2"), sprites->GetSubEffect(L"NORMAL4")};
                // The deforming variant is taken only if one of these two formats can be read as a
                // vertex texture; otherwise mode 2 draws with the NORMAL variant.
                const bool vertexTextures =
                    m_d3dRenderer->SupportsVertexTextureFormat(Engine::TextureFormat::RG16_F)
                    || m_d3dRenderer->SupportsVertexTextureFormat(Engine::TextureFormat::ARGB32_D);
                m_variants[2] = vertexTextures ? sprites->GetSubEffect(L"FFD") : m_variants[1];
            }
        } catch (const Engine::error&) {
            // No effect manager: nothing can be drawn, which is no failure of the sprite.
        }
    }

    m_initialised = true;
    SetSpriteParam(GetDrawOptions());
    onRenderTargetChanged();
    return true;
}

// Returns false without touching the effect when there is no shared matrix texture. Size and
// texture are set together, since the shared texture can be replaced by one of another size.
bool D3DSprite::BindMatrixTexture(Engine::Effect& effect)
{
    const std::shared_ptr<Engine::SharedTexture>& shared = Engine::FFD::GetSharedMatrixTexture();
    const std::shared_ptr<Engine::Texture2D> matrix = shared ? shared->GetTexture().lock() : nullptr;
    if (!matrix)
        return false;
    const cml::vector2i& size = matrix->GetFullSize();
    effect.SetVector2(L"g_TexturMatrixSize", {static_cast<float>(size[0]), static_cast<float>(size[1])});
    effect.SetTexture(L"g_TexturMatrix", matrix);
    return true;
}

// Null for an unknown mode or a variant that was not loaded; UpdateFFDParams then tries the mode
// of the draw options.
std::shared_ptr<Engine::Effect> D3DSprite::VariantFor(std::int32_t mode)
{
    // Without the shared matrix texture deformed sprites draw undeformed.
    if (mode == 2) {
        if (!Engine::FFD::CanUseMatrixTexture())
            return m_variants[1].lock();
        std::shared_ptr<Engine::Effect> deforming = m_variants[2].lock();
        if (deforming)
            BindMatrixTexture(*deforming);
        return deforming;
    }
    if (mode == 0 || mode == 1)
        return m_variants[static_cast<std::size_t>(mode)].lock();
    return {};
}

// Chooses the effect for the current parameters. m_mode keeps the mode that was asked for, which
// can be 2 although the effect is the undeformed variant; Flush therefore tests both before it
// binds the matrix texture.
void D3DSprite::UpdateFFDParams()
{
    std::int32_t mode = GetEffectiveSpriteParam().mode;
    std::shared_ptr<Engine::Effect> effect = VariantFor(mode);
    if (!effect) {
        mode = GetDrawOptions().mode;
        effect = VariantFor(mode);
    }
    m_effect = effect;
    m_mode = mode;
    if (m_effect) {
        // A provisional number until Flush reads the effect's own through SlotsFor.
        m_textureSlots = 4;
        // Entries still waiting are dropped, not drawn, so whoever needs them has to call Flush
        // before the parameters change.
        ClearBatch();
    }
}

std::shared_ptr<Engine::Texture2D> D3DSprite::DrawTexture(const std::weak_ptr<Engine::Texture2D>& texture) const
{
    if (std::shared_ptr<Engine::Texture2D> alive = texture.lock())
        return alive;
    return GetSubstituteTexture().lock();
}

bool D3DSprite::Culls() const
{
    return (GetEffectiveSpriteParam().flags & SpriteBatchFlags::FORCE_CULL_SPRITES) != 0;
}

bool D3DSprite::Batches() const
{
    const std::uint32_t flags = GetEffectiveSpriteParam().flags;
    // Batching is the default. It is off only when FORCE_NO_BATCHING is set without
    // FORCE_BATCHING, which wins if both are there.
    return (flags & SpriteBatchFlags::FORCE_BATCHING) != 0 || (flags & SpriteBatchFlags::FORCE_NO_BATCHING) == 0;
}

bool D3DSprite::InsideTarget(float x, float y) const
{
    // All four edges count as inside. With a size of 0 only the point at the origin would.
    return x >= 0.0f && x <= static_cast<float>(m_targetDesc.Width) && y >= 0.0f
           && y <= static_cast<float>(m_targetDesc.Height);
}

bool D3DSprite::AddTriangle(const Engine::SpriteVertex& a, const Engine::SpriteVertex& b,
                            const Engine::SpriteVertex& c, const std::weak_ptr<Engine::Texture2D>& texture)
{
    const bool culled = Culls() && !InsideTarget(a.position[0], a.position[1])
                        && !InsideTarget(b.position[0], b.position[1]) && !InsideTarget(c.position[0], c.position[1]);
    // Points into m_batch, so the corners have to be written before another entry is added or the
    // batch is cleared.
    Entry* entry = nullptr;
    if (!m_batchTextures.empty() && SameOwner(m_batchTextures.back().texture, texture) && !texture.expired()) {
        // The texture of the last entry, alive: a quad's second triangle and a text's glyphs
        // skip locking it, two atomic operations on its count each.
        if (culled) {
            Marker(L"OUTSIDE_RENDERTARGET");
            return false;
        }
        entry = &m_batch.emplace_back();
        entry->texture = static_cast<std::uint32_t>(m_batchTextures.size() - 1);
        entry->identity = m_batchTextures.back().identity;
    } else {
        const std::shared_ptr<Engine::Texture2D> drawn = DrawTexture(texture);
        if (!drawn)
            return false;
        if (culled) {
            Marker(L"OUTSIDE_RENDERTARGET");
            return false;
        }
        entry = &AddEntry(drawn);
    }
    const Engine::SpriteVertex* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const Engine::SpriteVertex& corner = *corners[k];
        // Colour and deformation values come from each corner, but the user values of the first
        // corner serve all three.
        SetVertex(entry->vertices[k], corner.position, corner.color, corner.texCoord[0], corner.texCoord[1],
                  corner.ffdParams, a.userParams);
    }
    // Without batching the triangle is drawn at once. If Flush cannot draw it stays in the batch,
    // and the answer is still true.
    if (!Batches())
        Flush();
    return true;
}

bool D3DSprite::AddSprite(const Engine::SpriteDesc& sprite)
{
    const std::shared_ptr<Engine::Texture2D> drawn = DrawTexture(sprite.texture);
    if (!drawn)
        return false;

    // Scale, turn about the centre, move; shear is not applied on this path.
    const float w = sprite.texRect.R - sprite.texRect.L;
    const float h = sprite.texRect.B - sprite.texRect.T;
    const bool turned = sprite.rotation != 0.0f;
    // An unturned sprite skips the trigonometry and keeps its corners free of rounding from it.
    const float cosine = turned ? std::cos(sprite.rotation) : 1.0f;
    const float sine = turned ? std::sin(sprite.rotation) : 0.0f;
    // The centre is in scaled units, relative to the sprite's corner. With scale 2, a quarter turn
    // about (10, 0) and position (100, 50), the point (10, 0) scales to (20, 0), lies at (10, 0)
    // from the centre, turns to (0, 10), returns to (10, 10) and ends at (110, 60).
    const auto place = [&](float x, float y) {
        x *= sprite.scale[0];
        y *= sprite.scale[1];
        if (turned) {
            x -= sprite.rotCenter[0];
            y -= sprite.rotCenter[1];
            const float turnedX = x * cosine - y * sine;
            const float turnedY = x * sine + y * cosine;
            x = turnedX + sprite.rotCenter[0];
            y = turnedY + sprite.rotCenter[1];
        }
        return cml::vector2f(x + sprite.position[0], y + sprite.position[1]);
    };
    const cml::vector2f topLeft = place(0.0f, 0.0f);
    const cml::vector2f topRight = place(w, 0.0f);
    const cml::vector2f bottomLeft = place(0.0f, h);
    const cml::vector2f bottomRight = place(w, h);

    // Uses the box around the turned corners, so a sprite is dropped only when it lies wholly
    // beyond one side. Merely touching an edge, such as a maxX of 0, counts as outside.
    if (Culls()) {
        const float minX = std::min({topLeft[0], topRight[0], bottomLeft[0], bottomRight[0]});
        const float maxX = std::max({topLeft[0], topRight[0], bottomLeft[0], bottomRight[0]});
        const float minY = std::min({topLeft[1], topRight[1], bottomLeft[1], bottomRight[1]});
        const float maxY = std::max({topLeft[1], topRight[1], bottomLeft[1], bottomRight[1]});
        if (minX >= static_cast<float>(m_targetDesc.Width) || maxX <= 0.0f
            || minY >= static_cast<float>(m_targetDesc.Height) || maxY <= 0.0f) {
            Marker(L"OUTSIDE_RENDERTARGET");
            return false;
        }
    }

    // The source rectangle is in pixels. On a texture 256 pixels wide whose scale is 1/256, a left
    // edge of 64 becomes 0.25.
    const cml::vector2f toUV = drawn->GetPixelToUVScale();
    const float u0 = sprite.texRect.L * toUV[0];
    const float u1 = sprite.texRect.R * toUV[0];
    const float v0 = sprite.texRect.T * toUV[1];
    const float v1 = sprite.texRect.B * toUV[1];

    Entry& first = AddEntry(drawn);
    // All three corners are written before AddEntry is called again, because a growing m_batch may
    // move and leave this reference dangling.
    SetVertex(first.vertices[0], topLeft, sprite.color, u0, v0, sprite.ffdParams, sprite.userParams);
    SetVertex(first.vertices[1], topRight, sprite.color, u1, v0, sprite.ffdParams, sprite.userParams);
    SetVertex(first.vertices[2], bottomLeft, sprite.color, u0, v1, sprite.ffdParams, sprite.userParams);
    Entry& second = AddEntry(drawn);
    // Shares the edge from top right to bottom left with the first triangle and runs round in the
    // same direction, so both face the same way.
    SetVertex(second.vertices[0], topRight, sprite.color, u1, v0, sprite.ffdParams, sprite.userParams);
    SetVertex(second.vertices[1], bottomRight, sprite.color, u1, v1, sprite.ffdParams, sprite.userParams);
    SetVertex(second.vertices[2], bottomLeft, sprite.color, u0, v1, sprite.ffdParams, sprite.userParams);

    if (!Batches())
        Flush();
    return true;
}

D3DSprite::Entry& D3DSprite::AddEntry(const std::shared_ptr<Engine::Texture2D>& texture)
{
    // The kept weak reference holds the texture's control block, so an equivalent owner is the
    // same texture, never a new one at a reused address.
    const bool same = !m_batchTextures.empty() && m_batchTextures.back().identity == texture.get()
                      && SameOwner(m_batchTextures.back().texture, texture);
    // Only the last row is compared, so textures A, B, A make three rows. FormRuns brings them
    // together again by identity and device texture.
    if (!same)
        m_batchTextures.push_back(BatchTexture{texture, texture.get()});
    Entry& entry = m_batch.emplace_back();
    entry.texture = static_cast<std::uint32_t>(m_batchTextures.size() - 1);
    entry.identity = texture.get();
    return entry;
}

std::shared_ptr<Engine::Texture2D> D3DSprite::TextureOf(const Entry& entry) const
{
    // Null when the texture has died since the entry was added, because the table does not keep it
    // alive.
    return m_batchTextures[entry.texture].texture.lock();
}

// Entries hold indices into the texture table, so the two are cleared together.
void D3DSprite::ClearBatch()
{
    m_batch.clear();
    m_batchTextures.clear();
}

// FormRuns empties the remembered pair before each walk; in a later batch the same address could
// belong to another texture.
void* D3DSprite::NativeOf(const Entry& entry)
{
    // Consecutive triangles mostly share their texture: ask the texture once per change.
    if (entry.identity != m_lastIdentity) {
        const std::shared_ptr<Engine::Texture2D> texture = TextureOf(entry);
        m_lastIdentity = entry.identity;
        m_lastNative = texture ? texture->GetNativeTexture() : nullptr;
    }
    return m_lastNative;
}

void D3DSprite::BeginSlots(const Entry& entry)
{
    // Clears just the slots that the last run used, so m_slots.used has to be right on entry.
    for (std::int32_t s = 1; s < m_slots.used; ++s) {
        m_slots.textures[static_cast<std::size_t>(s)].reset();
        m_slots.identities[static_cast<std::size_t>(s)] = nullptr;
        m_slots.natives[static_cast<std::size_t>(s)] = nullptr;
    }
    m_slots.textures[0] = TextureOf(entry);
    m_slots.identities[0] = entry.identity;
    m_slots.natives[0] = NativeOf(entry);
    m_slots.used = 1;
}

// Needs a batch that is not empty. With two slots and textures A, A, B, C, the As take slot 0 and
// B slot 1; C is new to a full table, so the sink gets a run of three and C opens the next run in
// slot 0. The slot numbers are written into the batch, and each run reaches the sink before the
// table is reused.
void D3DSprite::FormRuns(std::int32_t slots, RunSink& sink)
{
    m_lastIdentity = nullptr;
    m_lastNative = nullptr;
    // Claims a full table so that BeginSlots also clears what an earlier walk may have left.
    m_slots.used = kMaxTextureSlots;
    BeginSlots(m_batch.front());
    for (SpriteDeviceVertex& vertex : m_batch.front().vertices)
        vertex.slot = 0.0f;
    std::size_t first = 0;
    std::uint32_t triangles = 1;
    const std::size_t count = m_batch.size();
    // The slot of entry k.
    std::int32_t current = 0;
    for (std::size_t k = 0; k < count; ++k) {
        Entry* next = k + 1 < count ? &m_batch[k + 1] : nullptr;
        // The same texture as entry k (the common case) is in the table already, in k's slot.
        const bool same = next != nullptr && next->texture == m_batch[k].texture;
        bool fresh = false;
        if (next != nullptr && !same) {
            fresh = std::find(m_slots.identities.begin(), m_slots.identities.end(), next->identity)
                    == m_slots.identities.end();
        }
        // A run ends at the last entry or when a new texture meets a full table. A texture already
        // in the table does not end it, however full the table is.
        if (next == nullptr || (m_slots.used >= slots && fresh)) {
            sink.Run(first, triangles, m_slots);
            if (next != nullptr) {
                BeginSlots(*next);
                for (SpriteDeviceVertex& vertex : next->vertices)
                    vertex.slot = 0.0f;
                first = k + 1;
                triangles = 1;
                current = 0;
            }
            continue;
        }
        ++triangles;
        if (!same) {
            void* native = NativeOf(*next);
            // The search here goes by device texture, not by identity: two textures over the same
            // device texture share a slot, and the run needs no second one.
            current = -1;
            for (std::int32_t s = 0; s < m_slots.used; ++s) {
                if (m_slots.natives[static_cast<std::size_t>(s)] == native) {
                    current = s;
                    break;
                }
            }
            if (current < 0) {
                current = m_slots.used++;
                m_slots.textures[static_cast<std::size_t>(current)] = TextureOf(*next);
                m_slots.identities[static_cast<std::size_t>(current)] = next->identity;
                m_slots.natives[static_cast<std::size_t>(current)] = native;
            }
        }
        for (SpriteDeviceVertex& vertex : next->vertices)
            vertex.slot = static_cast<float>(current);
    }
}

std::int32_t D3DSprite::SlotsFor(void* nativeEffect) const
{
    // The number from the last Flush, or the provisional one, stands if the effect has no
    // TEX_COUNT annotation or it cannot be read.
    std::int32_t slots = m_textureSlots;
    auto* effect = static_cast<Platform::GfxEffect*>(nativeEffect);
    if (effect != nullptr) {
        const Platform::GfxEffectHandle technique = effect->GetTechniqueByName("Render2D_DX9");
        if (const Platform::GfxEffectHandle annotation = effect->GetAnnotationByName(technique, "TEX_COUNT")) {
            std::int32_t value = slots;
            if (Platform::Succeeded(effect->GetInt(annotation, &value)))
                slots = value;
        }
    }
    // The plain variant reads one texture.
    return std::clamp(slots, 1, m_mode != 0 ? kMaxTextureSlots : 1);
}

std::shared_ptr<Engine::Effect> D3DSprite::NarrowVariant(const std::shared_ptr<Engine::Effect>& effect,
                                                         std::int32_t used) const
{
    // Only the NORMAL variant has narrower forms, and only for up to four textures. Null tells the
    // drawer to stay with the sprite's own effect.
    if (!effect || effect != m_variants[1].lock() || used < 1 || used > 4)
        return {};
    std::shared_ptr<Engine::Effect> narrow = m_narrow[used == 1 ? 0 : used == 2 ? 1 : 2].lock();
    // Three textures take the four-slot variant. Content without the variants draws as before.
    if (!narrow || narrow->GetNativeEffect() == nullptr)
        return {};
    return narrow;
}

void D3DSprite::SetDrawParameters(Engine::Effect& effect, const Engine::SpriteParam& params) const
{
    // Made once: every flush sets them, several times a frame.
    static const std::wstring screenSize = L"g_ScreenSize";
    static const std::wstring drawColorOnly = L"g_DrawColorOnly";
    static const std::wstring alpha = L"g_Alpha";
    static const std::wstring useExtraColor = L"g_UseExtraColor";
    static const std::wstring extraColor = L"g_ExtraColor";
    const float width = static_cast<float>(m_targetDesc.Width);
    const float height = static_cast<float>(m_targetDesc.Height);
    // The last two values are the reciprocals, so a 1280x720 target gives 1/1280 and 1/720. An
    // unknown size of 0 gives 0 instead of a division by zero.
    effect.SetVector4(screenSize, {width, height, width > 0.0f ? 1.0f / width : 0.0f,
                                   height > 0.0f ? 1.0f / height : 0.0f});
    const std::uint32_t flags = params.flags;
    effect.SetInt(drawColorOnly, (flags & SpriteBatchFlags::FORCE_DRAW_COLOR_ONLY) != 0 ? 1 : 0);
    // Alpha is on by default and off only when FORCE_NO_ALPHA_CHANNEL is set without
    // FORCE_ALPHA_CHANNEL.
    effect.SetInt(alpha, (flags & SpriteBatchFlags::FORCE_ALPHA_CHANNEL) != 0
                                 || (flags & SpriteBatchFlags::FORCE_NO_ALPHA_CHANNEL) == 0
                             ? 1
                             : 0);
    effect.SetInt(useExtraColor, (flags & SpriteBatchFlags::FORCE_USE_EXTRA_COLOR) != 0 ? 1 : 0);
    effect.SetVector4(extraColor,
                      {params.extraColor[0], params.extraColor[1], params.extraColor[2], params.extraColor[3]});
}

void D3DSprite::Flush()
{
    if (m_vertexBuffer == nullptr || m_batch.empty() || !m_effect) {
        // Kept for a later Flush (after a device reset, say) or for DiscardBatch.
        Marker(L"Sprite::Flush() Nothing to Draw!");
        return;
    }
    // While a list is being recorded the batch goes into it and is drawn as well. This happens
    // before the sort below, so the list keeps the order in which the sprites were added.
    if (m_recorder) {
        std::shared_ptr<Engine::CachedSprites> entry;
        if (CacheBatch(entry))
            m_recorder->m_children.push_back(entry);
    }
    Engine::GraphicsDebugProfiler* profiler = ActiveProfiler();
    if (profiler != nullptr)
        profiler->BeginEvent(L"Drawing " + std::to_wstring(m_batch.size()) + L" Sprites");

    Platform::GfxDevice* device = m_d3dRenderer->GetDevice();
    auto* effect = static_cast<Platform::GfxEffect*>(m_effect->GetNativeEffect());
    // Has to come before FormRuns, whose drawer compares each run with those of the frame before.
    FollowFrames(*device);
    device->SetStreamSource(0, m_vertexBuffer, 0, kStride);
    SetDrawParameters(*m_effect, GetEffectiveSpriteParam());
    // The atlas may have rebuilt its texture since the variant was chosen.
    if (m_mode == 2 && m_effect == m_variants[2].lock())
        BindMatrixTexture(*m_effect);
    device->SetVertexDeclaration(m_declaration);

    if ((GetEffectiveSpriteParam().flags & SpriteBatchFlags::FORCE_SORT_TEXTURE) != 0) {
        // Brings equal textures together, which makes for fewer runs. The sort is not stable, so
        // overlapping sprites may change their drawing order.
        std::sort(m_batch.begin(), m_batch.end(),
                  [](const Entry& a, const Entry& b) { return std::greater<>()(a.identity, b.identity); });
    }

    if (effect != nullptr)
        effect->SetTechnique(effect->GetTechniqueByName("Render2D_DX9"));
    // Read for the effect now in use; it is also the fallback for the next reading.
    m_textureSlots = SlotsFor(effect);
    std::uint32_t passes = 0;
    if (effect != nullptr)
        effect->Begin(&passes, 0);

    // Draws each finished run from a kept buffer or through the ring. Its bound member mirrors
    // what the device has on stream 0 and has to be kept in step with any change of stream made
    // elsewhere.
    struct Drawer final : RunSink {
        D3DSprite& sprite;
        Platform::GfxDevice& device;
        Platform::GfxEffect* effect;
        std::uint32_t passes;
        Platform::GfxVertexBuffer* bound;
        Drawer(D3DSprite& owner, Platform::GfxDevice& target, Platform::GfxEffect* native, std::uint32_t count)
            : sprite(owner)
            , device(target)
            , effect(native)
            , passes(count)
            , bound(owner.m_vertexBuffer)
        {
        }
        void Run(std::size_t first, std::uint32_t triangles, const Slots& slots) override
        {
            if (Platform::GfxVertexBuffer* kept = sprite.KeptBufferFor(device, first, triangles)) {
                Bind(kept);
                // A kept buffer holds exactly this run, so it is drawn from vertex 0.
                Draw(0, triangles, slots);
                return;
            }
            Bind(sprite.m_vertexBuffer);
            // A run longer than the rest of the ring goes in pieces, the ring wrapping between them.
            while (triangles > 0) {
                const std::uint32_t start = sprite.m_writePosition;
                // In a ring of 3000 vertices with 2400 written, a run of 500 triangles first puts
                // 200 into the remaining 600 vertices. The ring wraps, and the other 300 go in
                // from vertex 0 and end at 900.
                const std::uint32_t piece = std::min(triangles, (sprite.m_ringVertices - start) / 3);
                const std::uint32_t vertices = piece * 3;
                void* data = nullptr;
                if (piece > 0
                    && Platform::Succeeded(
                        sprite.m_vertexBuffer->Lock(start * kStride, vertices * kStride, &data, sprite.m_lockFlags))
                    && data != nullptr) {
                    auto* out = static_cast<SpriteDeviceVertex*>(data);
                    for (std::uint32_t t = 0; t < piece; ++t)
                        std::memcpy(out + t * 3, sprite.m_batch[first + t].vertices, sizeof(SpriteDeviceVertex) * 3);
                    // Unlocked before the draw, since Direct3D 9 does not draw from a locked
                    // buffer.
                    sprite.m_vertexBuffer->Unlock();
                    Draw(start, piece, slots);
                }
                const std::uint32_t end = start + vertices;
                if (piece > 0 && end < sprite.m_ringVertices) {
                    // The first lock after a wrap discards; those after it append behind vertices
                    // that issued draws may still read, and have to leave them alone.
                    sprite.m_lockFlags = Platform::D3DLOCK_NOOVERWRITE;
                    sprite.m_writePosition = end;
                } else {
                    // A new ring is bound there.
                    sprite.Wrapped(device);
                    // Wrapped may have replaced the ring and bound the new one, so the mirror is
                    // brought up to date without another call to the device.
                    bound = sprite.m_vertexBuffer;
                }
                // Moves on even if the lock failed: that piece is not drawn, and the loop still
                // ends.
                first += piece;
                triangles -= piece;
            }
        }
        // The stream changes only between a kept run and the ring: each change costs the driver.
        void Bind(Platform::GfxVertexBuffer* buffer)
        {
            if (bound != buffer)
                device.SetStreamSource(0, buffer, 0, kStride);
            bound = buffer;
        }
        void Draw(std::uint32_t start, std::uint32_t triangles, const Slots& slots)
        {
            // The variant picks each pixel's texture by its slot, and a software rasteriser runs
            // every branch of that choice: a run of fewer textures draws with a variant of fewer
            // slots (the same pixels, one draw call all the same).
            const std::shared_ptr<Engine::Effect> narrow =
                sprite.m_mode == 1 ? sprite.NarrowVariant(sprite.m_effect, slots.used) : nullptr;
            if (narrow) {
                auto* native = static_cast<Platform::GfxEffect*>(narrow->GetNativeEffect());
                // The narrow variant is an effect of its own, so the parameters set on the
                // sprite's effect do not reach it.
                sprite.SetDrawParameters(*narrow, sprite.GetEffectiveSpriteParam());
                for (std::int32_t s = slots.used - 1; s >= 0; --s)
                    narrow->SetTexture(TextureParameterName(s), slots.textures[static_cast<std::size_t>(s)]);
                narrow->CommitParameters();
                native->SetTechnique(native->GetTechniqueByName("Render2D_DX9"));
                std::uint32_t narrowPasses = 0;
                // The sprite's effect is still between its own Begin and End here, but in none of
                // its passes, so the passes of the two do not overlap.
                native->Begin(&narrowPasses, 0);
                for (std::uint32_t pass = 0; pass < narrowPasses; ++pass) {
                    native->BeginPass(pass);
                    device.DrawPrimitive(Platform::D3DPT_TRIANGLELIST, start, triangles);
                    native->EndPass();
                    Engine::RenderCounters::drawCalls.fetch_add(1, std::memory_order_relaxed);
                }
                native->End();
                return;
            }
            for (std::int32_t s = slots.used - 1; s >= 0; --s)
                sprite.m_effect->SetTexture(TextureParameterName(s), slots.textures[static_cast<std::size_t>(s)]);
            sprite.m_effect->CommitParameters();
            // Without a device effect passes is still 0, so the loop does not touch the null
            // pointer.
            for (std::uint32_t pass = 0; pass < passes; ++pass) {
                effect->BeginPass(pass);
                device.DrawPrimitive(Platform::D3DPT_TRIANGLELIST, start, triangles);
                effect->EndPass();
                Engine::RenderCounters::drawCalls.fetch_add(1, std::memory_order_relaxed);
            }
        }
    } drawer(*this, *device, effect, passes);
    FormRuns(m_textureSlots, drawer);
    // The last run may have left a kept buffer on stream 0; the ring goes back there.
    drawer.Bind(m_vertexBuffer);

    if (effect != nullptr)
        effect->End();
    // Counted before the batch is cleared. The number is of triangles, so a sprite from AddSprite
    // counts as two.
    Engine::RenderCounters::sprites.fetch_add(static_cast<std::int32_t>(m_batch.size()), std::memory_order_relaxed);
    ClearBatch();
    // The table holds its textures strongly; emptying it lets them go between flushes.
    m_slots = Slots();
    if (profiler != nullptr)
        profiler->EndEvent();
}

void D3DSprite::DiscardBatch()
{
    ClearBatch();
}

// Makes one list entry from the batch, without drawing or clearing it. On failure result is left
// as it was.
bool D3DSprite::CacheBatch(std::shared_ptr<Engine::CachedSprites>& result)
{
    auto entry = std::make_shared<D3DCachedSprites>(m_link, GetEffectiveSpriteParam());
    Platform::GfxEffect* effect =
        m_effect ? static_cast<Platform::GfxEffect*>(m_effect->GetNativeEffect()) : nullptr;
    if (effect != nullptr)
        entry->m_technique = effect->GetTechniqueByName("Render2D_DX9");
    Platform::GfxDevice* device = m_d3dRenderer != nullptr ? m_d3dRenderer->GetDevice() : nullptr;
    if (!m_effect || m_batch.empty() || entry->m_technique == nullptr || m_declaration == nullptr || device == nullptr)
        return false;

    entry->m_effect = m_effect;
    entry->m_declaration = m_declaration;
    // The entry stores the raw pointer and needs a reference of its own, as the sprite releases
    // its declaration on a device loss.
    m_declaration->AddRef();
    // The states in force now are recorded with the entry, because the renderer may have others
    // when the list is drawn.
    entry->m_blendState = m_d3dRenderer->GetBlendState();
    entry->m_rasterizerState = m_d3dRenderer->GetRasterizerState();
    entry->m_depthStencilState = m_d3dRenderer->GetDepthStencilState();
    entry->m_ffd = m_mode == 2;

    struct Recorder final : RunSink {
        D3DSprite& sprite;
        D3DCachedSprites& entry;
        Platform::GfxDevice& device;
        Recorder(D3DSprite& owner, D3DCachedSprites& list, Platform::GfxDevice& target)
            : sprite(owner)
            , entry(list)
            , device(target)
        {
        }
        void Run(std::size_t first, std::uint32_t triangles, const Slots& slots) override
        {
            // Unlike a kept run, this one holds on to its vertices after the upload, so the buffer
            // can be built again after a device loss.
            auto run = std::make_shared<CachedSpriteRun>();
            run->vertexCount = triangles * 3;
            run->vertices.resize(run->vertexCount);
            for (std::uint32_t t = 0; t < triangles; ++t)
                std::memcpy(&run->vertices[t * 3], sprite.m_batch[first + t].vertices, sizeof(SpriteDeviceVertex) * 3);
            // A run whose upload fails is left out, and the rest of the batch is still recorded.
            if (!run->Upload(device))
                return;
            for (std::int32_t s = slots.used - 1; s >= 0; --s)
                run->textures.emplace_back(&TextureParameterName(s), slots.textures[static_cast<std::size_t>(s)]);
            // A weak entry, through which a device loss or the sprite's end can reach the buffer;
            // the list owns the run.
            sprite.m_recordedRuns.push_back(run);
            entry.m_runs.push_back(std::move(run));
        }
    } recorder(*this, *entry, *device);
    // Forget runs of lists that have gone before adding new ones.
    std::erase_if(m_recordedRuns, [](const std::weak_ptr<CachedSpriteRun>& run) { return run.expired(); });
    // Writes slot numbers into the batch. A Flush that follows forms its runs afresh and
    // overwrites them.
    FormRuns(SlotsFor(effect), recorder);
    m_slots = Slots();

    entry->m_ready = true;
    result = entry;
    return true;
}

bool D3DSprite::BeginCaching(std::shared_ptr<Engine::CachedSprites>& list)
{
    // Recordings do not nest: a second start is refused and leaves the running one alone.
    if (m_recorder)
        return false;
    m_recorder = std::make_shared<D3DCachedSprites>(m_link, GetEffectiveSpriteParam());
    // The caller gets the list at once, but it becomes ready only when EndCaching succeeds.
    list = m_recorder;
    return true;
}

bool D3DSprite::EndCaching()
{
    // Taken off the sprite first, so that from here on Flush and OnClear no longer add to it.
    const std::shared_ptr<D3DCachedSprites> list = std::move(m_recorder);
    m_recorder.reset();
    if (!list)
        return false;
    std::shared_ptr<Engine::CachedSprites> entry;
    // Sprites still waiting are recorded too. They also stay in the batch, to be drawn by the next
    // Flush or dropped by DiscardBatch.
    if (CacheBatch(entry))
        list->m_children.push_back(entry);
    // An empty recording fails, and the list the caller already holds is not marked ready.
    if (list->m_children.empty())
        return false;
    list->m_kind = D3DCachedSprites::LIST;
    list->m_ready = true;
    return true;
}

// While a list is recorded, a clear becomes a child of its own and so keeps its place between the
// batches flushed before and after it.
void D3DSprite::OnClear(const Engine::ClearRequest& request)
{
    if (!m_recorder)
        return;
    auto entry = std::make_shared<D3DCachedSprites>(m_link, GetEffectiveSpriteParam());
    entry->m_kind = D3DCachedSprites::CLEAR;
    entry->m_clear = request;
    entry->m_ready = true;
    m_recorder->m_children.push_back(entry);
}

} // namespace D3D9
