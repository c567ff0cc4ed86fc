#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/resources/ConsoleCommandReceiver.h"

namespace Engine {

class BlendState;
struct ClearRequest;
class DepthStencilState;
class Display;
class DisplayBaseParams;
class IPostProcessRenderer;
class ISprite;
class IWindow;
class MyEngine;
class RasterizerState;
class RenderTarget;
class RenderTargetManager;
class Texture2D;
class TextureManager;

// The renderer back-end behind the display. Its name is the back-end's name. It owns the
// state objects and further texture managers made through it (callers get weak pointers), keeps
// the bound states and re-applies them after every mode change.
class IRenderer : public NamedObject, public ConsoleCommandReceiver {
public:
    // The engine may be null (tests); the parameters must outlive the renderer.
    IRenderer(MyEngine* engine, const std::wstring& name, DisplayBaseParams* params);
    // Announces the end first, then releases managers, states and lists.
    ~IRenderer() override;

    SigSlot::signal0 TextureCheckSignal;
    SigSlot::signal0 RenderTargetChangedSignal;
    SigSlot::signal0 RendererDestroyedSignal;
    SigSlot::signal0 RendererInitialisedSignal;
    SigSlot::signal0 SuspendAllSignal;
    SigSlot::signal0 ResumeAllSignal;

    // Every frame once initialised: tests the device and restores a lost one.
    virtual void CheckDevice(float& elapsed) = 0;
    // The adapter's modes for each format of the order, kept when the display accepts the size;
    // stops after the first format of the break list that gave a mode.
    virtual std::vector<DisplayMode> GetAvailableDisplayModes(std::vector<TextureFormat::Enumeration> formatOrder,
                                                              std::vector<TextureFormat::Enumeration> breakAfter) = 0;
    // The sizes a window may take: the adapter's modes of the same formats, whatever the
    // display's resolution lists keep, so that they do not depend on the video driver. Empty
    // when the back-end cannot tell (the display then takes the usable modes).
    virtual std::vector<DisplayMode> GetWindowSizes(std::vector<TextureFormat::Enumeration> formatOrder,
                                                    std::vector<TextureFormat::Enumeration> breakAfter);
    // False when the back-end cannot tell; the display asks the window first.
    virtual bool GetDesktopSize(std::int32_t& workWidth, std::int32_t& workHeight, std::int32_t& desktopWidth,
                                std::int32_t& desktopHeight);
    // A further texture manager, kept until ReleaseTextureManager.
    virtual std::weak_ptr<TextureManager> CreateTextureManager() = 0;
    virtual std::weak_ptr<DepthStencilState> CreateDepthStencilState() = 0;
    virtual std::weak_ptr<BlendState> CreateBlendState() = 0;
    virtual std::weak_ptr<RasterizerState> CreateRasterizerState() = 0;
    void ReleaseTextureManager(const std::weak_ptr<TextureManager>& manager);
    void ReleaseDepthStencilState(const std::weak_ptr<DepthStencilState>& state);
    void ReleaseBlendState(const std::weak_ptr<BlendState>& state);
    void ReleaseRasterizerState(const std::weak_ptr<RasterizerState>& state);
    // Clears the bound targets.
    virtual bool Clear(const ClearRequest& request) = 0;
    // The frame's bracket and its presentation.
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual bool Present() = 0;
    // Before Present: the frame changes the picture only inside `area` (window pixels, top-left
    // origin), so the renderer may draw it there alone and keep the rest of the last frame.
    // Null, or a renderer that cannot, draws the whole frame. Holds for the next Present only.
    virtual void SetFrameArea(const RECTANGLE<std::int32_t>* area) { (void)area; }
    std::wstring GetRendererName() const { return GetName(); }
    // Whether vertex programs can read textures of that format.
    virtual bool SupportsVertexTextureFormat(const TextureFormat::Enumeration& format) = 0;

    virtual bool IsInitialised() const { return m_initialised; }

