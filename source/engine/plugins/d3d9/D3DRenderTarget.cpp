/*
 * Gives a colour or depth/stencil target its texture, its device surface and its viewport. A
 * creation runs through BeginCreation, which clears the old surface and owned texture and asks the
 * texture manager for an empty one, then completes the parameters and ends in FinishCreation,
 * which takes the surface and connects the device signals. The surface is a counted reference into
 * the texture, so Suspend and onDeviceLost release it first, and Resume and onDeviceReset take it
 * again once the texture is back. UseTexture goes round that path and starts without a surface.
 */
#include "engine/plugins/d3d9/D3DRenderTarget.h"

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/BindFlags.h"
#include "engine/engine/rendering/CpuAccess.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/ResourceUsage.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DTexture2D.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"

namespace D3D9 {
namespace {

using Engine::TextureFormat;

// The device texture of a texture; asking resumes it. Null for a texture of another back-end.
Platform::GfxTexture* NativeTexture(Engine::Texture2D& texture)
{
    auto* d3dTexture = dynamic_cast<D3DTexture2D*>(&texture);
    return d3dTexture != nullptr ? d3dTexture->GetNativeTexture() : nullptr;
}

// Serves the colour creations alone. The depth/stencil ones treat the two values differently, so
// they compare with DEFAULT themselves.
bool IsModeFormat(TextureFormat::Enumeration format)
{
    return format == TextureFormat::UNKNOWN || format == TextureFormat::DEFAULT;
}

} // namespace

Platform::GfxSurface* D3DRenderTarget::LevelZero(Engine::Texture2D& texture)
{
    Platform::GfxTexture* native = NativeTexture(texture);
    Platform::GfxSurface* surface = nullptr;
    // In Direct3D 9 GetSurfaceLevel adds a reference for the caller, so each surface returned
    // needs one Release: TakeSurface keeps it in m_surface until ReleaseSurface, CopyFrom gives it
    // back at once.
    if (native == nullptr || Platform::Failed(native->GetSurfaceLevel(0, &surface)))
        return nullptr;
    return surface;
}

D3DRenderTarget::D3DRenderTarget(D3D9Renderer* renderer, Engine::RenderTargetManager* manager)
    : RenderTarget(renderer, manager)
    , m_d3dRenderer(renderer)
{
}

D3DRenderTarget::~D3DRenderTarget()
{
    // No device signal may reach a target that is half gone.
    disconnect_all();
    // The reference into the texture goes before the texture is handed back to its manager.
    ReleaseSurface();
    DropOwnTexture();
}

void D3DRenderTarget::DropOwnTexture()
{
    if (!m_ownsTexture)
        return;
    // Cleared before the removal, so that a second call, or one after a removal that threw, does
    // not ask the manager again.
    m_ownsTexture = false;
    if (m_texture.expired())
        return;
    try {
        m_d3dRenderer->GetTextureManager()->RemoveTexture(m_texture);
    } catch (const Engine::error&) {
        // The texture manager went first and took the texture with it.
    }
}

void D3DRenderTarget::ReleaseSurface()
{
    if (m_surface != nullptr)
        m_surface->Release();
    // Nulled so that Suspend, a device loss and the destructor can follow one another without
    // releasing twice.
    m_surface = nullptr;
}

void D3DRenderTarget::TakeSurface(Engine::Texture2D& texture)
{
    // The old surface goes first. If LevelZero then fails, m_surface is null and does not point
    // into an earlier texture.
    ReleaseSurface();
    m_surface = LevelZero(texture);
}

void D3DRenderTarget::SetViewportSize(std::int32_t width, std::int32_t height)
{
    m_viewport.X = 0;
    m_viewport.Y = 0;
    // The casts expect sizes that are not negative: -1 would become 4294967295.
    m_viewport.Width = static_cast<std::uint32_t>(width);
    m_viewport.Height = static_cast<std::uint32_t>(height);
    m_viewport.MinZ = 0.0f;
    m_viewport.MaxZ = 1.0f;
}

// Compares the formats the textures really have, so a target asked for as DEFAULT matches one
// asked for by the mode's format. Sizes have to be equal as well: 1024x768 does not match
// 1024x512.
bool D3DRenderTarget::IsCompatible(const Engine::RenderTarget& other) const
{
    if (!IsValid() || !other.IsValid() || IsDepthStencil() || other.IsDepthStencil())
        return false;
    const Engine::Texture2DInfo mine = GetTextureInfo();
    const Engine::Texture2DInfo theirs = other.GetTextureInfo();
    return mine.actualFormat == theirs.actualFormat && mine.width == theirs.width && mine.height == theirs.height;
}

bool D3DRenderTarget::CopyFrom(const Engine::RenderTarget& other)
{
    if (!IsCompatible(other))
        return false;
    // Both weak references are locked for the whole copy, so neither texture can go while its
    // level is in use.
    const std::shared_ptr<Engine::Texture2D> source = other.GetTexture().lock();
    const std::shared_ptr<Engine::Texture2D> destination = m_texture.lock();
    Platform::GfxDevice* device = m_d3dRenderer->GetDevice();
    if (!source || !destination || device == nullptr)
        return false;
    // A suspended texture has to be back on the device before its level 0 can be asked for.
    source->Resume();
    destination->Resume();
    // Takes surfaces of its own and not m_surface, because a target set up by UseTexture holds
    // none.
    Platform::GfxSurface* from = LevelZero(*source);
    Platform::GfxSurface* to = LevelZero(*destination);
    // Null rectangles mean the whole surface, and no filter is needed as the sizes are equal. The
    // short circuit keeps a missing surface from the device; the releases below run for whichever
    // was obtained, also after a failed copy.
    const bool copied =
        from != nullptr && to != nullptr &&
        Platform::Succeeded(device->StretchRect(from, nullptr, to, nullptr, Platform::D3DTEXF_NONE));
    if (from != nullptr)
        from->Release();
    if (to != nullptr)
        to->Release();
    return copied;
}

std::shared_ptr<Engine::Texture2D> D3DRenderTarget::BeginCreation(Kind kind, TextureFormat::Enumeration format,
                                                                  bool suspendable)
{
    // A refusal here comes before any change, so a bound target keeps its texture, surface and
    // validity.
    if (GetSlot() != kUnbound) {
        // A depth/stencil target asked for no format gives up its slot instead.
        if (kind == Kind::Color || format != TextureFormat::UNKNOWN)
            return nullptr;
        if (m_manager != nullptr)
            m_manager->unBind(GetSharedThis());
    }
    m_valid = false;
    // Also disconnects the device signals. FinishCreation connects them again, so creating one
    // target twice does not leave it connected twice.
    Release();
    m_suspendable = suspendable;
    m_depthStencil = kind == Kind::DepthStencil;
    m_valid = false;

    std::shared_ptr<Engine::Texture2D> texture;
    try {
        // Asked for before the old texture is dropped: if this throws, m_ownsTexture still stands
        // and a later DropOwnTexture can hand the old one back.
        Engine::TextureManager* textures = m_d3dRenderer->GetTextureManager();
        // Has to run before m_texture is replaced, because it removes whatever m_texture refers
        // to.
        DropOwnTexture();
        m_texture = textures->CreateTexture2D();
        m_ownsTexture = true;
        texture = m_texture.lock();
    } catch (const Engine::error&) {
        return nullptr;
    }
    if (!texture)
        return nullptr;
    // The target alone decides when its texture leaves the device, since m_surface refers into it.
    // Suspend lifts the second setting and Resume puts it back.
    texture->SetAutoSuspend(false);
    texture->SetCanSuspend(false);
    return texture;
}

// A failed colour creation just keeps the m_valid of false that BeginCreation set, while a failed
// depth/stencil one is also unbound and released. The callers ignore this result and answer with
// IsValid().
bool D3DRenderTarget::FinishCreation(Kind kind, Engine::Texture2D& texture, const Engine::Texture2DInfo& info)
{
    const bool created = texture.CreateFromUserEingabe(info).ok;
    if (created) {
        texture.Resume();
        TakeSurface(texture);
        // Connected only on success, so a failed target hears nothing of the device.
        m_d3dRenderer->DeviceLostSignal.connect(this, &D3DRenderTarget::onDeviceLost, 0x7FFFFFFF);
        m_d3dRenderer->DeviceResetSignal.connect(this, &D3DRenderTarget::onDeviceReset, 0x7FFFFFFF);
        // Valid even when TakeSurface got no surface; a later Resume or device reset can still
        // supply one.
        m_valid = true;
    } else if (kind == Kind::DepthStencil) {
        if (GetSlot() != kUnbound && m_manager != nullptr)
            m_manager->unBind(GetSharedThis());
        m_valid = false;
        Release();
    }
    return created;
}

bool D3DRenderTarget::CreateFromInfo(const Engine::Texture2DInfo& info, const bool& suspendable)
{
    const std::shared_ptr<Engine::Texture2D> texture = BeginCreation(Kind::Color, info.requestedFormat, suspendable);
    if (!texture)
        return false;
    const Engine::DisplayModeFullscreen& mode = m_d3dRenderer->GetDisplayParams()->actualMode;
    Engine::Texture2DInfo params = info;
    // Added to the caller's flags, whereas Create builds its flags from nothing.
    params.bindFlags |= Engine::BindFlags::RENDER_TARGET;
    if (IsModeFormat(params.requestedFormat))
        params.requestedFormat = params.actualFormat = mode.format;
    if (params.width <= 0)
        params.width = mode.width;
    if (params.height <= 0)
        params.height = mode.height;
    // The image size follows the completed texture size, whatever the info said.
    params.imageWidth = params.width;
    params.imageHeight = params.height;
    FinishCreation(Kind::Color, *texture, params);
    // Read back from the texture and not from params, so the viewport follows the size the texture
    // reports as used.
    SetViewportSize(texture->GetUsedSize()[0], texture->GetUsedSize()[1]);
    return IsValid();
}

bool D3DRenderTarget::Create(const bool& shaderResource, const TextureFormat::Enumeration& format,
                             const cml::vector2i& size, const bool& suspendable)
{
    const std::shared_ptr<Engine::Texture2D> texture = BeginCreation(Kind::Color, format, suspendable);
    if (!texture)
        return false;
    const Engine::DisplayModeFullscreen& mode = m_d3dRenderer->GetDisplayParams()->actualMode;
    Engine::Texture2DInfo params;
    params.usage = Engine::ResourceUsage::GPU_READ_WRITE;
    params.cpuAccess = Engine::CpuAccess::CPU_READ;
    params.bindFlags = Engine::BindFlags::RENDER_TARGET;
    if (shaderResource)
        params.bindFlags |= Engine::BindFlags::SHADER_RESOURCE;
    params.requestedFormat = params.actualFormat = IsModeFormat(format) ? mode.format : format;
    // Each side falls back by itself: a size of {0, 256} in a 1280x720 mode gives 1280x256.
    params.width = params.imageWidth = size[0] > 0 ? size[0] : mode.width;
    params.height = params.imageHeight = size[1] > 0 ? size[1] : mode.height;
    FinishCreation(Kind::Color, *texture, params);
    SetViewportSize(params.width, params.height);
    return IsValid();
}

bool D3DRenderTarget::CreateDepthStencil(const TextureFormat::Enumeration& format, const cml::vector2i& size,
                                         const bool& suspendable)
{
    const std::shared_ptr<Engine::Texture2D> texture = BeginCreation(Kind::DepthStencil, format, suspendable);
    if (!texture)
        return false;
    const Engine::DisplayBaseParams& display = *m_d3dRenderer->GetDisplayParams();
    Engine::Texture2DInfo params;
    params.bindFlags = Engine::BindFlags::DEPTH_STENCIL;
    params.cpuAccess = Engine::CpuAccess::CPU_READ;
    params.usage = Engine::ResourceUsage::GPU_READ_WRITE;
    params.width = params.imageWidth = size[0] > 0 ? size[0] : display.actualMode.width;
    params.height = params.imageHeight = size[1] > 0 ? size[1] : display.actualMode.height;
    // UNKNOWN goes on to the texture as it is.
    params.requestedFormat = params.actualFormat =
        format == TextureFormat::DEFAULT ? display.depthStencilFormat : format;
    // The fallbacks are already in params, so the viewport never gets the raw 0 of the request.
    SetViewportSize(params.width, params.height);
    FinishCreation(Kind::DepthStencil, *texture, params);
    return IsValid();
}

bool D3DRenderTarget::CreateDepthStencilFromInfo(const Engine::Texture2DInfo& info, const bool& suspendable)
{
    const std::shared_ptr<Engine::Texture2D> texture =
        BeginCreation(Kind::DepthStencil, info.requestedFormat, suspendable);
    if (!texture)
        return false;
    Engine::Texture2DInfo params = info;
    params.bindFlags |= Engine::BindFlags::DEPTH_STENCIL;
    // The info's CPU access and usage are overridden, while its bind flags are only extended.
    params.cpuAccess = Engine::CpuAccess::CPU_READ;
    params.usage = Engine::ResourceUsage::GPU_READ_WRITE;
    if (params.requestedFormat == TextureFormat::DEFAULT)
        params.requestedFormat = params.actualFormat = m_d3dRenderer->GetDisplayParams()->depthStencilFormat;
    SetViewportSize(params.imageWidth, params.imageHeight);
    FinishCreation(Kind::DepthStencil, *texture, params);
    return IsValid();
}

// Leaves m_valid and m_texture as they are. Resume can take the surface again afterwards, but the
// device signals come back only with a new creation.
void D3DRenderTarget::Release()
{
    ReleaseSurface();
    m_d3dRenderer->DeviceLostSignal.disconnect(this);
    m_d3dRenderer->DeviceResetSignal.disconnect(this);
}

bool D3DRenderTarget::Suspend()
{
    const std::shared_ptr<Engine::Texture2D> texture = m_texture.lock();
    if (!texture)
        return false;
    // The surface reference goes before the texture is suspended, and the suspend lock from the
    // creation is lifted before Suspend is called.
    ReleaseSurface();
    texture->SetCanSuspend(true);
    texture->Suspend();
    return true;
}

bool D3DRenderTarget::Resume()
{
    const std::shared_ptr<Engine::Texture2D> texture = m_texture.lock();
    if (!texture)
        return false;
    // Locked again before the surface is taken, so the texture is not suspended by others while
    // its level is held.
    texture->SetCanSuspend(false);
    texture->Resume();
    TakeSurface(*texture);
    return m_surface != nullptr;
}

bool D3DRenderTarget::UseTexture(const std::shared_ptr<Engine::Texture2D>& texture, bool depthStencil)
{
    if (GetSlot() != kUnbound || !texture)
        return false;
    Reset();
    // Has to come before the assignment: afterwards it would remove the adopted texture from the
    // manager. It also leaves m_ownsTexture false, so the adopted texture is not removed later.
    DropOwnTexture();
    m_texture = texture;
    m_depthStencil = depthStencil;
    m_valid = true;
    m_suspendable = false;
    const Engine::Texture2DInfo& info = static_cast<const Engine::Texture2D&>(*texture).GetTextureInfo();
    SetViewportSize(info.imageWidth, info.imageHeight);
    return true;
}

// A Direct3D 9 reset fails while a default-pool surface such as a render target's is still
// referenced.
int D3DRenderTarget::onDeviceLost()
{
    ReleaseSurface();
    return 0;
}

int D3DRenderTarget::onDeviceReset()
{
    if (const std::shared_ptr<Engine::Texture2D> texture = m_texture.lock()) {
        ReleaseSurface();
        // The device texture has to exist again before its level 0 can be taken. If the texture
        // itself has gone, the target stays without a surface.
        texture->Resume();
        TakeSurface(*texture);
    }
    return 0;
}

} // namespace D3D9
