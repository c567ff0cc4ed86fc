#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

class AnimationManager;
class Texture2D;

// A frame animation of textures, held by an animation manager under its name.
class Animation2D : public NamedObject {
public:
    Animation2D() = default;
    explicit Animation2D(const std::wstring& name);
    // One frame showing the texture. The manager (not owned) outlives the animations it makes.
    Animation2D(const std::wstring& name, const std::weak_ptr<Texture2D>& texture, AnimationManager* manager);

    // The frames' textures in order; a texture may be gone.
    const std::vector<std::weak_ptr<Texture2D>>& GetFrameTextures() const { return m_frameTextures; }
    AnimationManager* GetManager() const { return m_manager; }

private:
    std::vector<std::weak_ptr<Texture2D>> m_frameTextures;
    AnimationManager* m_manager = nullptr;
};

} // namespace Engine
