#pragma once

#include <memory>
#include <string>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/BaseManagerSharedPtr.h"

namespace Engine {

class Texture2D;

// The frame animations by name. The engine keeps a default one and makes more on request.
class AnimationManager : public BaseManagerSharedPtr<Animation2D> {
public:
    AnimationManager();
    ~AnimationManager() override;

    // Registers a one-frame animation of that name showing the texture (which must be alive);
    // false, dropping the new animation, when the name is taken.
    bool AddDefaultAnimationFromTexture(const std::wstring& name, const std::weak_ptr<Texture2D>& texture);
};

} // namespace Engine
