#pragma once
// A sprite back-end without a device, for tests: it records every piece and triangle it is
// handed, and counts flushes and parameter changes. Beside it a texture manager whose textures
// are CPU textures that code can create empty, and a renderer that holds both.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/TextureManager.h"
#include "support/CpuTexture2D.h"
#include "support/CpuTextureManager.h"
#include "support/NullRenderer.h"

namespace TestSupport {

// A CPU texture that CreateFromUserEingabe makes: transparent black of the info's size.
class CpuUserTexture2D : public CpuTexture2D {
public:
    using CpuTexture2D::CpuTexture2D;

    bool failCreation = false;

protected:
    bool createFromUserEingabeImpl() override
    {
        if (failCreation)
            return false;
        const Engine::Texture2DInfo info = GetTextureInfo();
        Create(static_cast<std::uint32_t>(info.width), static_cast<std::uint32_t>(info.height), {});
        return true;
    }
};

// Its textures can fail their creation from code, and it keeps every texture it made.
class SpriteTextureManager : public CpuTextureManager {
public:
    explicit SpriteTextureManager(Engine::IRenderer* renderer)
        : CpuTextureManager(renderer)
    {
    }

    // Textures it made, alive or not, in order.
    std::vector<std::weak_ptr<CpuUserTexture2D>> made;
    bool failCreation = false;

    std::shared_ptr<Engine::Texture2D> NewTexture2D() override
    {
        auto texture = std::make_shared<CpuUserTexture2D>(GetRenderer());
        texture->failCreation = failCreation;
        made.push_back(texture);
        return texture;
    }
};

class RecordingSprite : public Engine::ISprite {
public:
    explicit RecordingSprite(Engine::IRenderer* renderer = nullptr)
        : ISprite(L"RECORDINGSPRITE", renderer)
    {
    }

    void Flush() override { ++flushes; }
    void DiscardBatch() override {}
    bool CacheBatch(std::shared_ptr<Engine::CachedSprites>&) override { return false; }
    bool BeginCaching(std::shared_ptr<Engine::CachedSprites>&) override { return false; }
    bool EndCaching() override { return false; }
    bool AddSprite(const Engine::SpriteDesc& sprite) override
    {
        sprites.push_back(sprite);
        return addResult;
    }
    bool AddTriangle(const Engine::SpriteVertex& a, const Engine::SpriteVertex& b, const Engine::SpriteVertex& c,
                     const std::weak_ptr<Engine::Texture2D>& texture) override
    {
        triangles.push_back({a, b, c, texture});
        return addResult;
    }
    void UpdateFFDParams() override { ++parameterUpdates; }
    bool Init() override
    {
        m_initialised = initResult;
        return initResult;
    }

    // The render-to-window ratio layouts with USE_RENDERWINDOWVERH take; no display needed.
    void SetWindowRatios(const cml::vector2f& renderToWindow)
    {
        m_ratios.renderToWindow = renderToWindow;
        m_ratios.windowToRender = cml::vector2f(1.0f / renderToWindow[0], 1.0f / renderToWindow[1]);
    }

    std::vector<Engine::SpriteDesc> sprites;
    std::vector<Engine::SpriteTriangle> triangles;
    int flushes = 0;
    int parameterUpdates = 0;
    bool addResult = true;
    bool initResult = true;

protected:
    WindowRatios GetWindowRatios() const override { return m_ratios; }

private:
    WindowRatios m_ratios;
};

// A renderer with a CPU texture manager and a recording sprite, made in that order; the sprite
// goes first when the renderer goes.
class SpriteRenderer : public NullRenderer {
public:
    SpriteRenderer()
        : NullRenderer(L"SpriteRenderer")
    {
        m_initialised = true;
        m_textureManager = std::make_shared<SpriteTextureManager>(this);
        m_sprite = std::make_shared<RecordingSprite>(this);
    }

    SpriteTextureManager& Textures() { return static_cast<SpriteTextureManager&>(*m_textureManager); }
    RecordingSprite& Sprite() { return static_cast<RecordingSprite&>(*m_sprite); }
    // Lets the sprite go before the renderer does.
    void DropSprite() { m_sprite.reset(); }
};

} // namespace TestSupport
