#include "engine/engine/rendering/Texture2D.h"

namespace Engine {

Texture2D::Texture2D() = default;

Texture2D::Texture2D(const std::wstring& name)
    : NamedObject(name)
{
}

Texture2D::~Texture2D() = default;

bool Texture2D::GetPixelData(std::vector<std::uint8_t>&, ImageDescription&)
{
    return false;
}

} // namespace Engine
