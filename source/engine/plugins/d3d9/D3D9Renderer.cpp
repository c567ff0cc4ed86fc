/*
 * Runs a Direct3D 9 device for the engine: creates it, resets it for mode changes, clears and
 * presents frames, and lists the adapter's display modes. initImpl fills m_present and creates the
 * device from it; setModeImpl rewrites part of it and resets the device, and the window pass takes
 * its size and formats from the same structure. Once a window target has been asked for, drawing
 * goes into that pass and Present copies it to the back buffer. The pass depends on the device, so
 * both a mode change and the destructor end it before they touch the device.
 */
#include "engine/plugins/d3d9/D3D9Renderer.h"

#include <mutex>
#include <string>

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/SharedThisPtrComponent.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/GraphicsDebugEvent.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderToTexture.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Formats.h"
#include "engine/plugins/d3d9/D3D9GraphicsDebugProfiler.h"
#include "engine/plugins/d3d9/D3D9RenderStates.h"
#include "engine/plugins/d3d9/D3DEffectManager.h"
#include "engine/plugins/d3d9/D3DPostProcessRenderer.h"
#include "engine/plugins/d3d9/D3DRenderTarget.h"
#include "engine/plugins/d3d9/D3DRenderTargetManager.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "engine/plugins/d3d9/D3DTextureManager.h"
#include "engine/plugins/d3d9/DisplayModeD3D.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/MessageBox.h"

namespace D3D9 {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"D3D9Renderer", L"RENDERER");

// The adapter of a Direct3D object, for the mode enumeration.
class Direct3DAdapterModes final : public AdapterModes {
public:
    // Keeps only a reference, so the Direct3D object must outlive this one. Both queries ask
    // adapter 0, the adapter initImpl creates the device on.
    explicit Direct3DAdapterModes(const Platform::Direct3D& direct3D)
        : m_direct3D(direct3D)
    {
    }
    std::uint32_t GetAdapterModeCount(Platform::GfxFormat format) const override
    {
        return m_direct3D.GetAdapterModeCount(0, format);
    }
    Platform::GfxResult EnumAdapterModes(Platform::GfxFormat format, std::uint32_t index,
                                         Platform::GfxDisplayMode& mode) const override
    {
        return m_direct3D.EnumAdapterModes(0, format, index, &mode);
    }

private:
    const Platform::Direct3D& m_direct3D;
};

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing.
template <typename T>
void SafeRelease(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

} // namespace

// Builds the helpers without touching Direct3D. Each of them gets a renderer whose GetDevice is
// still null, so work that needs the device has to wait for initImpl.
D3D9Renderer::D3D9Renderer(Engine::MyEngine* engine, Engine::DisplayBaseParams& params)
    : IRenderer(engine, L"D3D9RENDERER", &params)
    , m_profiler(std::make_unique<D3D9GraphicsDebugProfiler>())
{
    // The slot gets a bare pointer while m_profiler keeps ownership, which is why the destructor
    // has to empty the slot.
    Engine::GraphicsDebugProfiler::Global().profiler.store(m_profiler.get());
    // Back buffer count, swap effect and interval are set here and written by neither initImpl nor
    // setModeImpl, so they carry over to every reset. The windowed flag is only a starting value
    // that both of them overwrite.
    m_present.BackBufferCount = 1;
    m_present.SwapEffect = Platform::D3DSWAPEFFECT_DISCARD;
    m_present.Windowed = 1;
    m_present.PresentationInterval = Platform::D3DPRESENT_INTERVAL_IMMEDIATE;
    params.desktopSize = false;
    auto targets = std::make_shared<D3DRenderTargetManager>(this);
    // Added after make_shared because the component is given the shared pointer that owns the
    // manager, and that pointer does not exist yet inside the manager's own constructor.
    targets->Engine::RenderTargetManager::AddComponent(
        std::make_unique<Engine::SharedThisPtrComponent<Engine::RenderTargetManager>>(targets, *targets));
    m_renderTargetManager = std::move(targets);
    m_textureManager = std::make_shared<D3DTextureManager>(this);
    m_effectManager = std::make_shared<D3DEffectManager>(this);
    m_sprite = std::make_shared<D3DSprite>(this);
    m_postProcess = std::make_shared<D3DPostProcessRenderer>(this);
}

