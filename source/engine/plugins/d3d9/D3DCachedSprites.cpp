/*
 * Replays recorded sprite work: Draw follows the owner link to a live sprite, then draws a batch,
 * replays the child entries in order or clears, according to the kind. A batch swaps in its
 * recorded states, uploads runs whose device buffer is gone, draws each run with its textures and
 * restores the states that were bound before. Runs own their device buffers and can rebuild them
 * from the CPU vertices, so a buffer may be released between replays without losing the recording.
 */
#include "engine/plugins/d3d9/D3DCachedSprites.h"

#include <cstring>

#include "engine/engine/rendering/Effect.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxVertexBuffer.h"

namespace D3D9 {
namespace {

constexpr std::uint32_t kStride = sizeof(SpriteDeviceVertex);
// All bits set, which is -1 as a signed number; passed both when the recorded depth/stencil state
// goes in and when the earlier one is put back.
constexpr std::int32_t kAnyStencilReference = static_cast<std::int32_t>(0xFFFFFFFFu);

// Brackets a replay step for the graphics debugger while one is installed and enabled.
class ProfilerEvent {
public:
    explicit ProfilerEvent(const wchar_t* name)
    {
        Engine::GraphicsDebugProfiler::Slot& slot = Engine::GraphicsDebugProfiler::Global();
        // The profiler is read once and kept in the member, so the destructor ends the event on
        // the same profiler that began it, even when the slot changes in between.
        if (slot.enabled.load(std::memory_order_acquire))
            m_profiler = slot.profiler.load(std::memory_order_acquire);
        if (m_profiler != nullptr)
            m_profiler->BeginEvent(name);
    }
    ~ProfilerEvent()
    {
        if (m_profiler != nullptr)
            m_profiler->EndEvent();
    }
    ProfilerEvent(const ProfilerEvent&) = delete;
    ProfilerEvent& operator=(const ProfilerEvent&) = delete;

private:
    Engine::GraphicsDebugProfiler* m_profiler = nullptr;
};

} // namespace

CachedSpriteRun::~CachedSpriteRun()
{
    ReleaseBuffer();
}

void CachedSpriteRun::ReleaseBuffer()
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

bool CachedSpriteRun::Upload(Platform::GfxDevice& device)
{
    // An existing buffer is taken as it is, so changed vertices reach the device only after
    // ReleaseBuffer.
    if (buffer != nullptr)
        return true;
    // The copy below takes this many bytes from vertices, so vertexCount must not exceed
    // vertices.size(). A count of 0 gives 0 bytes and fails before the device is asked.
    const std::uint32_t bytes = vertexCount * kStride;
    if (bytes == 0
        || Platform::Failed(device.CreateVertexBuffer(bytes, Platform::D3DUSAGE_DYNAMIC | Platform::D3DUSAGE_WRITEONLY, 0,
                                                      Platform::D3DPOOL_DEFAULT, &buffer))) {
        buffer = nullptr;
        return false;
    }
    void* data = nullptr;
    if (Platform::Succeeded(buffer->Lock(0, bytes, &data, Platform::D3DLOCK_DISCARD)) && data != nullptr) {
        std::memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
    }
    return true;
}

D3DCachedSprites::D3DCachedSprites(const std::shared_ptr<D3DSprite*>& owner, const Engine::SpriteParam& params)
    : m_params(params)
    , m_owner(owner)
{
    m_clear.color[0] = m_clear.color[1] = m_clear.color[2] = m_clear.color[3] = 1.0f;
}

D3DCachedSprites::~D3DCachedSprites()
{
    if (m_declaration != nullptr)
        m_declaration->Release();
}

void D3DCachedSprites::Draw()
{
    if (!m_ready)
        return;
    // The weak link leads to a pointer variable, so two things can end the replay: the link has
    // expired, or the variable is null. Locking keeps that variable alive until Draw returns, not
    // the sprite itself.
    const std::shared_ptr<D3DSprite*> link = m_owner.lock();
    D3DSprite* owner = link ? *link : nullptr;
    if (owner == nullptr || owner->GetD3DRenderer() == nullptr)
        return;
    switch (m_kind) {
    case BATCH:
        DrawBatch(*owner);
        break;
    case LIST: {
        const ProfilerEvent event(L"D3DCachedSprites::Draw() DrawSubs");
        for (const std::shared_ptr<Engine::CachedSprites>& child : m_children)
            child->Draw();
        break;
    }
    case CLEAR: {
        const ProfilerEvent event(L"D3DCachedSprites::Draw() Clear");
        owner->GetD3DRenderer()->Clear(m_clear);
        break;
    }
    default:
        break;
    }
}

void D3DCachedSprites::DrawBatch(D3DSprite& owner)
{
    const std::shared_ptr<Engine::Effect> effect = m_effect.lock();
    D3D9Renderer& renderer = *owner.GetD3DRenderer();
    Platform::GfxDevice* device = renderer.GetDevice();
    // The early returns come before the states are changed, so none of them leaves the recorded
    // states bound.
    if (m_runs.empty() || !effect || device == nullptr)
        return;
    auto* native = static_cast<Platform::GfxEffect*>(effect->GetNativeEffect());
    if (native == nullptr)
        return;
    const ProfilerEvent event(L"D3DCachedSprites::Draw() Draw");

    const std::shared_ptr<Engine::BlendState> blend = renderer.GetBlendState();
    const std::shared_ptr<Engine::RasterizerState> rasterizer = renderer.GetRasterizerState();
    const std::shared_ptr<Engine::DepthStencilState> depthStencil = renderer.GetDepthStencilState();
    renderer.SetBlendState(m_blendState);
    renderer.SetRasterizerState(m_rasterizerState);
    renderer.SetDepthStencilState(kAnyStencilReference, m_depthStencilState);

    if (m_ffd)
        D3DSprite::BindMatrixTexture(*effect);
    native->SetTechnique(m_technique);
    std::uint32_t passes = 0;
    native->Begin(&passes, 0);
    owner.SetDrawParameters(*effect, m_params);
    device->SetVertexDeclaration(m_declaration);
    for (const std::shared_ptr<CachedSpriteRun>& run : m_runs) {
        // A device reset took the buffer: built again from the kept vertices.
        if (!run->Upload(*device))
            continue;
        device->SetStreamSource(0, run->buffer, 0, kStride);
        // Three vertices make a triangle: 12 vertices give 4. The same number is added to the
        // sprites counter once per run, while drawCalls grows by one per pass.
        const std::uint32_t triangles = run->vertexCount / 3;
        // As the sprite draws it: a run of fewer textures with the variant of fewer slots.
        const std::shared_ptr<Engine::Effect> narrow =
            m_ffd ? nullptr : owner.NarrowVariant(effect, static_cast<std::int32_t>(run->textures.size()));
        // The narrow variant is handled as an effect of its own: draw parameters and textures are
        // set on it again, and it gets its own Begin and End. Vertex declaration and stream are
        // set on the device and carry over.
        if (narrow) {
            auto* narrowNative = static_cast<Platform::GfxEffect*>(narrow->GetNativeEffect());
            owner.SetDrawParameters(*narrow, m_params);
            for (const auto& [name, texture] : run->textures)
                narrow->SetTexture(*name, texture);
            narrow->CommitParameters();
            narrowNative->SetTechnique(narrowNative->GetTechniqueByName("Render2D_DX9"));
            std::uint32_t narrowPasses = 0;
            narrowNative->Begin(&narrowPasses, 0);
            for (std::uint32_t pass = 0; pass < narrowPasses; ++pass) {
                narrowNative->BeginPass(pass);
                device->DrawPrimitive(Platform::D3DPT_TRIANGLELIST, 0, triangles);
                narrowNative->EndPass();
                Engine::RenderCounters::drawCalls.fetch_add(1, std::memory_order_relaxed);
            }
            narrowNative->End();
            Engine::RenderCounters::sprites.fetch_add(static_cast<std::int32_t>(triangles), std::memory_order_relaxed);
            continue;
        }
        for (const auto& [name, texture] : run->textures)
            effect->SetTexture(*name, texture);
        effect->CommitParameters();
        for (std::uint32_t pass = 0; pass < passes; ++pass) {
            native->BeginPass(pass);
            device->DrawPrimitive(Platform::D3DPT_TRIANGLELIST, 0, triangles);
            native->EndPass();
            Engine::RenderCounters::drawCalls.fetch_add(1, std::memory_order_relaxed);
        }
        Engine::RenderCounters::sprites.fetch_add(static_cast<std::int32_t>(triangles), std::memory_order_relaxed);
    }
    native->End();

    // Reached after skipped runs too, since the loop leaves a run with continue and not with
    // return.
    renderer.SetBlendState(blend);
    renderer.SetRasterizerState(rasterizer);
    renderer.SetDepthStencilState(kAnyStencilReference, depthStencil);
}

} // namespace D3D9
