#pragma once

namespace Engine {

// A recorded list of sprite batches and clears that the sprite back-end replays without the
// sprites being built again (ISprite::BeginCaching, EndCaching).
class CachedSprites {
public:
    virtual ~CachedSprites() = default;
    virtual void Draw() = 0;
};

} // namespace Engine
