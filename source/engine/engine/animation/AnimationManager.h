#pragma once

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/BaseManagerSharedPtr.h"

namespace Engine {

// The frame animations by name. The engine keeps a default one and makes more on request.
class AnimationManager : public BaseManagerSharedPtr<Animation2D> {
public:
    AnimationManager();
    ~AnimationManager() override;
};

} // namespace Engine
