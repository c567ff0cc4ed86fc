/*
 * Ties the engine's 2D texture to a Direct3D 9 texture on the renderer's device. The create
 * functions build it through CreateDeviceTexture, flag the outcome, name it and hook up the device
 * signals, then fill it when there are pixels to write. Pixel access works on state left by a
 * lock: m_locked, the mapped size and, for default-pool textures, the staging copy. Pixel calls
 * therefore belong between a successful lock and its unlock, which uploads the staging copy and
 * clears the mapping. Device loss and suending both drop the device texture, and
 * RecreateFromSource brings it back.
 */
#include "engine/plugins/d3d9/D3DTexture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/BindFlags.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/ResourceFlags.h"
#include "engine/engine/rendering/ResourceUsage.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DPixelFormats.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"

namespace D3D9 {
namespace {

using Engine::BindFlags;
using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;
using Engine::LockFlags;

constinit Engine::LogSource s_log(L"Texture2D", L"TEXTURE");

// Takes a callable instead of finished text, so a message is put together only when the error
// level is enabled. The method name goes out first, which is why the messages passed in start with
// a space.
template <class Write>
void LogError(const wchar_t* method, Write write)
{
    if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0)) {
        Log line(s_log, LogSeverity::ERR, LogLevel::L0);
        write(line.Get() << method);
    }
}

// The pointer is taken by reference and nulled, so releasing twice does nothing. The release paths
// overlap and count on that.
template <class T>
void SafeRelease(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Sizes and mip counts are signed in the engine but unsigned on the device. A plain cast would
// turn -1 into 4294967295; here it becomes 0, which CreateDeviceTexture refuses as a width or
// height.
std::uint32_t Positive(std::int32_t value)
{
    return value > 0 ? static_cast<std::uint32_t>(value) : 0u;
}

// READ alone gives D3DLOCK_READONLY. READ together with WRITE does not, because memory locked
// read-only must not be written.
std::uint32_t ToD3DLockFlags(LockFlags::Enumeration flags)
{
    std::uint32_t result = 0;
    if ((flags & LockFlags::READ) != 0 && (flags & LockFlags::WRITE) == 0)
        result |= Platform::D3DLOCK_READONLY;
    if ((flags & LockFlags::DISCARD) != 0)
        result |= Platform::D3DLOCK_DISCARD;
    if ((flags & LockFlags::NOOVERWRITE) != 0)
        result |= Platform::D3DLOCK_NOOVERWRITE;
    return result;
}

} // namespace

// The tests run in order: a bind flag beats the usage flags, and GPU_READ or CPU_WRITE beats
// GPU_WRITE or CPU_READ, so CPU_READ with CPU_WRITE ends up managed. Bind flags come first because
// Direct3D 9 accepts render-target and depth/stencil usage only in the default pool.
D3DTextureCreation ChooseTextureCreation(const Engine::Texture2DInfo& info)
{
    using Engine::ResourceUsage;
    D3DTextureCreation creation;
    const bool renderTarget = (info.bindFlags & BindFlags::RENDER_TARGET) != 0;
    const bool depthStencil = (info.bindFlags & BindFlags::DEPTH_STENCIL) != 0;
    if (renderTarget || depthStencil)
        creation.pool = Platform::D3DPOOL_DEFAULT;
    else if ((info.usage & (ResourceUsage::GPU_READ | ResourceUsage::CPU_WRITE)) != 0)
        creation.pool = Platform::D3DPOOL_MANAGED;
    else if ((info.usage & (ResourceUsage::GPU_WRITE | ResourceUsage::CPU_READ)) != 0)
        creation.pool = Platform::D3DPOOL_SYSTEMMEM;
    else
        creation.pool = Platform::D3DPOOL_MANAGED;
    if (renderTarget)
        creation.usage |= Platform::D3DUSAGE_RENDERTARGET;
    if (depthStencil)
        creation.usage |= Platform::D3DUSAGE_DEPTHSTENCIL;
    if ((info.resourceFlags & Engine::ResourceFlags::GENERATE_MIPS) != 0)
        creation.usage |= Platform::D3DUSAGE_AUTOGENMIPMAP;
    // Values from DEFAULT upward are not handed to ToD3DFormat. They stay D3DFMT_UNKNOWN, and
    // CreateDeviceTexture chooses the format for them.
    creation.format = info.actualFormat < Engine::TextureFormat::DEFAULT ? ToD3DFormat(info.actualFormat)
                                                                          : Platform::D3DFMT_UNKNOWN;
    return creation;
}