D3D9Renderer::~D3D9Renderer()
{
    // A renderer made later may have installed its own meanwhile; leave that one alone.
    Engine::GraphicsDebugProfiler* mine = m_profiler.get();
    // A failed exchange writes the pointer it found into its first argument, so a local copy is
    // passed.
    Engine::GraphicsDebugProfiler::Global().profiler.compare_exchange_strong(mine, nullptr);
    // Device-bound objects go before the device.
    m_sprite.reset();
    m_effectManager.reset();
    m_postProcess.reset();
    // Has to run while the render target manager is still there, because the pass is also removed
    // from that manager; after the reset below that step would be skipped.
    EndWindowPass();
    m_textureManagers.clear();
    m_textureManager.reset();
    m_renderTargetManager.reset();
    // The device is released before the Direct3D object that created it.
    SafeRelease(m_device);
    SafeRelease(m_direct3D);
}

bool D3D9Renderer::IsDebugMode() const
{
    return m_engine != nullptr && m_engine->GetDebugMode();
}

// The manager is made in the constructor and dropped in the destructor, so the throw is met only
// by code that runs before the one or after the other, such as a helper's own constructor or
// destructor.
D3DEffectManager* D3D9Renderer::GetEffectManager() const
{
    if (!m_effectManager) {
        Platform::OutputDebugString(L"No Effectmanager assigned");
        throw Engine::error(L"No Effectmanager assigned");
    }
    return m_effectManager.get();
}

// The elapsed time is unused. A device that is still lost is left alone, so this has to be called
// again and again until the device reports that it can be reset.
void D3D9Renderer::CheckDevice(float&)
{
    if (m_device == nullptr)
        return;
    // A lost device cannot be reset yet; one that can be is healed by setting the mode again.
    if (m_device->TestCooperativeLevel() != Platform::D3DERR_DEVICENOTRESET || m_engine == nullptr)
        return;
    Engine::Display* display = m_engine->GetDisplay();
    display->SetMode(display->GetCurrentMode(), false, false);
}

// Offers only the sizes the display's CanUseResolution accepts. GetWindowSizes runs the same
// enumeration without that filter.
std::vector<Engine::DisplayMode> D3D9Renderer::GetAvailableDisplayModes(
    std::vector<Engine::TextureFormat::Enumeration> formatOrder, std::vector<Engine::TextureFormat::Enumeration> breakAfter)
{
    Engine::Display* display = nullptr;
    if (m_engine != nullptr) {
        try {
            display = m_engine->GetDisplay();
        } catch (const Engine::error&) {
            // No display: every size is taken.
        }
    }
    return ListAdapterModes(formatOrder, breakAfter, [display](std::int32_t width, std::int32_t height) {
        return display == nullptr || display->CanUseResolution(width, height);
    });
}

std::vector<Engine::DisplayMode> D3D9Renderer::GetWindowSizes(std::vector<Engine::TextureFormat::Enumeration> formatOrder,
                                                              std::vector<Engine::TextureFormat::Enumeration> breakAfter)
{
    return ListAdapterModes(formatOrder, breakAfter, [](std::int32_t, std::int32_t) { return true; });
}

std::vector<Engine::DisplayMode> D3D9Renderer::ListAdapterModes(
    const std::vector<Engine::TextureFormat::Enumeration>& formatOrder,
    const std::vector<Engine::TextureFormat::Enumeration>& breakAfter,
    const std::function<bool(std::int32_t, std::int32_t)>& accept)
{
    // The display asks before initImpl: a Direct3D object only for the question.
    Platform::Direct3D* direct3D = m_direct3D;
    // The new object stays in a local variable and m_direct3D stays null, so initImpl still
    // creates the renderer's own later.
    if (direct3D == nullptr)
        direct3D = Platform::Direct3DCreate(Platform::D3D_SDK_VERSION);
    if (direct3D == nullptr)
        return {};
    // Releases the temporary object on every way out, an exception from the enumeration included.
    // For the renderer's own object it holds null, so m_direct3D keeps its reference.
    struct Release {
        Platform::Direct3D* temporary;
        ~Release()
        {
            if (temporary != nullptr)
                temporary->Release();
        }
    } release{direct3D == m_direct3D ? nullptr : direct3D};
    return EnumerateDisplayModes(Direct3DAdapterModes(*direct3D), formatOrder, breakAfter, accept);
}

