/*
 * Draws screen quads through a chosen post effect on the D3D9 device. Init loads the effects,
 * pairs each with its technique and vertex declaration, and creates the vertex buffer; it has to
 * run before Render can draw. The parameter setters act on the current effect, so SetPostEffect
 * comes before them and Render after. Render writes six vertices at the write position, draws them
 * once per pass and moves the position on. The renderer's lost and reset signals drop and rebuild
 * the buffer.
 */
#include "engine/plugins/d3d9/D3DPostProcessRenderer.h"

#include <cstring>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/Effect.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DEffectManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxVertexBuffer.h"

namespace D3D9 {
namespace {

// Matches the vertex declaration built in Init byte for byte: position at 0, first texture
// coordinate at 8, second at 16. A change here needs the same change there and in kVertexBytes.
struct PostVertex {
    float x, y;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(PostVertex) == D3DPostProcessRenderer::kVertexBytes);

// 384 vertices of 24 bytes make 9216 bytes.
constexpr std::uint32_t kRingBytes = D3DPostProcessRenderer::kRingVertices * D3DPostProcessRenderer::kVertexBytes;

// Takes the pointer by reference and nulls it, so a second call does nothing and null checks
// elsewhere see that the object is gone.
template <typename T>
void SafeRelease(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// A 200 x 100 screen gives (200, 100, 0.005, 0.01).
Engine::Effect::Vector4 SizeVector(std::int32_t width, std::int32_t height)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    return {w, h, 1.0f / w, 1.0f / h};
}

} // namespace

D3DPostProcessRenderer::PPData::~PPData()
{
    // PPData owns one reference to its declaration. It cannot be copied, as two copies would both
    // release that reference.
    SafeRelease(declaration);
}

D3DPostProcessRenderer::D3DPostProcessRenderer(D3D9Renderer* renderer)
    : IPostProcessRenderer(L"D3D9POSTPROCESS")
    , m_renderer(renderer)
{
    m_renderer->DeviceLostSignal.connect(this, &D3DPostProcessRenderer::onDeviceLost);
    m_renderer->DeviceResetSignal.connect(this, &D3DPostProcessRenderer::onDeviceReset);
}

D3DPostProcessRenderer::~D3DPostProcessRenderer()
{
    // The declarations need no release here: they go with their PPData once the map and m_current
    // let go of it.
    SafeRelease(m_vertices);
}

bool D3DPostProcessRenderer::Init()
{
    if (m_initialised)
        return true;
    D3DEffectManager* manager = m_renderer->GetEffectManager();
    // Has to come before the lookup, which expects the file's effects in the registry.
    manager->Load(std::wstring(L"postprocess_dx9.eff"));
    const std::shared_ptr<Engine::Effect> postEffects = manager->GetEffect(L"POSTEFFECTS").lock();
    m_initialised = true;
    if (postEffects) {
        // The registry hands them out in name order.
        for (const std::shared_ptr<Engine::Effect>& effect : postEffects->GetSubEffects()) {
            auto data = std::make_shared<PPData>();
            data->effect = effect;
            m_postEffects[effect->GetName()] = data;
            auto* native = static_cast<Platform::GfxEffect*>(effect->GetNativeEffect());
            // An effect without this technique still enters the map and can become current, but
            // gets no declaration, and Render then returns false.
            data->technique = native != nullptr ? native->GetTechniqueByName("Render2D_DX9") : nullptr;
            if (data->technique != nullptr) {
                // Offsets 0, 8 and 16 follow the fields of PostVertex; usage indices 0 and 1 tell
                // the two texture coordinates apart.
                const Platform::GfxVertexElement elements[] = {
                    {0, 0, Platform::D3DDECLTYPE_FLOAT2, 0, Platform::D3DDECLUSAGE_POSITION, 0},
                    {0, 8, Platform::D3DDECLTYPE_FLOAT2, 0, Platform::D3DDECLUSAGE_TEXCOORD, 0},
                    {0, 16, Platform::D3DDECLTYPE_FLOAT2, 0, Platform::D3DDECLUSAGE_TEXCOORD, 1},
                    Platform::kVertexElementEnd,
                };
                Platform::GfxDevice* device = m_renderer->GetDevice();
                if (device == nullptr
                    || Platform::Failed(device->CreateVertexDeclaration(elements, &data->declaration)))
                    return false;
            }
            if (!m_current)
                m_current = data;
        }
    }
    createVertexBuffer();
    return true;
}

std::wstring D3DPostProcessRenderer::SetPostEffect(const std::wstring& name)
{
    // Copied before the lookup because a match overwrites the member; the caller gets the name
    // held before the call.
    std::wstring previous = m_postEffect;
    const auto found = m_postEffects.find(name);
    if (found != m_postEffects.end()) {
        m_postEffect = name;
        m_current = found->second;
    }
    return previous;
}

bool D3DPostProcessRenderer::Render(const Engine::QUAD<float>& corners, const Engine::QUAD<float>& texCoords0,
                                    const Engine::QUAD<float>& texCoords1)
{
    // The buffer is null between a device loss and the reset, so quads asked for in that time are
    // refused, with the write position unchanged.
    if (!m_current || !m_current->effect || m_current->technique == nullptr || m_current->declaration == nullptr
        || m_vertices == nullptr)
        return false;
    auto* native = static_cast<Platform::GfxEffect*>(m_current->effect->GetNativeEffect());
    Platform::GfxDevice* device = m_renderer->GetDevice();
    if (native == nullptr || device == nullptr)
        return false;

    device->SetStreamSource(0, m_vertices, 0, kVertexBytes);
    device->SetVertexDeclaration(m_current->declaration);
    Engine::Effect& effect = *m_current->effect;
    effect.SetVector4(L"g_ScreenSize", SizeVector(m_screenWidth, m_screenHeight));
    effect.SetVector4(L"g_LastScreenSize", SizeVector(m_lastScreenWidth, m_lastScreenHeight));
    native->SetTechnique(m_current->technique);
    std::uint32_t passes = 0;
    native->Begin(&passes, 0);

    void* data = nullptr;
    // The lock spans the whole ring, whatever the write position. With NOOVERWRITE the code
    // promises not to touch vertices of earlier draws, so the driver need not wait for them;
    // DISCARD lets it hand out fresh memory instead.
    if (Platform::Succeeded(m_vertices->Lock(0, kRingBytes, &data, m_lockFlags)) && data != nullptr) {
        const Engine::QUAD<float>* quads[3] = {&corners, &texCoords0, &texCoords1};
        const auto corner = [](const Engine::QUAD<float>& quad, int index) {
            switch (index) {
            case 0:
                return quad.c0;
            case 1:
                return quad.c1;
            case 2:
                return quad.c2;
            default:
                return quad.c3;
            }
        };
        // The mapped pointer is the start of the ring, so the write position is added here and
        // given again to DrawPrimitive.
        auto* vertices = static_cast<PostVertex*>(data) + m_writePosition;
        int written = 0;
        // Splits the quad along the edge between corners 1 and 3 into triangles (0, 1, 3) and (1,
        // 2, 3), which wind the same way when the corners run round the quad.
        for (const int index : {0, 1, 3, 1, 2, 3}) {
            const auto a = corner(*quads[0], index);
            const auto b = corner(*quads[1], index);
            const auto c = corner(*quads[2], index);
            vertices[written++] = PostVertex{a[0], a[1], b[0], b[1], c[0], c[1]};
        }
        // The buffer has to be unlocked before the draw calls read from it.
        m_vertices->Unlock();
    }

    effect.CommitParameters();
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        native->BeginPass(pass);
        // Each pass draws the same six vertices, which is why the write position moves only after
        // the last pass.
        device->DrawPrimitive(Platform::D3DPT_TRIANGLELIST, m_writePosition, 2);
        native->EndPass();
        // Counts once per pass, while the quad counter below counts once per call. Relaxed order
        // is enough for a plain tally.
        Engine::RenderCounters::drawCalls.fetch_add(1, std::memory_order_relaxed);
    }
    native->End();