D3DTexture2D::D3DTexture2D(D3D9Renderer* renderer)
    : Texture2D(renderer)
    , m_renderer(renderer)
{
}

// The device pointers keep their null initialisers. Copying them without taking a reference would
// make both destructors release the same texture.
D3DTexture2D::D3DTexture2D(const D3DTexture2D& other)
    : Texture2D(other)
    , m_renderer(other.m_renderer)
{
}

D3DTexture2D::~D3DTexture2D()
{
    ReleaseDeviceTextures();
}

std::shared_ptr<Engine::BaseTexture> D3DTexture2D::CloneTexture() const
{
    return std::make_shared<D3DTexture2D>(*this);
}

// Resume has to come first: a suspended texture has released m_texture and would otherwise be
// passed over for its parent. The parent is asked through this same function, so it is resumed and
// marked used too, and a chain of parts is followed upward until one has a texture.
Platform::GfxTexture* D3DTexture2D::GetNativeTexture()
{
    Resume();
    MarkUsed();
    if (m_texture != nullptr)
        return m_texture;
    if (auto* parent = dynamic_cast<D3DTexture2D*>(GetParent().get()))
        return parent->GetNativeTexture();
    return nullptr;
}

void D3DTexture2D::ResetDescription()
{
    ReleaseDeviceTextures();
    Texture2D::ResetDescription();
}

// Direct3D 9 cannot reset a device while default-pool resources still exist, so the texture has to
// go before the reset.
int D3DTexture2D::onDeviceLost()
{
    SafeRelease(m_texture);
    return 0;
}

int D3DTexture2D::onDeviceReset()
{
    RecreateFromSource();
    return 0;
}

void D3DTexture2D::ReleaseDeviceTextures()
{
    SafeRelease(m_staging);
    SafeRelease(m_texture);
}

// Must agree with ChooseTextureCreation, where the same two bind flags select D3DPOOL_DEFAULT.
// Both the signal connections and the staging path in lockImpl depend on this answer.
bool D3DTexture2D::IsDefaultPool() const
{
    return (GetTextureInfo().bindFlags & (BindFlags::RENDER_TARGET | BindFlags::DEPTH_STENCIL)) != 0;
}

D3DFormat D3DTexture2D::ActualD3DFormat() const
{
    const Engine::TextureFormat::Enumeration format = GetTextureInfo().actualFormat;
    return format < Engine::TextureFormat::DEFAULT ? ToD3DFormat(format) : Platform::D3DFMT_UNKNOWN;
}

// The old texture is released before anything is checked, so m_texture is null after every
// failure. A missing renderer or device, or a zero size, returns D3DERR_INVALIDCALL without asking
// the device. Zero levels is allowed and means the whole mip chain to Direct3D 9.
Platform::GfxResult D3DTexture2D::CreateDeviceTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels)
{
    SafeRelease(m_texture);
    Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr;
    if (device == nullptr || width == 0 || height == 0)
        return Platform::D3DERR_INVALIDCALL;
    D3DTextureCreation creation = ChooseTextureCreation(m_info);
    // As the texture helpers of D3DX do, a format left open becomes A8R8G8B8.
    if (creation.format == Platform::D3DFMT_UNKNOWN)
        creation.format = Platform::D3DFMT_A8R8G8B8;
    const Platform::GfxResult result =
        device->CreateTexture(width, height, levels, creation.usage, creation.format, creation.pool, &m_texture);
    if (Platform::Failed(result)) {
        m_texture = nullptr;
        return result;
    }
    // Recorded only after success, so a failed attempt leaves the description alone. Pixel access
    // takes its layout from this field through ActualD3DFormat.
    if (m_info.actualFormat >= Engine::TextureFormat::UNKNOWN)
        m_info.actualFormat = Engine::TextureFormat::ARGB8_U;
    return result;
}

void D3DTexture2D::SetDebugNames()
{
    if (m_texture == nullptr)
        return;
    std::string name = Engine::ToNarrowString(GetName());
    if (!GetFileName().empty())
        name += "|" + Engine::ToNarrowString(GetFileName());
    m_texture->SetPrivateData(Platform::WKPDID_D3DDebugObjectName, name.data(), static_cast<std::uint32_t>(name.size()),
                              0);
    const std::uint32_t levels = m_texture->GetLevelCount();
    for (std::uint32_t level = 0; level < levels; ++level) {
        const std::string levelName = name + "|L" + std::to_string(level) + "|";
        m_texture->SetSurfacePrivateData(level, Platform::WKPDID_D3DDebugObjectName, levelName.data(),
                                         static_cast<std::uint32_t>(levelName.size()));
    }
}

