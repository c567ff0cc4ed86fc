/*
 * Answers adapter queries in the style of Direct3D 9 from SDL's display data and builds a device
 * on an OpenGL 3.3 core context. Direct3DCreate must acquire video before the constructor runs,
 * because the constructor asks SDL for the desktop mode and the mode list; later mode queries
 * serve those stored copies. CreateDevice settles on a window, makes the context current, fills a
 * shared DeviceCore with GL objects and driver facts, then wraps it in a GfxDevice. The caller
 * receives that device only after its first Reset succeeds. Adapter 0 is the one adapter accepted
 * throughout.
 */
#include "platform/gfx/Direct3D.h"

#include <algorithm>
#include <string>
#include <tuple>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/internal/DeviceCore.h"
#include "platform/gfx/internal/GfxFormats.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/StartupHeap.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/Window.h"

namespace Platform {
namespace {

// Widens byte by byte and gives an empty string for null. The step through unsigned char stops
// sign extension where char is signed: byte 0xE9 becomes 0x00E9, not a huge or negative value.
// UTF-8 is not decoded, so a multi-byte character comes out as several.
std::wstring Widen(const char* text)
{
    std::wstring result;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
        result += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return result;
}

// Room for what the device's start makes on the heap: the swap chain's and the window pass's
// textures (four of 3 MB at 1024 x 768) and the driver's own blocks, all zero-filled by a
// software driver. The reserve stays resident whether it is used or not, so it is no larger
// than what the game's first frame fills.
constexpr std::size_t kStartupHeapBytes = 16u << 20;

// Needs a current GL context. glGetString returns null on an error, and a std::string must not be
// built from null.
std::string GlString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// What a Windows adapter lists on a common monitor, smallest first.
constexpr struct {
    std::uint32_t width;
    std::uint32_t height;
} kUsualSizes[] = {
    {640, 480},   {720, 480},   {720, 576},   {800, 600},   {1024, 768},  {1152, 864},  {1176, 664},
    {1280, 720},  {1280, 768},  {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},
    {1440, 900},  {1600, 900},  {1600, 1024}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
    {2048, 1536}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

} // namespace

// Merges the usual sizes that fit the desktop, the desktop itself and the reported modes into one
// sorted list without duplicates. With a 1366 x 768 desktop, 1360 x 768 is kept but 1280 x 800 is
// dropped, since 800 exceeds 768. The usual sizes borrow the desktop's refresh rate and format.
std::vector<GfxDisplayMode> ListAdapterModes(const GfxDisplayMode& desktop, const std::vector<GfxDisplayMode>& reported)
{
    std::vector<GfxDisplayMode> modes;
    modes.reserve(std::size(kUsualSizes) + reported.size() + 1);
    for (const auto& size : kUsualSizes) {
        if (size.width <= desktop.Width && size.height <= desktop.Height)
            modes.push_back(GfxDisplayMode{size.width, size.height, desktop.RefreshRate, desktop.Format});
    }
    // Added without a test, so the list is never empty and holds the desktop even when its size is
    // not a usual one.
    modes.push_back(desktop);
    modes.insert(modes.end(), reported.begin(), reported.end());
    // Sorting and duplicate removal share this key. Modes that differ only in refresh rate, such
    // as 1280 x 720 at 60 and at 75, both stay, the slower first.
    const auto key = [](const GfxDisplayMode& mode) {
        return std::tuple(mode.Width, mode.Height, mode.RefreshRate, static_cast<std::uint32_t>(mode.Format));
    };
    // std::unique removes only neighbouring equals, so the sort has to come first.
    std::sort(modes.begin(), modes.end(), [&key](const GfxDisplayMode& a, const GfxDisplayMode& b) { return key(a) < key(b); });
    modes.erase(std::unique(modes.begin(), modes.end(),
                            [&key](const GfxDisplayMode& a, const GfxDisplayMode& b) { return key(a) == key(b); }),
                modes.end());
    return modes;
}

Direct3D* Direct3DCreate(std::uint32_t sdkVersion)
{
    // A version mismatch is refused before anything is acquired, so there is nothing to undo.
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // Before the video driver loads the GL driver, which gives the worker time to finish.
    PrepareStartupHeap(kStartupHeapBytes);
    // The destructor releases this hold. On failure no object is made, so no release follows.
    if (!AcquireVideo())
        return nullptr;
    return new Direct3D();
}

Direct3D::Direct3D()
{
    SDL_DisplayMode desktop{};
    // The fallback mode below keeps the rest of the class working when SDL gives no usable desktop
    // size. A negative refresh rate is raised to 0, as the unsigned cast would turn it into a huge
    // number.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
        m_desktop = GfxDisplayMode{static_cast<std::uint32_t>(desktop.w), static_cast<std::uint32_t>(desktop.h),
                                   static_cast<std::uint32_t>(std::max(desktop.refresh_rate, 0)), D3DFMT_X8R8G8B8};
    else
        m_desktop = GfxDisplayMode{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<GfxDisplayMode> reported;
    // SDL returns a negative count on error; the loop then does not run and the list rests on the
    // usual sizes and the desktop.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        // Each kept mode is labelled X8R8G8B8, so shallower ones such as 16-bit are skipped. The
        // limit is 24, not 32, because SDL counts 24 bits for a 32-bit format with an unused byte.
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0 || SDL_BITSPERPIXEL(mode.format) < 24)
            continue;
        reported.push_back(GfxDisplayMode{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                                          static_cast<std::uint32_t>(std::max(mode.refresh_rate, 0)), D3DFMT_X8R8G8B8});
    }
    m_modes = ListAdapterModes(m_desktop, reported);
}

Direct3D::~Direct3D()
{
    ReleaseVideo();
}

std::uint32_t Direct3D::GetAdapterModeCount(std::uint32_t adapter, GfxFormat format) const
{
    if (adapter != 0 || format != D3DFMT_X8R8G8B8)
        return 0;
    return static_cast<std::uint32_t>(m_modes.size());
}

GfxResult Direct3D::EnumAdapterModes(std::uint32_t adapter, GfxFormat format, std::uint32_t mode,
                                     GfxDisplayMode* result) const
{
    // The count is 0 for a wrong adapter or format, so this one comparison rejects those as well
    // as an index past the end.
    if (result == nullptr || mode >= GetAdapterModeCount(adapter, format))
        return D3DERR_INVALIDCALL;
    *result = m_modes[mode];
    return D3D_OK;
}

// Reports the mode read at construction; a later change of the desktop does not show here.
GfxResult Direct3D::GetAdapterDisplayMode(std::uint32_t adapter, GfxDisplayMode* result) const
{
    if (adapter != 0 || result == nullptr)
        return D3DERR_INVALIDCALL;
    *result = m_desktop;
    return D3D_OK;
}

GfxResult Direct3D::GetDeviceCaps(std::uint32_t adapter, std::uint32_t deviceType, GfxCaps* caps) const
{
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL || caps == nullptr)
        return D3DERR_INVALIDCALL;
    *caps = GfxCaps{};
    // The figures are constants, not GL queries, so they can be asked for before CreateDevice has
    // made a context.
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->MaxTextureWidth = 8192;
    caps->MaxTextureHeight = 8192;
    caps->MaxSimultaneousTextures = 8;
    caps->NumSimultaneousRTs = 4;
    caps->MaxStreams = 1;
    caps->VertexShaderVersion = 0xFFFE0300u;
    caps->PixelShaderVersion = 0xFFFF0300u;
    return D3D_OK;
}

