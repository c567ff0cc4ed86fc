/*
 * Checks how the list of display modes is built from the desktop's mode and the modes SDL reports.
 * Each table row goes through ListAdapterModes, and the result is flattened to text, so that one
 * comparison covers sizes, rates and order. The pixel format is not in that text and is checked
 * separately.
 */
#include "platform/gfx/Direct3D.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Platform::GfxDisplayMode;

// Each entry ends in a blank, the last one too, so the expected texts need it as well.
std::string Describe(const std::vector<GfxDisplayMode>& modes)
{
    std::string text;
    for (const GfxDisplayMode& mode : modes)
        text += std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + "@" + std::to_string(mode.RefreshRate) +
                " ";
    return text;
}

TEST(AdapterModes, TheUsualSizesUpToTheDesktopComeWithWhatSdlReports)
{
    const GfxDisplayMode desktop1280{1280, 1024, 60, Platform::D3DFMT_X8R8G8B8};
    const GfxDisplayMode desktop1024{1024, 768, 60, Platform::D3DFMT_X8R8G8B8};
    // Usual sizes take the desktop's rate, even 0. For 1000 x 700 the list stops after 800 x 600,
    // as 1024 x 768 does not fit.
    const struct {
        const char* name;
        GfxDisplayMode desktop;
        std::vector<GfxDisplayMode> reported;
        std::string modes;
    } cases[] = {
        // SDL on X11 and Xvfb: the desktop's mode alone.
        {"a desktop of 1280 x 1024 reported alone",
         desktop1280,
         {desktop1280},
         "640x480@60 720x480@60 720x576@60 800x600@60 1024x768@60 1152x864@60 1176x664@60 1280x720@60 "
         "1280x768@60 1280x800@60 1280x960@60 1280x1024@60 "},
        {"nothing reported", desktop1024, {}, "640x480@60 720x480@60 720x576@60 800x600@60 1024x768@60 "},
        {"a reported mode of another rate stays beside the usual one",
         desktop1024,
         {desktop1024, {800, 600, 75, Platform::D3DFMT_X8R8G8B8}},
         "640x480@60 720x480@60 720x576@60 800x600@60 800x600@75 1024x768@60 "},
        {"an odd desktop is listed itself", {1000, 700, 0, Platform::D3DFMT_X8R8G8B8}, {},
         "640x480@0 720x480@0 720x576@0 800x600@0 1000x700@0 "},
        {"a desktop below the smallest usual size", {320, 240, 60, Platform::D3DFMT_X8R8G8B8}, {}, "320x240@60 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GfxDisplayMode> modes = Platform::ListAdapterModes(c.desktop, c.reported);
        EXPECT_EQ(Describe(modes), c.modes);
        for (const GfxDisplayMode& mode : modes)
            EXPECT_EQ(mode.Format, Platform::D3DFMT_X8R8G8B8);
    }
}

} // namespace