void D3DTexture2D::ConnectDeviceSignals()
{
    if (!IsDefaultPool() || IsResuming() || m_renderer == nullptr)
        return;
    // Disconnecting first keeps a single connection per signal when the texture is created again;
    // otherwise one reset would rebuild it several times.
    m_renderer->DeviceLostSignal.disconnect(this);
    m_renderer->DeviceResetSignal.disconnect(this);
    m_renderer->DeviceLostSignal.connect(this, &D3DTexture2D::onDeviceLost, INT_MAX);
    m_renderer->DeviceResetSignal.connect(this, &D3DTexture2D::onDeviceReset, INT_MAX);
}

// Needs a successful lock: the loops cover the mapped size, which is 0 by 0 when nothing is
// mapped. Source rows are packed at 4 bytes per pixel, while destination rows are stepped by the
// locked pitch.
void D3DTexture2D::WriteImage(const Engine::DecodedImage& image)
{
    // The description may ask for more than the decoder gave: only the decoded pixels are read,
    // the rest stays transparent black.
    const std::uint32_t imageWidth = Positive(image.width);
    const std::uint32_t imageHeight = Positive(image.height);
    const std::uint64_t available = image.pixels ? image.pixels->GetSize() : 0u;
    // All or nothing: if the buffer is smaller than the stated size needs, rows becomes 0 and no
    // source byte is read. A 100 x 50 image needs 20000 bytes; with 19999 the whole mapped area is
    // cleared. The 64-bit product cannot wrap, even for the largest signed sizes.
    const std::uint32_t rows = static_cast<std::uint64_t>(imageWidth) * imageHeight * 4 <= available ? imageHeight : 0u;
    const std::uint8_t* bytes = image.pixels ? image.pixels->GetData() : nullptr;
    const Color transparent(0.0f, 0.0f, 0.0f, 0.0f);

    // Written pixels cannot be rebuilt from the source; said once here for the fast path.
    SetCanSuspend(false);
    const D3DFormat format = ActualD3DFormat();
    if (format == Platform::D3DFMT_A8R8G8B8 || format == Platform::D3DFMT_X8R8G8B8) {
        // R, G, B, A bytes to 0xAARRGGBB: byte / 255 x 255 + 0.5 gives the byte back.
        for (std::uint32_t y = 0; y < m_mappedHeight; ++y) {
            // The pitch may exceed width x 4, so each row start is computed from it rather than
            // from the width.
            auto* row = static_cast<std::uint8_t*>(m_locked.pBits) + static_cast<std::ptrdiff_t>(m_locked.Pitch) * y;
            for (std::uint32_t x = 0; x < m_mappedWidth; ++x) {
                std::uint8_t* out = row + x * 4;
                if (y < rows && x < imageWidth) {
                    const std::uint8_t* in = bytes + (static_cast<std::size_t>(y) * imageWidth + x) * 4;
                    // 0xAARRGGBB lies in memory lowest byte first, as B, G, R, A. Source bytes 10
                    // 20 30 FF are stored as 30 20 10 FF.
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = in[3];
                } else {
                    std::memset(out, 0, 4);
                }
            }
        }
        return;
    }
    // Other formats take the slower way, with WriteD3DPixel encoding each colour. Bytes are scaled
    // to 0..1 for it, so 128 becomes about 0.502.
    for (std::uint32_t y = 0; y < m_mappedHeight; ++y) {
        for (std::uint32_t x = 0; x < m_mappedWidth; ++x) {
            if (y < rows && x < imageWidth) {
                const std::uint8_t* in = bytes + (static_cast<std::size_t>(y) * imageWidth + x) * 4;
                setPixelImpl(Color(in[0] / 255.0f, in[1] / 255.0f, in[2] / 255.0f, in[3] / 255.0f), x, y);
            } else {
                setPixelImpl(transparent, x, y);
            }
        }
    }
}

