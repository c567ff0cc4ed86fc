#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/plugins/d3d9/SpriteDeviceVertex.h"
#include "platform/gfx/GfxTypes.h"

namespace Engine {
class CachedSprites;
class Effect;
struct ClearRequest;
}

namespace Platform {
class GfxDevice;
class GfxVertexBuffer;
class GfxVertexDeclaration;
}

namespace D3D9 {

class D3D9Renderer;
class D3DCachedSprites;
struct CachedSpriteRun;

// The sprite back-end on the device, named "D3D9SPRITE". Triangles and sprites are batched and
// drawn on Flush in runs: up to eight textures are bound at once (each vertex carries its
// texture's slot), and the runs stream through one dynamic vertex buffer used as a ring. The
// ring starts small and doubles, up to kVertexBufferBytes, when one frame writes more than it
// holds (the frame's recorded uploads would otherwise be copied out as the ring overtakes them). A
// run drawn again unchanged from the last frame is drawn from a buffer of its own instead. The
// effect "SPRITES" of "sprite_dx9.eff" shades them with its variant for the sprite mode.
// Between BeginCaching and EndCaching every flushed batch and every clear is recorded as well.
//
// Lives on the render thread, like the device it draws with.
class D3DSprite final : public Engine::ISprite, public SigSlot::has_slots {
public:
    static constexpr std::uint32_t kVertexBufferBytes = 0x660000;
    // Whole triangles: a run ends exactly at the ring's end.
    static constexpr std::uint32_t kRingVertices = kVertexBufferBytes / sizeof(SpriteDeviceVertex) / 3 * 3;
    static constexpr std::size_t kReservedTriangles = 8192;
    static constexpr std::uint32_t kFirstRingVertices = 0x40000 / sizeof(SpriteDeviceVertex) / 3 * 3;
    static constexpr std::int32_t kMaxTextureSlots = 8;
    static constexpr std::size_t kMaxKeptVertices = 0x200000 / sizeof(SpriteDeviceVertex);
    static constexpr std::uint32_t kKeptRunWait = 30;
    // Smaller runs stay in the ring: drawing from another buffer costs the driver a change of
    // its vertex input, which outweighs copying a few triangles (the board draws about 170
    // runs of a few tiles each).
    static constexpr std::uint32_t kMinKeptTriangles = 64;

    // The renderer (may be null in tests) outlives the sprite.
    explicit D3DSprite(D3D9Renderer* renderer);
    ~D3DSprite() override;

    void Flush() override;
    void DiscardBatch() override;
    bool CacheBatch(std::shared_ptr<Engine::CachedSprites>& entry) override;
    bool BeginCaching(std::shared_ptr<Engine::CachedSprites>& list) override;
    bool EndCaching() override;
    // An expired texture draws as the substitute texture; shear is not applied here.
    bool AddSprite(const Engine::SpriteDesc& sprite) override;
    bool AddTriangle(const Engine::SpriteVertex& a, const Engine::SpriteVertex& b, const Engine::SpriteVertex& c,
                     const std::weak_ptr<Engine::Texture2D>& texture) override;
    void UpdateFFDParams() override;
    cml::vector2i GetTargetSize() const override
    {
        return {static_cast<int>(m_targetDesc.Width), static_cast<int>(m_targetDesc.Height)};
    }
    // Loads the effects; a missing "SPRITES" leaves the sprite unable to draw but is no failure.
    bool Init() override;

    // The renderer's clears pass through here; while recording they become entries.
    void OnClear(const Engine::ClearRequest& request);

    int onDeviceLost();
    int onDeviceReset();
    int onRenderTargetChanged();

    // The target's size that culling uses and the effect gets as g_ScreenSize.
    const Platform::GfxSurfaceDesc& GetRenderTargetDesc() const { return m_targetDesc; }
    std::size_t GetBatchSize() const { return m_batch.size(); }
    std::uint32_t GetWritePosition() const { return m_writePosition; }
    // The vertices the ring holds now.
    std::uint32_t GetRingVertices() const { return m_ringVertices; }
    std::uint32_t GetLockFlags() const { return m_lockFlags; }
    // The vertices this frame's and the last frame's runs draw from buffers of their own.
    std::size_t GetKeptVertices() const { return m_keptVertices; }
    std::shared_ptr<Engine::Effect> GetCurrentEffect() const { return m_effect; }
    D3D9Renderer* GetD3DRenderer() const { return m_d3dRenderer; }
    Platform::GfxVertexDeclaration* GetVertexDeclaration() const { return m_declaration; }

    // "g_Textur" + slot.
    static const std::wstring& TextureParameterName(std::int32_t slot);
    // Hands the shared FFD matrix texture and its size in texels to a deforming effect; false
    // while there is no such texture.
    static bool BindMatrixTexture(Engine::Effect& effect);

private:
    struct Entry {
        // The vertices are always written after an entry is made: they start unset.
        Entry() {}
        SpriteDeviceVertex vertices[3];
        // Index of the entry's texture in m_batchTextures.
        std::uint32_t texture = 0;
        // The texture's identity while it lived when added; compared, never followed.
        const Engine::Texture2D* identity = nullptr;
    };
    // The batch's textures: consecutive entries with the same texture share one weak reference,
    // so adding and dropping a sprite costs no reference counting per triangle.
    struct BatchTexture {
        std::weak_ptr<Engine::Texture2D> texture;
        const Engine::Texture2D* identity = nullptr;
    };
    // The slot table of the run being formed.
    struct Slots {
        std::array<std::shared_ptr<Engine::Texture2D>, kMaxTextureSlots> textures;
        std::array<const Engine::Texture2D*, kMaxTextureSlots> identities{};
        std::array<void*, kMaxTextureSlots> natives{};
        std::int32_t used = 0;
    };
    struct RunSink;
    // A run the current or the last frame drew, by its place among the frame's runs, with the
    // buffer of its own it was drawn from, if any.
    struct FrameRun {
        std::uint32_t vertices = 0;
        // Of a few of its triangles (see Signature).
        std::uint64_t signature = 0;
        // Frames to go before the place may keep a run again: one that looks the same each
        // frame but changes (a selection moving over a board) would otherwise get a new buffer
        // every other frame.
        std::uint32_t wait = 0;
        std::shared_ptr<CachedSpriteRun> kept;
    };