    // False before initialisation and when the back-end fails; otherwise re-applies blend,
    // rasterizer and depth/stencil state, in that order.
    bool SetMode(DisplayModeFullscreen& mode, IWindow* window);

    void SetDepthStencilState(const std::int32_t& stencilRef, const std::shared_ptr<DepthStencilState>& state);
    // Binds the default state; a no-op while the default is bound already (the GUI resets after
    // every top-level window, and each application takes the device lock).
    void ResetDepthStencilState();
    void SetBlendState(const std::shared_ptr<BlendState>& state);
    void ResetBlendState();
    // When the bound state is the old default, the new one is bound at once.
    void SetDefaultBlendState(const std::shared_ptr<BlendState>& state);
    void SetRasterizerState(const std::shared_ptr<RasterizerState>& state);
    void ResetRasterizerState();
    std::shared_ptr<DepthStencilState> GetDepthStencilState() const { return m_depthStencilState; }
    std::shared_ptr<BlendState> GetBlendState() const { return m_blendState; }
    std::shared_ptr<BlendState> GetDefaultBlendState() const { return m_defaultBlendState; }
    std::shared_ptr<RasterizerState> GetRasterizerState() const { return m_rasterizerState; }

    // Throws Engine::error "No Texturemanager assigned" while there is none.
    TextureManager* GetTextureManager() const;
    // Throws Engine::error "No Sprite assigned" while there is none.
    ISprite* GetSprite() const;
    // Throws Engine::error "No RenderTargetManager assigned" while there is none.
    RenderTargetManager* GetRenderTargetManager() const;
    // The targets that stand for the window (screenshots read the render target's texture);
    // empty while the back-end has none.
    virtual std::weak_ptr<RenderTarget> GetWindowRenderTarget() const;
    virtual std::weak_ptr<RenderTarget> GetWindowDepthStencil() const;
    std::shared_ptr<IPostProcessRenderer> GetPostProcessRenderer() const { return m_postProcess; }
    DisplayBaseParams* GetDisplayParams() const { return m_params; }

    // Slots on the engine's suspend-all and resume-all notifications; return 0 so the emission
    // goes on.
    int onSuspendAll();
    int onResumeAll();

protected:
    friend class Display;

    // Creates the device for the display's current mode and sets the initialised flag.
    virtual bool initImpl() = 0;
    virtual bool setModeImpl(DisplayModeFullscreen& mode, IWindow* window) = 0;
    virtual void suspendAllImpl();
    virtual void resumeAllImpl();
    virtual void ApplyDefaultBlendState() = 0;
    virtual void ApplyDefaultDepthStencilState() = 0;
    virtual void ApplyDefaultRasterizerState() = 0;

    DisplayBaseParams* m_params;
    bool m_initialised = false;
    std::vector<std::shared_ptr<TextureManager>> m_textureManagers;
    std::vector<std::shared_ptr<DepthStencilState>> m_depthStencilStates;
    std::vector<std::shared_ptr<BlendState>> m_blendStates;
    std::vector<std::shared_ptr<RasterizerState>> m_rasterizerStates;
    std::shared_ptr<DepthStencilState> m_depthStencilState;
    // The default depth/stencil state is what the device has: set when it is applied, cleared
    // when a state object is bound and when the device is made or reset. The device's
    // depth/stencil states change only through this class (effects put back what passes set).
    bool m_defaultDepthStencilBound = false;
    std::shared_ptr<BlendState> m_blendState;
    std::shared_ptr<BlendState> m_defaultBlendState;
    std::shared_ptr<RasterizerState> m_rasterizerState;
    std::shared_ptr<ISprite> m_sprite;
    std::shared_ptr<IPostProcessRenderer> m_postProcess;
    std::shared_ptr<TextureManager> m_textureManager;
    std::shared_ptr<RenderTargetManager> m_renderTargetManager;
    MyEngine* m_engine;
};

} // namespace Engine