// Each call makes a separate manager, owned by m_textureManagers. The caller's weak pointer
// expires when that list is cleared, as the destructor does, unless someone has locked it.
std::weak_ptr<Engine::TextureManager> D3D9Renderer::CreateTextureManager()
{
    m_textureManagers.push_back(std::make_shared<D3DTextureManager>(this));
    return m_textureManagers.back();
}

bool D3D9Renderer::Clear(const Engine::ClearRequest& request)
{
    if (m_device == nullptr)
        return false;
    // A buffer whose flag is not set keeps its contents, although a value for it is still passed:
    // a request for depth alone sends D3DCLEAR_ZBUFFER and a colour that the device ignores.
    std::uint32_t flags = 0;
    if (request.clearColor)
        flags |= Platform::D3DCLEAR_TARGET;
    if (request.clearDepth)
        flags |= Platform::D3DCLEAR_ZBUFFER;
    if (request.clearStencil)
        flags |= Platform::D3DCLEAR_STENCIL;
    const std::uint32_t color = Engine::ColorToARGB(
        Engine::MakeColor(request.color[0], request.color[1], request.color[2], request.color[3]));
    // No rectangles (0 and null) means the whole viewport of the current target.
    if (Platform::Failed(m_device->Clear(0, nullptr, flags, color, request.depth,
                                         static_cast<std::uint32_t>(request.stencil)))) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "D3D9::D3D9Renderer::Clear" << " Clear Failed";
    }
    // Recorded while the sprite records a list.
    if (auto* sprite = dynamic_cast<D3DSprite*>(m_sprite.get()))
        sprite->OnClear(request);
    return true;
}

// The result says only whether there is a device; what the device's own BeginScene returns is not
// looked at. EndScene works the same way.
bool D3D9Renderer::BeginScene()
{
    if (m_device == nullptr)
        return false;
    m_device->BeginScene();
    return true;
}

bool D3D9Renderer::EndScene()
{
    if (m_device == nullptr)
        return false;
    m_device->EndScene();
    return true;
}

// Finishes the frame. If a window pass exists, the drawing is in its texture and is copied to the
// back buffer first; otherwise it is already there. Afterwards the two frame-area flags are
// brought up to date for the next SetFrameArea.
bool D3D9Renderer::Present()
{
    if (m_device == nullptr)
        return false;
    // The device shows a frame the same as the last one without drawing it again; a frame that
    // a screenshot is taken of after this is drawn in full whatever the last one was.
    if (m_engine != nullptr && m_engine->IsScreenshotPending())
        m_device->RequestRedraw();
    if (m_windowPass) {
        const Engine::GraphicsDebugEvent event(L"COPY_TO_ORG_BACKBUFFER");
        const std::shared_ptr<Engine::Texture2D> texture = m_windowPass->GetTextureAt(0).lock();
        Platform::GfxSurface* back = nullptr;
        // Both surfaces come with a reference that must be given back after the copy. If the
        // texture is gone, back stays null and SafeRelease does nothing.
        if (texture && Platform::Succeeded(m_device->GetBackBuffer(0, 0, Platform::D3DBACKBUFFER_TYPE_MONO, &back))) {
            texture->Resume();
            if (Platform::GfxSurface* drawn = D3DRenderTarget::LevelZero(*texture)) {
                // Null rectangles copy the whole surface. No filter is needed, because WindowPass
                // creates the texture at the back buffer's size.
                m_device->StretchRect(drawn, nullptr, back, nullptr, Platform::D3DTEXF_NONE);
                drawn->Release();
            }
        }
        SafeRelease(back);
    }
    // A lost device shows at the next CheckDevice.
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    // Suppose a limited frame is under way when the pass is made: m_frameAreaSet is true, so the
    // pass is not yet marked whole. The next SetFrameArea is then refused, that frame is drawn in
    // full, and its Present sets the mark. From then on limited frames are accepted.
    if (!m_frameAreaSet && m_windowPass)
        m_windowPassWhole = true;
    // An area counts for one frame: without another SetFrameArea call the next frame is taken as
    // drawn whole.
    m_frameAreaSet = false;
    return true;
}

