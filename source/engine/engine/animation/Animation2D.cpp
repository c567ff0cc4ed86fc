#include "engine/engine/animation/Animation2D.h"

namespace Engine {

Animation2D::Animation2D(const std::wstring& name)
    : NamedObject(name)
{
}

Animation2D::Animation2D(const std::wstring& name, const std::weak_ptr<Texture2D>& texture, AnimationManager* manager)
    : NamedObject(name)
    , m_frameTextures{texture}
    , m_manager(manager)
{
}

} // namespace Engine
