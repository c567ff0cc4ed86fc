#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/rendering/CachedSprites.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/plugins/d3d9/SpriteDeviceVertex.h"
#include "platform/gfx/GfxEffect.h"

namespace Engine {
class BlendState;
class DepthStencilState;
class Effect;
class RasterizerState;
class Texture2D;
}

namespace Platform {
class GfxDevice;
class GfxVertexBuffer;
class GfxVertexDeclaration;
}

namespace D3D9 {

class D3DSprite;

// One run of a recorded batch: its vertices with their slots, on the CPU and on the device,
// and the textures it binds, kept alive as long as the list.
struct CachedSpriteRun {
    CachedSpriteRun() = default;
    CachedSpriteRun(const CachedSpriteRun&) = delete;
    CachedSpriteRun& operator=(const CachedSpriteRun&) = delete;
    ~CachedSpriteRun();

    // Makes and fills the device buffer when there is none; false when that fails.
    bool Upload(Platform::GfxDevice& device);
    void ReleaseBuffer();

    Platform::GfxVertexBuffer* buffer = nullptr;
    std::uint32_t vertexCount = 0;
    std::vector<SpriteDeviceVertex> vertices;
    // Effect parameter name (one of D3DSprite::TextureParameterName's), texture.
    std::vector<std::pair<const std::wstring*, std::shared_ptr<Engine::Texture2D>>> textures;
};

// A recorded sprite batch (kind 0), a list of recorded entries (kind 1) or a recorded clear
// (kind 2). Replaying a batch binds the blend, rasterizer and depth/stencil states, effect
// variant and textures of its recording, with the screen size of the moment, and puts the
// states bound before back afterwards.
//
// Each run keeps its vertices on the CPU too: a device reset releases the runs' device buffers
// (the sprite does so on device loss) and the next replay builds them again.
class D3DCachedSprites final : public Engine::CachedSprites {
public:
    enum Kind : std::int32_t { BATCH = 0, LIST = 1, CLEAR = 2 };

    D3DCachedSprites(const std::shared_ptr<D3DSprite*>& owner, const Engine::SpriteParam& params);
    ~D3DCachedSprites() override;

    void Draw() override;

    bool IsReady() const { return m_ready; }
    std::int32_t GetKind() const { return m_kind; }
    const std::vector<std::shared_ptr<CachedSpriteRun>>& GetRuns() const { return m_runs; }
    const std::vector<std::shared_ptr<Engine::CachedSprites>>& GetChildren() const { return m_children; }

private:
    friend class D3DSprite;

    void DrawBatch(D3DSprite& owner);

    bool m_ready = false;
    std::shared_ptr<Engine::RasterizerState> m_rasterizerState;
    std::shared_ptr<Engine::BlendState> m_blendState;
    std::shared_ptr<Engine::DepthStencilState> m_depthStencilState;
    bool m_ffd = false;
    std::vector<std::shared_ptr<CachedSpriteRun>> m_runs;
    std::weak_ptr<Engine::Effect> m_effect;
    Platform::GfxEffectHandle m_technique = nullptr;
    Platform::GfxVertexDeclaration* m_declaration = nullptr;
    std::int32_t m_kind = BATCH;
    Engine::SpriteParam m_params;
    std::vector<std::shared_ptr<Engine::CachedSprites>> m_children;
    Engine::ClearRequest m_clear;
    // Empties when the sprite goes.
    std::weak_ptr<D3DSprite*> m_owner;
};

} // namespace D3D9