// Limits the coming frame to one rectangle, or lifts the limit when area is null. The limit is
// also lifted while the window pass does not yet hold a whole frame, since the parts outside the
// rectangle would be missing from it.
void D3D9Renderer::SetFrameArea(const Engine::RECTANGLE<std::int32_t>* area)
{
    if (m_device == nullptr)
        return;
    m_frameAreaSet = false;
    if (area == nullptr || (m_windowPass && !m_windowPassWhole)) {
        m_device->SetFrameArea(nullptr, nullptr);
        return;
    }
    // Stays null without a window pass. With one, the device is told which surface the rectangle
    // belongs to, and the reference LevelZero gave is returned right after the call.
    Platform::GfxSurface* target = nullptr;
    if (m_windowPass) {
        if (const std::shared_ptr<Engine::Texture2D> texture = m_windowPass->GetTextureAt(0).lock())
            target = D3DRenderTarget::LevelZero(*texture);
    }
    const Platform::GfxRect rect{area->L, area->T, area->R, area->B};
    m_device->SetFrameArea(&rect, target);
    SafeRelease(target);
    m_frameAreaSet = true;
}

// Asks whether vertex shaders can sample textures of this format next to the current back buffer
// format, so the answer can change with the display mode. A format that ToD3DFormat rejects throws
// instead of giving false.
bool D3D9Renderer::SupportsVertexTextureFormat(const Engine::TextureFormat::Enumeration& format)
{
    if (m_direct3D == nullptr)
        return false;
    return m_direct3D->CheckDeviceFormat(0, Platform::D3DDEVTYPE_HAL, m_present.BackBufferFormat,
                                         Platform::D3DUSAGE_QUERY_VERTEXTEXTURE, Platform::D3DRTYPE_TEXTURE,
                                         ToD3DFormat(format)) == Platform::D3D_OK;
}

// Not a plain getter despite the const: the first call makes the window pass and begins it, which
// redirects the drawing that follows.
std::weak_ptr<Engine::RenderTarget> D3D9Renderer::GetWindowRenderTarget() const
{
    Engine::RenderToTexture* pass = WindowPass();
    return pass != nullptr ? pass->GetRenderTargetAt(0) : std::weak_ptr<Engine::RenderTarget>();
}

std::weak_ptr<Engine::RenderTarget> D3D9Renderer::GetWindowDepthStencil() const
{
    Engine::RenderToTexture* pass = WindowPass();
    return pass != nullptr ? pass->GetDepthStencil() : std::weak_ptr<Engine::RenderTarget>();
}

// The manager is given the pass while m_windowPass still holds it, so the reset comes last.
// Clearing the whole-frame mark makes the next pass start with a full frame.
void D3D9Renderer::EndWindowPass() const
{
    if (!m_windowPass)
        return;
    m_windowPass->End();
    if (m_renderTargetManager)
        m_renderTargetManager->RemoveRenderToTexture(m_windowPass);
    m_windowPass.reset();
    m_windowPassWhole = false;
}