// Bad arguments give D3DERR_INVALIDCALL, while an unsupported combination gives
// D3DERR_NOTAVAILABLE. The adapter format is ignored. When several usage flags are set, the format
// must satisfy each one tested below.
GfxResult Direct3D::CheckDeviceFormat(std::uint32_t adapter, std::uint32_t deviceType, GfxFormat, std::uint32_t usage,
                                      std::uint32_t resourceType, GfxFormat checkFormat) const
{
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    const GfxInternal::FormatInfo* format = GfxInternal::FindFormat(checkFormat);
    if (format == nullptr || (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE))
        return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) != 0 && !format->renderTarget)
        return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0 && !format->depthStencil)
        return D3DERR_NOTAVAILABLE;
    // The reverse test: a depth format asked for without depth usage is refused, even as a plain
    // texture.
    if ((usage & D3DUSAGE_DEPTHSTENCIL) == 0 && format->depthStencil)
        return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_QUERY_VERTEXTEXTURE) != 0 && !format->vertexTexture)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

GfxResult Direct3D::CreateDevice(std::uint32_t adapter, std::uint32_t deviceType, const void* focusWindow,
                                 std::uint32_t, GfxPresentParameters* parameters, GfxDevice** device)
{
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL || parameters == nullptr || device == nullptr)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    // The presentation window wins over the focus window. Either must point to a Window, as the
    // cast from void below is unchecked.
    const void* handle = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : focusWindow;
    auto core = std::make_shared<GfxInternal::DeviceCore>();
    core->self = core;
    core->videoAcquired = AcquireVideo();
    if (!core->videoAcquired)
        return D3DERR_NOTAVAILABLE;
    if (handle != nullptr)
        core->window = static_cast<const Window*>(handle)->GetNativeWindow();
    // Reached both without a handle and when the given window has no native one. A back buffer
    // size of 0 is raised to 1 for the hidden window.
    if (core->window == nullptr) {
        // A headless window shows nothing; the device draws into a hidden window of its own.
        const int width = static_cast<int>(std::max(parameters->BackBufferWidth, 1u));
        const int height = static_cast<int>(std::max(parameters->BackBufferHeight, 1u));
        core->window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // Set only for a window created here, which tells it apart from one borrowed from the
        // caller.
        core->ownsWindow = core->window != nullptr;
    }
    if (core->window == nullptr) {
        OutputDebugString(L"Platform::Direct3D::CreateDevice no window: " + Widen(SDL_GetError()) + L"\n");
        return D3DERR_NOTAVAILABLE;
    }
    core->WatchWindowEvents();
    // SDL reads these attributes when it creates the context, so they must be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(core->window));
    if (context == nullptr) {
        OutputDebugString(L"Platform::Direct3D::CreateDevice no OpenGL 3.3 core context: " + Widen(SDL_GetError()) + L"\n");
        return D3DERR_NOTAVAILABLE;
    }
    core->context = context;
    // SDL made the new context current on this thread.
    core->bound = std::this_thread::get_id();
    GfxInternal::ContextScope scope(*core);
    // epoxy encodes the version as ten times the major plus the minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < 33) {
        OutputDebugString(L"Platform::Direct3D::CreateDevice OpenGL " + Widen(GlString(GL_VERSION).c_str()) +
                          L" is older than 3.3\n");
        return D3DERR_NOTAVAILABLE;
    }
    core->hasDebug = epoxy_has_gl_extension("GL_KHR_debug");
    GLint binaryFormats = 0;
    // A driver may support program binaries yet offer no format; with 0 formats none can be saved
    // or loaded.
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &binaryFormats);
    core->programBinaries = binaryFormats > 0;
    core->driverIdentity = GlString(GL_VENDOR) + "|" + GlString(GL_RENDERER) + "|" + GlString(GL_VERSION);
    glGenFramebuffers(1, &core->drawFramebuffer);
    glGenFramebuffers(1, &core->readFramebuffer);
    glGenFramebuffers(1, &core->blitFramebuffer);
    // A core profile context refuses to draw without a bound vertex array object.
    glGenVertexArrays(1, &core->vertexArray);
    glBindVertexArray(core->vertexArray);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    if (!core->CreateWindowPass())
        OutputDebugString(L"Platform::Direct3D::CreateDevice the window pass falls back to GL's blit\n");
    core->subBufferCopy.Find(core->window);

    core->parameters.hDeviceWindow = handle;
    auto* created = new GfxDevice(*this, core);
    // The first Reset applies the caller's parameters. If it fails, the device is released and the
    // caller's pointer stays null.
    GfxResult result = created->Reset(parameters);
    if (Failed(result)) {
        created->Release();
        return result;
    }
    *device = created;
    return D3D_OK;
}

} // namespace Platform
