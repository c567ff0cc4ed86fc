#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/QUAD.h"

namespace Engine {

class Texture2D;

// What a Clear call clears and to which values.
struct ClearRequest {
    bool clearColor = false;
    bool clearDepth = false;
    bool clearStencil = false;
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float depth = 1.0f;
    std::int32_t stencil = 0;
};

// The full-screen post-process pass. This base draws nothing and stands in until a back-end
// provides a real one.
class IPostProcessRenderer : public NamedObject {
public:
    using Vector4 = std::array<float, 4>;
    using Vector3 = std::array<float, 3>;
    using Vector2 = std::array<float, 2>;
    using Matrix = std::array<float, 16>;
    using Matrix3 = std::array<float, 9>;

    explicit IPostProcessRenderer(const std::wstring& name = L"EMPTY");
    ~IPostProcessRenderer() override;

    virtual bool Init();
    virtual bool IsAvailable() const;
    // Returns the previous effect's name.
    virtual std::wstring SetPostEffect(const std::wstring& name);
    virtual bool Render(const QUAD<float>& corners, const QUAD<float>& texCoords0, const QUAD<float>& texCoords1);
    virtual bool Clear(const ClearRequest& request);
    // Parameters of the current post effect; false when there is none.
    virtual bool SetVector4(const std::wstring& name, const Vector4& value);
    virtual bool SetVector3(const std::wstring& name, const Vector3& value);
    virtual bool SetVector2(const std::wstring& name, const Vector2& value);
    virtual bool SetMatrix(const std::wstring& name, const Matrix& value);
    virtual bool SetMatrix3(const std::wstring& name, const Matrix3& value);
    virtual bool SetFloat(const std::wstring& name, float value);
    virtual bool SetInt(const std::wstring& name, std::int32_t value);
    virtual bool SetTexture(const std::wstring& name, const std::shared_ptr<Texture2D>& texture, bool commitNow);
    virtual void SetLastScreenSize(std::int32_t width, std::int32_t height);
    virtual void SetScreenSize(std::int32_t width, std::int32_t height);

    bool IsInitialised() const { return m_initialised; }
    const std::wstring& GetPostEffect() const { return m_postEffect; }

protected:
    bool m_initialised = false;
    std::wstring m_postEffect;
    std::int32_t m_lastScreenWidth = 0;
    std::int32_t m_lastScreenHeight = 0;
    std::int32_t m_screenWidth = 0;
    std::int32_t m_screenHeight = 0;
};

} // namespace Engine
