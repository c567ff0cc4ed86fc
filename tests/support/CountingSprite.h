#pragma once
// A sprite back-end that takes every piece, keeps none and draws nothing; it counts the
// triangles it is handed. For code whose layout or hand-over is what is measured or tested.

#include <cstddef>
#include <memory>

#include "engine/engine/rendering/ISprite.h"

namespace TestSupport {

class CountingSprite final : public Engine::ISprite {
public:
    explicit CountingSprite(const wchar_t* name = L"COUNTING")
        : ISprite(name, nullptr)
    {
    }
    void Flush() override {}
    void DiscardBatch() override {}
    bool CacheBatch(std::shared_ptr<Engine::CachedSprites>&) override { return false; }
    bool BeginCaching(std::shared_ptr<Engine::CachedSprites>&) override { return false; }
    bool EndCaching() override { return false; }
    bool AddSprite(const Engine::SpriteDesc&) override { return true; }
    bool AddTriangle(const Engine::SpriteVertex&, const Engine::SpriteVertex&, const Engine::SpriteVertex&,
                     const std::weak_ptr<Engine::Texture2D>&) override
    {
        ++triangles;
        return true;
    }
    void UpdateFFDParams() override {}
    bool Init() override { return true; }

    std::size_t triangles = 0;
};

} // namespace TestSupport
