#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/QUAD.h"

namespace Engine {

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
    explicit IPostProcessRenderer(const std::wstring& name = L"EMPTY");
    ~IPostProcessRenderer() override;

    virtual bool Init();
    virtual bool IsAvailable() const;
    // Returns the previous effect's name.
    virtual std::wstring SetPostEffect(const std::wstring& name);
    virtual bool Render(const QUAD<float>& corners, const QUAD<float>& texCoords0, const QUAD<float>& texCoords1);
    virtual bool Clear(const ClearRequest& request);
    virtual bool SetFloat(const std::wstring& name, float value);
    virtual bool SetInt(const std::wstring& name, std::int32_t value);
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