    std::shared_ptr<Engine::Texture2D> DrawTexture(const std::weak_ptr<Engine::Texture2D>& texture) const;
    bool Culls() const;
    bool Batches() const;
    bool InsideTarget(float x, float y) const;
    std::shared_ptr<Engine::Effect> VariantFor(std::int32_t mode);
    std::int32_t SlotsFor(void* nativeEffect) const;
    // The variant of fewer slots a run of `used` textures of the several-texture variant
    // `effect` draws with; null to draw with `effect`.
    std::shared_ptr<Engine::Effect> NarrowVariant(const std::shared_ptr<Engine::Effect>& effect,
                                                  std::int32_t used) const;
    void SetDrawParameters(Engine::Effect& effect, const Engine::SpriteParam& params) const;
    // Walks the batch in runs of up to `slots` textures; the sink gets each finished run (first
    // entry, triangles, slots).
    void FormRuns(std::int32_t slots, RunSink& sink);
    // Appends an entry for the texture (alive while this runs).
    Entry& AddEntry(const std::shared_ptr<Engine::Texture2D>& texture);
    std::shared_ptr<Engine::Texture2D> TextureOf(const Entry& entry) const;
    void ClearBatch();
    void BeginSlots(const Entry& entry);
    void* NativeOf(const Entry& entry);
    void ReleaseDeviceObjects();
    void ReleaseRecordedBuffers();
    // A ring of `vertices`, written from its start; false (the old ring kept) on failure.
    bool CreateRing(Platform::GfxDevice& device, std::uint32_t vertices);
    // At the ring's end: the ring doubles when this frame reached the end before.
    void Wrapped(Platform::GfxDevice& device);
    // Starts the list of this frame's runs when the device has presented since the last Flush.
    void FollowFrames(Platform::GfxDevice& device);
    // The buffer of its own that the run [first, first + triangles) draws from, null to write it
    // to the ring; notes the run among this frame's either way.
    Platform::GfxVertexBuffer* KeptBufferFor(Platform::GfxDevice& device, std::size_t first, std::uint32_t triangles);
    bool SameVertices(const std::uint8_t* bytes, std::size_t first, std::uint32_t triangles) const;
    std::uint64_t Signature(std::size_t first, std::uint32_t triangles) const;

    Platform::GfxVertexDeclaration* m_declaration = nullptr;
    std::shared_ptr<Engine::Effect> m_effect;
    Platform::GfxVertexBuffer* m_vertexBuffer = nullptr;
    std::vector<Entry> m_batch;
    std::vector<BatchTexture> m_batchTextures;
    std::uint32_t m_writePosition = 0;
    std::uint32_t m_ringVertices = kFirstRingVertices;
    // The device's frame (drawn and reused Presents) in which the ring last reached its end.
    std::uint64_t m_wrapFrame = ~std::uint64_t{0};
    std::uint32_t m_lockFlags = Platform::D3DLOCK_NOOVERWRITE;
    std::int32_t m_textureSlots = 4;
    // The mode the current effect was chosen for.
    std::int32_t m_mode = 0;
    D3D9Renderer* m_d3dRenderer;
    std::array<std::weak_ptr<Engine::Effect>, 3> m_variants;
    // The several-texture variant cut to 1, 2 and 4 slots ("DEFAULT", "NORMAL2", "NORMAL4"): a
    // run that uses fewer slots draws with the smallest that holds them.
    std::array<std::weak_ptr<Engine::Effect>, 3> m_narrow;
    Platform::GfxSurfaceDesc m_targetDesc;
    std::shared_ptr<D3DCachedSprites> m_recorder;
    // What recorded lists reach the sprite by; null once it has gone.
    std::shared_ptr<D3DSprite*> m_link;
    // The runs of every live recorded list: a device loss releases their buffers, the sprite's
    // end their buffers and textures.
    std::vector<std::weak_ptr<CachedSpriteRun>> m_recordedRuns;
    // A run that looks like the last frame's run at its place (the same size and signature) is
    // drawn from a buffer of its own, and from then on as long as its vertices stay the same:
    // an unchanged GUI then neither copies its vertices into the ring, nor uploads them, nor has
    // the device hash them for the frame's key (a buffer never written again keeps its hash).
    std::vector<FrameRun> m_lastFrameRuns;
    std::vector<FrameRun> m_frameRuns;
    std::uint64_t m_runsFrame = ~std::uint64_t{0};
    // Vertices held by kept runs, bounded by kMaxKeptVertices.
    std::size_t m_keptVertices = 0;
    Slots m_slots;
    const Engine::Texture2D* m_lastIdentity = nullptr;
    void* m_lastNative = nullptr;

    friend class D3DCachedSprites;
};

} // namespace D3D9