// The device texture is sized from the description's width and height, whereas the file and user
// paths use m_usedSize.
bool D3DTexture2D::createFromNodeImpl(const Engine::XML::Node&, const Engine::DecodedImage& image)
{
    const Platform::GfxResult result =
        CreateDeviceTexture(Positive(m_info.width), Positive(m_info.height), Positive(m_info.mipLevels));
    if (Platform::Failed(result)) {
        LogError(L"D3D9::D3DTexture2D::createFromNodeImpl", [&](std::wostream& out) {
            out << L" CreateTexture2D() failed! HR:" << result << L" Texture: " << GetFileName() << L" " << GetName();
        });
        SetCreated(false);
        return false;
    }
    SetCreated(true);
    SetDebugNames();
    ConnectDeviceSignals();
    SetTextureRect(Rect(0, 0, m_info.width, m_info.height), Rect());
    // A failed lock does not fail the creation; the image is just not written. DISCARD without
    // WRITE is enough for unlockImpl to upload a staging copy.
    if (lockImpl(Rect(0, 0, m_usedSize[0], m_usedSize[1]), LockFlags::DISCARD, 0)) {
        WriteImage(image);
        unlockImpl(0);
    }
    return true;
}

bool D3DTexture2D::createFromFileImpl(const Engine::DecodedImage& image)
{
    const Platform::GfxResult result =
        CreateDeviceTexture(Positive(m_usedSize[0]), Positive(m_usedSize[1]), Positive(m_info.mipLevels));
    if (Platform::Failed(result)) {
        LogError(L"D3D9::D3DTexture2D::createFromFileImpl", [&](std::wostream& out) {
            out << L" CreateTexture2D() failed! HR:" << result << L" Texture: " << GetFileName() << L" " << GetName();
        });
        SetCreated(false);
        return false;
    }
    SetCreated(true);
    SetDebugNames();
    ConnectDeviceSignals();
    if (Lock(Rect(0, 0, m_usedSize[0], m_usedSize[1]), LockFlags::DISCARD, 0)) {
        WriteImage(image);
        Unlock(0);
    }
    return true;
}

// No image comes with this path, so the texture is created without writing any pixels.
bool D3DTexture2D::createFromUserEingabeImpl()
{
    const Platform::GfxResult result =
        CreateDeviceTexture(Positive(m_usedSize[0]), Positive(m_usedSize[1]), Positive(m_info.mipLevels));
    if (Platform::Failed(result)) {
        LogError(L"D3D9::D3DTexture2D::createFromUserEingabeImpl",
                 [&](std::wostream& out) { out << L" couldn't create Texture: " << GetName() << L"HR: " << result; });
        SetCreated(false);
        return false;
    }
    SetCreated(true);
    SetDebugNames();
    ConnectDeviceSignals();
    return true;
}

bool D3DTexture2D::createPartFromTextureImpl(const Engine::XML::Node&)
{
    // Saved before SetTextureRect gives the part its own rectangle: CopyColorFrom needs both the
    // place in the parent and the place in this texture.
    const Rect source = m_usedRect;
    const cml::vector2i size = m_pow2 ? m_fullSize : m_usedSize;
    const bool mips = (m_info.resourceFlags & Engine::ResourceFlags::GENERATE_MIPS) != 0;
    // Zero levels requests the full chain to go with D3DUSAGE_AUTOGENMIPMAP, which
    // ChooseTextureCreation sets from the same flag. Otherwise one level is made.
    const Platform::GfxResult result = CreateDeviceTexture(Positive(size[0]), Positive(size[1]), mips ? 0u : 1u);
    if (Platform::Failed(result)) {
        LogError(L"D3D9::D3DTexture2D::createPartFromTextureImpl", [&](std::wostream& out) {
            out << L" D3DXCreateTexture() failed! " << result << L" TEXPART: " << GetName();
        });
        SetCreated(false);
        return false;
    }
    SetTextureRect(Rect(0, 0, m_info.width, m_info.height), Rect(0, 0, size[0], size[1]));
    SetCreated(true);
    SetDebugNames();
    // The created flag is already set at this point, so a failed copy has to take it back and
    // release the new texture. The signals are connected only after the copy, so this exit leaves
    // no connection behind.
    if (!CopyColorFrom(source, m_usedRect, 0, GetParent())) {
        SafeRelease(m_texture);
        LogError(L"D3D9::D3DTexture2D::createPartFromTextureImpl",
                 [&](std::wostream& out) { out << L" CopyColorFrom() failed! TEXPART: " << GetName(); });
        SetCreated(false);
        return false;
    }
    if (!IsSuspended())
        ConnectDeviceSignals();
    return true;
}

// The description stays, and resumeImpl rebuilds the texture from its source. Pixels written by
// hand would not come back that way, which is why setPixelImpl turns suspending off.
void D3DTexture2D::suspendImpl()
{
    SafeRelease(m_texture);
}

bool D3DTexture2D::resumeImpl()
{
    return RecreateFromSource();
}

