#include "engine/engine/rendering/IPostProcessRenderer.h"

#include <utility>

namespace Engine {

IPostProcessRenderer::IPostProcessRenderer(const std::wstring& name)
    : NamedObject(name)
{
}

IPostProcessRenderer::~IPostProcessRenderer() = default;

bool IPostProcessRenderer::Init()
{
    return true;
}

bool IPostProcessRenderer::IsAvailable() const
{
    return false;
}

std::wstring IPostProcessRenderer::SetPostEffect(const std::wstring& name)
{
    return std::exchange(m_postEffect, name);
}

bool IPostProcessRenderer::Render(const QUAD<float>&, const QUAD<float>&, const QUAD<float>&)
{
    return true;
}

bool IPostProcessRenderer::Clear(const ClearRequest&)
{
    return false;
}

bool IPostProcessRenderer::SetVector4(const std::wstring&, const Vector4&)
{
    return false;
}

bool IPostProcessRenderer::SetVector3(const std::wstring&, const Vector3&)
{
    return false;
}

bool IPostProcessRenderer::SetVector2(const std::wstring&, const Vector2&)
{
    return false;
}

bool IPostProcessRenderer::SetMatrix(const std::wstring&, const Matrix&)
{
    return false;
}

bool IPostProcessRenderer::SetMatrix3(const std::wstring&, const Matrix3&)
{
    return false;
}

bool IPostProcessRenderer::SetTexture(const std::wstring&, const std::shared_ptr<Texture2D>&, bool)
{
    return false;
}

bool IPostProcessRenderer::SetFloat(const std::wstring&, float)
{
    return false;
}

bool IPostProcessRenderer::SetInt(const std::wstring&, std::int32_t)
{
    return false;
}

void IPostProcessRenderer::SetLastScreenSize(std::int32_t width, std::int32_t height)
{
    m_lastScreenWidth = width;
    m_lastScreenHeight = height;
}

void IPostProcessRenderer::SetScreenSize(std::int32_t width, std::int32_t height)
{
    m_screenWidth = width;
    m_screenHeight = height;
}

} // namespace Engine
