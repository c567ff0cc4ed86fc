// A frame drawn only inside an area, shown on a real X server (Xvfb) through GLX: the device
// copies that area alone to the window, and the window keeps the rest of the last frame.

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include "platform/gfx/Direct3D.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/window/SdlWindow.h"
#include "support/XvfbServer.h"

namespace {

namespace Xvfb = TestSupport::Xvfb;

constexpr const char* kChildVariable = "VERDALUNE_WINDOW_PART_CHILD";
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;

// What the X server shows of the window at (x, y), as 0xRRGGBB. Asked on SDL's own connection,
// so the server answers after it has taken every picture the driver sent on it. Xlib is SDL's
// copy, already loaded.
std::uint32_t ShownOnTheServer(SDL_Window* window, int x, int y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return 0xDEADBEEF;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr)
        return 0xDEADBEEF;
    using GetImage = XImage* (*)(Display*, ::Window, int, int, unsigned, unsigned, unsigned long, int);
    const auto getImage = reinterpret_cast<GetImage>(dlsym(xlib, "XGetImage"));
    XImage* image = getImage != nullptr ? getImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, ~0UL, ZPixmap)
                                        : nullptr;
    dlclose(xlib);
    if (image == nullptr)
        return 0xDEADBEEF;
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

struct Frame {
    std::uint32_t clearColor;
    const Platform::GfxRect* area;
    bool redraw;
};

void Draw(Platform::GfxDevice& device, const Frame& frame)
{
    ASSERT_EQ(device.BeginScene(), Platform::D3D_OK);
    device.Clear(0, nullptr, Platform::D3DCLEAR_TARGET, frame.clearColor, 1.0f, 0);
    ASSERT_EQ(device.EndScene(), Platform::D3D_OK);
    device.SetFrameArea(frame.area, nullptr);
    if (frame.redraw)
        device.RequestRedraw();
    ASSERT_EQ(device.Present(), Platform::D3D_OK);
}

} // namespace

// Run only as the child of the test below, on its X server.
TEST(GfxWindowPart, ChildShowsFramesGivenAnArea)
{
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "the child of GfxWindowPart.AFrameGivenAnAreaIsCopiedToTheWindowAlone";
    auto window = Platform::SdlWindow::Create(Platform::WindowDescription{L"part", kWidth, kHeight});
    ASSERT_NE(window, nullptr);
    window->Show(true);
    auto* native = static_cast<SDL_Window*>(window->GetNativeWindow());
    Platform::Direct3D* direct3D = Platform::Direct3DCreate(Platform::D3D_SDK_VERSION);
    ASSERT_NE(direct3D, nullptr);
    Platform::GfxPresentParameters parameters;
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = Platform::D3DFMT_X8R8G8B8;
    parameters.hDeviceWindow = window.get();
    Platform::GfxDevice* device = nullptr;
    ASSERT_EQ(direct3D->CreateDevice(0, Platform::D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), Platform::D3D_OK);

    const Platform::GfxRect area{0, 0, 24, 8};
    struct {
        const char* when;
        bool redraw;
        std::uint64_t partCopies;
    } cases[] = {
        {"after a whole frame", false, 1},
        // An uncovered window needs its whole picture again.
        {"with a redraw of the window asked for", true, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.when);
        Draw(*device, Frame{kRed, nullptr, false});
        const Platform::GfxFrameCounters before = device->GetFrameCounters();
        Draw(*device, Frame{kGreen, &area, test.redraw});
        const Platform::GfxFrameCounters after = device->GetFrameCounters();
        EXPECT_EQ(after.partFrames - before.partFrames, 1u);
        EXPECT_EQ(after.partCopies - before.partCopies, test.partCopies);
        EXPECT_EQ(ShownOnTheServer(native, 4, 4), kGreen & 0xFFFFFF);
        EXPECT_EQ(ShownOnTheServer(native, 20, 6), kGreen & 0xFFFFFF);
        EXPECT_EQ(ShownOnTheServer(native, 4, 12), kRed & 0xFFFFFF);
        EXPECT_EQ(ShownOnTheServer(native, 40, 30), kRed & 0xFFFFFF);
    }
    // A whole frame after them is shown whole.
    Draw(*device, Frame{0xFF0000FF, nullptr, false});
    EXPECT_EQ(ShownOnTheServer(native, 4, 4), 0x0000FFu);
    EXPECT_EQ(ShownOnTheServer(native, 40, 30), 0x0000FFu);
    device->Release();
    direct3D->Release();
}

TEST(GfxWindowPart, AFrameGivenAnAreaIsCopiedToTheWindowAlone)
{
    int display = 0;
    const pid_t server = Xvfb::Start(display);
    if (server < 0)
        GTEST_SKIP() << "no Xvfb to run a display server";
    const Xvfb::Child child =
        Xvfb::SpawnSelf("GfxWindowPart.ChildShowsFramesGivenAnArea", display, kChildVariable, STDOUT_FILENO);
    if (child.pid < 0) {
        Xvfb::Stop(server);
        FAIL() << "the child did not start";
    }
    const std::string report = Xvfb::ReadAll(child.output);
    close(child.output);
    int status = 0;
    const bool ended = Xvfb::EndChild(child.pid, status);
    Xvfb::Stop(server);
    ASSERT_TRUE(ended) << report;
    ASSERT_TRUE(WIFEXITED(status)) << report;
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
    EXPECT_NE(report.find("[       OK ] GfxWindowPart.ChildShowsFramesGivenAnArea"), std::string::npos) << report;
}