Engine::RenderToTexture* D3D9Renderer::WindowPass() const
{
    // A pass whose targets could not be created stays, not begun, until the next mode change.
    if (m_windowPass)
        return m_windowPass.get();
    if (m_device == nullptr || !m_renderTargetManager)
        return nullptr;
    m_windowPass = m_renderTargetManager->CreateRenderToTexture().lock();
    m_windowPassWhole = false;
    if (!m_windowPass)
        return nullptr;
    // Size and formats match the device's own surfaces, which the copies below rely on:
    // StretchRect between depth surfaces allows neither scaling nor a change of format.
    const Engine::TextureFormat::Enumeration depthFormat =
        m_present.EnableAutoDepthStencil != 0 ? ToEngineFormat(m_present.AutoDepthStencilFormat)
                                              : Engine::TextureFormat::UNKNOWN;
    const cml::vector2i size(static_cast<std::int32_t>(m_present.BackBufferWidth),
                             static_cast<std::int32_t>(m_present.BackBufferHeight));
    if (!m_windowPass->Create(true, ToEngineFormat(m_present.BackBufferFormat), size, depthFormat))
        return m_windowPass.get();

    // The pass starts as the window looks now.
    const auto seed = [this](const std::weak_ptr<Engine::Texture2D>& weak, Platform::GfxSurface* source) {
        // Takes over the reference on source and releases it whether or not anything was copied. A
        // null source or an expired texture is simply skipped.
        if (const std::shared_ptr<Engine::Texture2D> texture = weak.lock(); texture && source != nullptr) {
            texture->Resume();
            if (Platform::GfxSurface* level = D3DRenderTarget::LevelZero(*texture)) {
                m_device->StretchRect(source, nullptr, level, nullptr, Platform::D3DTEXF_NONE);
                level->Release();
            }
        }
        SafeRelease(source);
    };
    Platform::GfxSurface* back = nullptr;
    // The surface is fetched only if there is a texture to receive it; otherwise back stays null
    // and seed has nothing to do.
    if (!m_windowPass->GetTextureAt(0).expired())
        m_device->GetBackBuffer(0, 0, Platform::D3DBACKBUFFER_TYPE_MONO, &back);
    seed(m_windowPass->GetTextureAt(0), back);
    Platform::GfxSurface* depth = nullptr;
    // GetDepthStencilSurface returns the depth surface bound at that moment, so it is asked before
    // Begin puts the pass's own targets in place.
    if (!m_windowPass->GetDepthStencilTexture().expired())
        m_device->GetDepthStencilSurface(&depth);
    seed(m_windowPass->GetDepthStencilTexture(), depth);

    m_windowPass->Begin();
    return m_windowPass.get();
}

// This and the two methods below keep the owning pointer in a list and hand out a weak one. The
// state objects hold a pointer to this renderer but no device resource, so a reset needs no work
// on them.
std::weak_ptr<Engine::DepthStencilState> D3D9Renderer::CreateDepthStencilState()
{
    m_depthStencilStates.push_back(std::make_shared<D3D9DepthStencilState>(this));
    return m_depthStencilStates.back();
}

std::weak_ptr<Engine::BlendState> D3D9Renderer::CreateBlendState()
{
    m_blendStates.push_back(std::make_shared<D3D9BlendState>(this));
    return m_blendStates.back();
}

std::weak_ptr<Engine::RasterizerState> D3D9Renderer::CreateRasterizerState()
{
    m_rasterizerStates.push_back(std::make_shared<D3D9RasterizerState>(this));
    return m_rasterizerStates.back();
}

// A temporary descriptor with its default values is enough: the device keeps the states after the
// object is gone. The rasterizer default below works the same way.
void D3D9Renderer::ApplyDefaultBlendState()
{
    D3D9BlendState(this).Apply();
}

void D3D9Renderer::ApplyDefaultDepthStencilState()
{
    D3D9DepthStencilState state(this);
    // The cast gives -1, which Apply turns back into 0xFFFFFFFF, a stencil reference with all bits
    // set.
    state.Apply(static_cast<std::int32_t>(0xFFFFFFFFu));
}

void D3D9Renderer::ApplyDefaultRasterizerState()
{
    D3D9RasterizerState(this).Apply();
}