// On success m_locked and the mapped size describe just the rectangle, and pixel coordinates count
// from its corner: after locking 10, 20 to 42, 36 the mapped size is 32 x 16, and pixel 0, 0 is
// the texture's 10, 20. On failure no staging copy is kept.
bool D3DTexture2D::lockImpl(const Rect& rect, LockFlags::Enumeration flags, std::int16_t level)
{
    if (m_texture == nullptr || level < 0)
        return false;
    Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr;
    // A copy left over from an earlier lock would leak once CreateTexture overwrites the pointer.
    SafeRelease(m_staging);
    if (IsDefaultPool() && device != nullptr) {
        // The device draws into default-pool textures: the CPU works on a system-memory copy of
        // the same shape.
        Platform::GfxSurfaceDesc description;
        m_texture->GetLevelDesc(0, &description);
        // Size, format and level count follow the device texture so that UpdateTexture can match
        // the two on unlock. If the copy cannot be made, the device texture itself is locked
        // below.
        if (Platform::Failed(device->CreateTexture(description.Width, description.Height, m_texture->GetLevelCount(), 0,
                                                   description.Format, Platform::D3DPOOL_SYSTEMMEM, &m_staging)))
            m_staging = nullptr;
        if (m_staging != nullptr && (m_info.bindFlags & BindFlags::RENDER_TARGET) != 0) {
            Resume();
            Platform::GfxSurface* target = nullptr;
            Platform::GfxSurface* copy = nullptr;
            // m_texture is tested again because Resume has run since the first check.
            // GetRenderTargetData needs a system-memory destination of the same size and format,
            // which the staging texture provides.
            const bool copied = m_texture != nullptr && Platform::Succeeded(m_texture->GetSurfaceLevel(0, &target)) &&
                                Platform::Succeeded(m_staging->GetSurfaceLevel(0, &copy)) &&
                                Platform::Succeeded(device->GetRenderTargetData(target, copy));
            // GetSurfaceLevel adds a reference to each surface, and keeping one would hold its
            // texture alive. A pointer whose call was never reached is still null, which
            // SafeRelease accepts.
            SafeRelease(target);
            SafeRelease(copy);
            // Without the copy the device texture itself is mapped.
            if (!copied)
                SafeRelease(m_staging);
        }
    }
    Platform::GfxTexture* mapped = m_staging != nullptr ? m_staging : m_texture;
    const Platform::GfxRect area{rect.L, rect.T, rect.R, rect.B};
    if (Platform::Failed(mapped->LockRect(static_cast<std::uint32_t>(level), &m_locked, &area, ToD3DLockFlags(flags)))) {
        SafeRelease(m_staging);
        return false;
    }
    m_mappedWidth = static_cast<std::uint32_t>(rect.R - rect.L);
    m_mappedHeight = static_cast<std::uint32_t>(rect.B - rect.T);
    m_mappedFlags = flags;
    return true;
}

bool D3DTexture2D::unlockImpl(std::int16_t level)
{
    if (m_texture == nullptr || level < 0)
        return false;
    // With the mapped size at 0, later pixel calls fail their bounds check instead of touching
    // memory that is no longer locked.
    m_locked = Platform::GfxLockedRect();
    m_mappedWidth = m_mappedHeight = 0;
    if (m_staging == nullptr)
        return Platform::Succeeded(m_texture->UnlockRect(static_cast<std::uint32_t>(level)));
    // The staging copy has to be unlocked before UpdateTexture can read from it.
    const bool unlocked = Platform::Succeeded(m_staging->UnlockRect(static_cast<std::uint32_t>(level)));
    // A DISCARD lock is one that writes the whole rectangle.
    if ((m_mappedFlags & (LockFlags::WRITE | LockFlags::DISCARD)) != 0) {
        // m_renderer cannot be null here: lockImpl makes a staging copy only after getting a
        // device from it.
        if (Platform::GfxDevice* device = m_renderer->GetDevice())
            device->UpdateTexture(m_staging, m_texture);
    }
    SafeRelease(m_staging);
    return unlocked;
}