    // A quad starting at vertex 378 makes next 384: the following lock discards the buffer and
    // starts at 0. As 384 is a multiple of 6, no quad runs over the end.
    const std::uint32_t next = m_writePosition + 6;
    m_lockFlags = next < kRingVertices ? Platform::D3DLOCK_NOOVERWRITE : Platform::D3DLOCK_DISCARD;
    m_writePosition = next % kRingVertices;
    Engine::RenderCounters::quads.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool D3DPostProcessRenderer::Clear(const Engine::ClearRequest& request)
{
    return m_renderer->Clear(request);
}

// The pointer is borrowed from m_current and stays null until Init has found a post effect.
Engine::Effect* D3DPostProcessRenderer::currentEffect() const
{
    return m_current ? m_current->effect.get() : nullptr;
}

// True means only that there was an effect to pass the value to, not that it has a parameter of
// that name. The setters below work the same way.
bool D3DPostProcessRenderer::SetVector4(const std::wstring& name, const Vector4& value)
{
    Engine::Effect* effect = currentEffect();
    if (effect != nullptr)
        effect->SetVector4(name, value);
    return effect != nullptr;
}

bool D3DPostProcessRenderer::SetVector3(const std::wstring& name, const Vector3& value)
{
    Engine::Effect* effect = currentEffect();
    if (effect != nullptr)
        effect->SetVector3(name, value);
    return effect != nullptr;
}

bool D3DPostProcessRenderer::SetVector2(const std::wstring& name, const Vector2& value)
{
    Engine::Effect* effect = currentEffect();
    if (effect != nullptr)
        effect->SetVector2(name, value);
    return effect != nullptr;
}

bool D3DPostProcessRenderer::SetMatrix(const std::wstring& name, const Matrix& value)
{
    Engine::Effect* effect = currentEffect();
    if (effect != nullptr)
        effect->SetMatrix(name, value);
    return effect != nullptr;
}

bool D3DPostProcessRenderer::SetMatrix3(const std::wstring& name, const Matrix3& value)
{
    Engine::Effect* effect = currentEffect();
    if (effect != nullptr)
        effect->SetMatrix3(name, value);
    return effect != nullptr;
}

bool D3DPostProcessRenderer::SetFloat(const std::wstring& name, float value)
{
    Engine::Effect* effect = currentEffect();
    if (effect != nullptr)
        effect->SetFloat(name, value);
    return effect != nullptr;
}

bool D3DPostProcessRenderer::SetInt(const std::wstring& name, std::int32_t value)
{
    Engine::Effect* effect = currentEffect();
    if (effect != nullptr)
        effect->SetInt(name, value);
    return effect != nullptr;
}

bool D3DPostProcessRenderer::SetTexture(const std::wstring& name, const std::shared_ptr<Engine::Texture2D>& texture,
                                        bool commitNow)
{
    Engine::Effect* effect = currentEffect();
    if (effect != nullptr)
        effect->SetTexture(name, texture, commitNow);
    return effect != nullptr;
}

void D3DPostProcessRenderer::createVertexBuffer()
{
    // Releases the old buffer first, so a repeated call does not leak it, and restarts the ring,
    // since the new buffer holds no earlier quads.
    SafeRelease(m_vertices);
    m_writePosition = 0;
    m_lockFlags = Platform::D3DLOCK_NOOVERWRITE;
    if (Platform::GfxDevice* device = m_renderer->GetDevice()) {
        // Dynamic buffers live in the default pool, whose resources must be released before a D3D9
        // device can be reset; hence the two device slots. If creation fails, the null pointer
        // makes Render return false.
        if (Platform::Failed(device->CreateVertexBuffer(kRingBytes, Platform::D3DUSAGE_DYNAMIC | Platform::D3DUSAGE_WRITEONLY,
                                                        0, Platform::D3DPOOL_DEFAULT, &m_vertices)))
            m_vertices = nullptr;
    }
}

int D3DPostProcessRenderer::onDeviceLost()
{
    // The write position and lock flags may stay as they are, because createVertexBuffer sets them
    // again on reset.
    SafeRelease(m_vertices);
    return 0;
}

int D3DPostProcessRenderer::onDeviceReset()
{
    createVertexBuffer();
    return 0;
}

} // namespace D3D9
