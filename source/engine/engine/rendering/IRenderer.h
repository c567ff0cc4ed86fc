#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/DisplayMode.h"

namespace Engine {

class ISprite;
class IWindow;
class RenderTarget;
class RenderTargetManager;
class Texture2D;
class TextureManager;

// The renderer back-end behind the display. Its name is the back-end's name.
class IRenderer : public NamedObject {
public:
    explicit IRenderer(const std::wstring& name);
    ~IRenderer() override;

    // Starts the renderer on the opened window; false when it cannot.
    virtual bool Init(IWindow& window, const DisplayMode& mode) = 0;
    virtual bool IsInitialised() const = 0;
    // The display's per-frame step.
    virtual void Update(float step);
    // The modes the renderer can show; empty when any size will do.
    virtual std::vector<DisplayMode> GetDisplayModes() const;

    // Throws Engine::error "No Texturemanager assigned" while there is none.
    TextureManager* GetTextureManager() const;
    // Throws Engine::error "No Sprite assigned" while there is none.
    ISprite* GetSprite() const;
    // Throws Engine::error "No RenderTargetManager assigned" while there is none.
    RenderTargetManager* GetRenderTargetManager() const;
    // The targets that stand for the window; empty while the back-end has none.
    virtual std::weak_ptr<RenderTarget> GetWindowRenderTarget() const;
    virtual std::weak_ptr<RenderTarget> GetWindowDepthStencil() const;
    // The texture of the game window's render target, which screenshots read; empty while the
    // back-end has none.
    virtual std::weak_ptr<Texture2D> GetWindowRenderTargetTexture() const;

    // Emitted by the game's periodic timer right after it refreshes the shared tick count: every
    // auto-suspending texture checks how long it has been idle.
    SigSlot::signal0 TextureCheckSignal;
    // Asks every texture to suspend itself.
    SigSlot::signal0 SuspendAllSignal;

protected:
    std::shared_ptr<TextureManager> m_textureManager;
    std::shared_ptr<ISprite> m_sprite;
    // Declared last: released first, while the texture manager its targets draw into lives.
    std::shared_ptr<RenderTargetManager> m_renderTargetManager;
};

} // namespace Engine
