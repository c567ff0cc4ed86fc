#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"

namespace Engine {
class Effect;
}

namespace Platform {
class GfxVertexBuffer;
class GfxVertexDeclaration;
}

namespace D3D9 {

class D3D9Renderer;

// Draws one quad at a time through the current post effect: a sub-effect of "POSTEFFECTS" in
// "postprocess_dx9.eff" with the technique "Render2D_DX9". Each corner carries a position and
// two texture coordinates; "g_ScreenSize" and "g_LastScreenSize" hold (width, height,
// 1 / width, 1 / height). The quads go through a ring of 64 in one dynamic vertex buffer that
// follows the device's loss and reset.
class D3DPostProcessRenderer final : public Engine::IPostProcessRenderer, public SigSlot::has_slots {
public:
    static constexpr std::uint32_t kVertexBytes = 24;
    static constexpr std::uint32_t kRingVertices = 384;

    struct PPData {
        PPData() = default;
        PPData(const PPData&) = delete;
        PPData& operator=(const PPData&) = delete;
        ~PPData();

        std::shared_ptr<Engine::Effect> effect;
        // "Render2D_DX9" of the native effect; null when it has none.
        const void* technique = nullptr;
        Platform::GfxVertexDeclaration* declaration = nullptr;
    };

    // The renderer outlives the post-process renderer.
    explicit D3DPostProcessRenderer(D3D9Renderer* renderer);
    ~D3DPostProcessRenderer() override;

    // Loads the post effects once; the first in name order becomes current.
    bool Init() override;
    bool IsAvailable() const override { return true; }
    // A name without a post effect changes nothing; returns the current name.
    std::wstring SetPostEffect(const std::wstring& name) override;
    // Quad A in screen pixels, B and C its two texture coordinates per corner.
    bool Render(const Engine::QUAD<float>& corners, const Engine::QUAD<float>& texCoords0,
                const Engine::QUAD<float>& texCoords1) override;
    bool Clear(const Engine::ClearRequest& request) override;

    // Forwarded to the current post effect; false without one.
    bool SetVector4(const std::wstring& name, const Vector4& value) override;
    bool SetVector3(const std::wstring& name, const Vector3& value) override;
    bool SetVector2(const std::wstring& name, const Vector2& value) override;
    bool SetMatrix(const std::wstring& name, const Matrix& value) override;
    bool SetMatrix3(const std::wstring& name, const Matrix3& value) override;
    bool SetFloat(const std::wstring& name, float value) override;
    bool SetInt(const std::wstring& name, std::int32_t value) override;
    bool SetTexture(const std::wstring& name, const std::shared_ptr<Engine::Texture2D>& texture,
                    bool commitNow) override;

    int onDeviceLost();
    int onDeviceReset();

    // The vertex the next quad starts at and the flags of its lock.
    std::uint32_t GetWritePosition() const { return m_writePosition; }
    std::uint32_t GetLockFlags() const { return m_lockFlags; }

private:
    Engine::Effect* currentEffect() const;
    void createVertexBuffer();

    D3D9Renderer* m_renderer;
    std::map<std::wstring, std::shared_ptr<PPData>, Engine::Utf16Less> m_postEffects;
    std::uint32_t m_writePosition = 0;
    std::uint32_t m_lockFlags = 0;
    Platform::GfxVertexBuffer* m_vertices = nullptr;
    std::shared_ptr<PPData> m_current;
};

} // namespace D3D9