// Creates the device, or returns true at once if it already exists. After a failure it can be
// called again: m_direct3D is kept and reused, and m_device is still null.
bool D3D9Renderer::initImpl()
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "D3D9::D3D9Renderer::initImpl";
    if (m_device != nullptr)
        return true;
    if (m_direct3D == nullptr)
        m_direct3D = Platform::Direct3DCreate(Platform::D3D_SDK_VERSION);
    if (m_direct3D == nullptr) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "D3D9::D3D9Renderer::initImpl" << " Direct3DCreate9 failed!";
        Platform::MessageBox(L"Direct3DCreate9() failed!", L"Error!");
        return false;
    }

    // The engine's device needs the window as its focus and device window; without an engine
    // (tests) the device draws into a hidden window of its own.
    Engine::IWindow::Handle window = nullptr;
    if (m_engine != nullptr) {
        // A display that cannot be had counts as a missing window, so the exception ends in the
        // same logged failure as a null handle.
        try {
            if (Engine::IWindow* plugin = m_engine->GetDisplay()->GetWindow())
                window = plugin->GetHandle();
        } catch (const Engine::error&) {
            window = nullptr;
        }
        if (window == nullptr) {
            if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "D3D9::D3D9Renderer::initImpl" << " no window";
            return false;
        }
    }
    m_params->desktopSize = false;

    // A reference into the shared settings: what is written to it after creation is what the rest
    // of the engine sees as the current mode.
    Engine::DisplayModeFullscreen& mode = m_params->actualMode;
    const Platform::GfxDisplayMode d3dMode = ToD3DDisplayMode(mode);

    Platform::GfxCaps caps;
    // The capability bits are read only if the query succeeded. A failed query and an adapter
    // without hardware transform and lighting both lead to vertex processing on the CPU.
    const bool hardware = Platform::Succeeded(m_direct3D->GetDeviceCaps(0, Platform::D3DDEVTYPE_HAL, &caps))
                          && (caps.DevCaps & Platform::D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    const std::uint32_t vertexProcessing =
        hardware ? Platform::D3DCREATE_HARDWARE_VERTEXPROCESSING : Platform::D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    m_present.Windowed = mode.fullscreen ? 0 : 1;
    // A window takes its size from the mode only when both sides are given. Windowed 1280 by 0
    // goes to the other branch, as fullscreen does, and takes both sides from d3dMode.
    if (!mode.fullscreen && mode.width != 0 && mode.height != 0) {
        m_present.BackBufferWidth = static_cast<std::uint32_t>(mode.width);
        m_present.BackBufferHeight = static_cast<std::uint32_t>(mode.height);
    } else {
        m_present.BackBufferWidth = d3dMode.Width;
        m_present.BackBufferHeight = d3dMode.Height;
    }
    m_present.BackBufferFormat = d3dMode.Format;
    // The depth/stencil choice and the device window are fixed here. setModeImpl does not write
    // them, so every reset repeats them.
    m_present.EnableAutoDepthStencil = m_params->useDepthStencil ? 1 : 0;
    // Converted even when depth/stencil is off, so the setting must be a format ToD3DFormat
    // accepts; otherwise its exception leaves initImpl.
    m_present.AutoDepthStencilFormat = ToD3DFormat(m_params->depthStencilFormat);
    m_present.hDeviceWindow = window;
    // D3D9 requires 0 here for a windowed device.
    m_present.FullScreen_RefreshRateInHz = mode.fullscreen ? d3dMode.RefreshRate : 0;

    // The multithreaded flag makes D3D9 guard its calls with a lock of its own, so more than one
    // thread may use the device.
    const Platform::GfxResult result =
        m_direct3D->CreateDevice(0, Platform::D3DDEVTYPE_HAL, window, vertexProcessing | Platform::D3DCREATE_MULTITHREADED,
                                 &m_present, &m_device);
    if (Platform::Failed(result) || m_device == nullptr) {
        // Keeps GetDevice null after a failure, whatever the call left in the pointer.
        m_device = nullptr;
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "D3D9::D3D9Renderer::initImpl" << " Direct3D9 Create failed! HRESULT: " << result;
        Platform::MessageBox(L"Direct3D9 CreateDevice() failed! ", L"Error!");
        return false;
    }

    // CreateDevice may fill in the parameters it was given, as it does for a zero window size, so
    // the mode records what the device really has.
    mode.width = static_cast<std::int32_t>(m_present.BackBufferWidth);
    mode.height = static_cast<std::int32_t>(m_present.BackBufferHeight);
    mode.format = ToEngineFormat(m_present.BackBufferFormat);
    mode.refreshRate = static_cast<double>(d3dMode.RefreshRate);
    // A new device starts with its own defaults.
    m_defaultDepthStencilBound = false;

    if (m_sprite)
        m_sprite->InitDefaultTextures();

    // The helpers date from the constructor, before there was a device, so this part of their
    // setup had to wait until now.
    m_postProcess->Init();
    // Until this is set setModeImpl refuses every request, so a mode cannot be changed on a
    // half-built renderer.
    m_initialised = true;
    if (m_engine != nullptr) {
        if (Engine::Environment* environment = m_engine->GetEnvironment())
            environment->SetVariable(L"VERTEX_TEXTURES", L"1");
    }
    return true;
}