// Maps one texel of level 0, so access must address it as 0, 0: for x 5 and y 7 the rectangle runs
// from 5, 7 to 6, 8. It overwrites and then clears m_locked and the mapped size, so it must not
// run while a lockImpl lock is open. If the lock fails, access is not run.
template <class Access>
bool D3DTexture2D::WithPixelLocked(std::uint32_t x, std::uint32_t y, std::uint32_t lockFlags, Access access)
{
    if (m_texture == nullptr)
        return false;
    const Platform::GfxRect area{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                 static_cast<std::int32_t>(x + 1), static_cast<std::int32_t>(y + 1)};
    if (Platform::Failed(m_texture->LockRect(0, &m_locked, &area, lockFlags)))
        return false;
    m_mappedWidth = m_mappedHeight = 1;
    const bool ok = access();
    m_texture->UnlockRect(0);
    m_mappedWidth = m_mappedHeight = 0;
    m_locked = Platform::GfxLockedRect();
    return ok;
}

bool D3DTexture2D::readPixelImpl(Color& color, std::uint32_t x, std::uint32_t y)
{
    return WithPixelLocked(x, y, Platform::D3DLOCK_READONLY, [&] { return getPixelImpl(color, 0, 0); });
}

bool D3DTexture2D::writePixelImpl(const Color& color, std::uint32_t x, std::uint32_t y)
{
    return WithPixelLocked(x, y, Platform::D3DLOCK_DISCARD, [&] { return setPixelImpl(color, 0, 0); });
}

// Fails for any coordinates when nothing is mapped, since the mapped size is then 0.
bool D3DTexture2D::getPixelImpl(Color& color, std::uint32_t x, std::uint32_t y) const
{
    if (x >= m_mappedWidth || y >= m_mappedHeight || m_locked.pBits == nullptr)
        return false;
    const D3DFormat format = ActualD3DFormat();
    // With 4-byte pixels and a pitch of 256, pixel 3, 2 starts at 2 x 256 + 3 x 4 = 524 bytes.
    const auto* pixel = static_cast<const std::uint8_t*>(m_locked.pBits) +
                        static_cast<std::ptrdiff_t>(m_locked.Pitch) * y + static_cast<std::size_t>(x) * PixelBytes(format);
    return PixelBytes(format) != 0 && ReadD3DPixel(format, pixel, color);
}

// Returns false with rgba untouched for formats other than the two handled here. For those two it
// succeeds even when the row lies outside the mapping, and fills what is missing with zeros: width
// 8 with 5 pixels mapped gives 5 pixels and 12 zero bytes. The buffer must hold width x 4 bytes.
bool D3DTexture2D::getPixelRowImpl(std::uint8_t* rgba, std::uint32_t y, std::uint32_t width) const
{
    const D3DFormat format = ActualD3DFormat();
    if (format != Platform::D3DFMT_A8R8G8B8 && format != Platform::D3DFMT_X8R8G8B8)
        return false;
    // 0xAARRGGBB to R, G, B, A bytes: byte / 255 x 255 + 0.5 gives the byte back, as the pixel
    // path does.
    const bool opaque = format == Platform::D3DFMT_X8R8G8B8;
    const std::uint32_t mapped = y < m_mappedHeight && m_locked.pBits != nullptr ? std::min(width, m_mappedWidth) : 0u;
    const auto* row = mapped > 0 ? static_cast<const std::uint8_t*>(m_locked.pBits) +
                                       static_cast<std::ptrdiff_t>(m_locked.Pitch) * y
                                 : nullptr;
    for (std::uint32_t x = 0; x < mapped; ++x) {
        const std::uint8_t* in = row + static_cast<std::size_t>(x) * 4;
        std::uint8_t* out = rgba + static_cast<std::size_t>(x) * 4;
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        // The fourth byte of X8R8G8B8 carries no alpha, so its content is ignored and the pixel
        // reported as opaque.
        out[3] = opaque ? 255 : in[3];
    }
    std::memset(rgba + static_cast<std::size_t>(mapped) * 4, 0, static_cast<std::size_t>(width - mapped) * 4);
    return true;
}

// Uses the same addressing as getPixelImpl, so the two must change together. The suspend
// permission is withdrawn before the checks, so a refused write withdraws it too.
bool D3DTexture2D::setPixelImpl(const Color& color, std::uint32_t x, std::uint32_t y)
{
    SetCanSuspend(false);
    if (x >= m_mappedWidth || y >= m_mappedHeight || m_locked.pBits == nullptr)
        return false;
    const D3DFormat format = ActualD3DFormat();
    auto* pixel = static_cast<std::uint8_t*>(m_locked.pBits) + static_cast<std::ptrdiff_t>(m_locked.Pitch) * y +
                  static_cast<std::size_t>(x) * PixelBytes(format);
    return PixelBytes(format) != 0 && WriteD3DPixel(format, pixel, color);
}

} // namespace D3D9