// Resets the device to a new mode and writes the mode actually reported back into the caller's
// argument. False means the renderer is not started; a reset that keeps failing throws instead.
bool D3D9Renderer::setModeImpl(Engine::DisplayModeFullscreen& mode, Engine::IWindow* window)
{
    if (!m_initialised || m_device == nullptr)
        return false;
    // The next request makes a pass of the new size.
    EndWindowPass();
    // The window gets its new size and style before the device is reset.
    if (window != nullptr)
        window->ApplySettings();

    // The size comes from the converted mode for windows too; initImpl's branch for an explicit
    // window size has no counterpart here.
    const Platform::GfxDisplayMode d3dMode = ToD3DDisplayMode(mode);
    m_present.Windowed = mode.fullscreen ? 0 : 1;
    m_present.BackBufferWidth = d3dMode.Width;
    m_present.BackBufferHeight = d3dMode.Height;
    m_present.BackBufferFormat = d3dMode.Format;
    m_present.FullScreen_RefreshRateInHz = mode.fullscreen ? d3dMode.RefreshRate : 0;

    // D3D9 refuses to reset while default-pool resources are alive, so the listeners have to let
    // go of theirs before the loop below.
    DeviceLostSignal.emit();

    const std::uint32_t start = Platform::GetTickCount();
    // Reset is tried again at once for up to a second, tens of thousands of times: a failure is
    // logged when its result differs from the previous attempt's, not at every attempt.
    Platform::GfxResult previous = Platform::D3D_OK;
    for (;;) {
        const Platform::GfxResult result = m_device->Reset(&m_present);
        if (Platform::Succeeded(result))
            break;
        // Since previous starts as D3D_OK, the first failure is always new. Results A, A, B, B are
        // logged twice, at the first A and the first B.
        if (result != previous && s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "D3D9::D3D9Renderer::setModeImpl" << " Direct3D9 Reset failed! HR: " << result;
        previous = result;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100
        // gives 0x200, or 512 ms. On the throw neither mode is updated and DeviceResetSignal is
        // not sent, so the listeners stay without their resources until a later reset succeeds.
        if (static_cast<std::uint32_t>(Platform::GetTickCount() - start) > 1000u)
            throw Engine::error(L"Direct3D9 Reset failed! HR:" + std::to_wstring(result));
    }

    const DisplayModeD3D reported(d3dMode);
    mode.width = reported.width;
    mode.height = reported.height;
    mode.format = reported.format;
    mode.refreshRate = reported.refreshRate;
    {
        // Under the mode's lock: with worker loops the update step reads the mode (the render
        // size the GUI scales by) while the main loop changes it.
        std::lock_guard guard(m_params->modeLock);
        // Size and format come from m_present as Reset left it. The refresh rate comes from
        // d3dMode, because m_present holds 0 for it in a window.
        Engine::DisplayModeFullscreen& current = m_params->actualMode;
        current.width = static_cast<std::int32_t>(m_present.BackBufferWidth);
        current.height = static_cast<std::int32_t>(m_present.BackBufferHeight);
        current.format = ToEngineFormat(m_present.BackBufferFormat);
        current.refreshRate = static_cast<double>(d3dMode.RefreshRate);
    }

    // Sent after the lock is released, so a listener may take modeLock itself. Resources are made
    // again first, so those who react to the changed render target find them in place.
    DeviceResetSignal.emit();
    RenderTargetChangedSignal.emit();
    return true;
}

} // namespace D3D9
