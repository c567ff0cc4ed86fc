/*
 * Holds a display mode and the window around it, and moves both to and from XML. Sizes are written
 * and parsed by one pair of helpers, so a saved size can be read back. In the derived class the
 * ratios depend on three sizes (render, window, physical), so its methods that change a size end
 * by recomputing them. The fields are public: code that writes a size directly must call
 * RecomputeRatios itself.
 */
#include "engine/engine/rendering/DisplayMode.h"

#include <cstdint>
#include <limits>
#include <sstream>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"

namespace Engine {

bool ReadSizeText(const std::wstring& text, std::int32_t& width, std::int32_t& height)
{
    std::wistringstream stream(text);
    std::int32_t first = 0;
    if (!(stream >> first)) {
        // Only blank text may fail the first read; "abc" or a number too large for 32 bits is
        // refused before either output is written.
        if (text.find_first_not_of(L" \t") != std::wstring::npos)
            return false;
        width = 0;
        height = 0;
        return true;
    }
    std::int32_t second = first;
    // A failed extraction overwrites its target, hence the second assignment: "800" gives 800 for
    // both, "800 600" keeps the 600.
    if (!(stream >> second))
        second = first;
    width = first;
    height = second;
    return true;
}

std::wstring SizeText(std::int32_t width, std::int32_t height)
{
    return std::to_wstring(width) + L' ' + std::to_wstring(height);
}

DisplayMode::DisplayMode(std::int32_t width, std::int32_t height, TextureFormat::Enumeration format, double refreshRate)
    : width(width)
    , height(height)
    , format(format)
    , refreshRate(refreshRate)
{
}

DisplayMode::~DisplayMode() = default;

std::unique_ptr<DisplayMode> DisplayMode::Clone() const
{
    return std::make_unique<DisplayMode>(width, height, format, refreshRate);
}

void DisplayMode::Load(const XML::Node& node)
{
    std::wstring text;
    if (node.GetAttribute(text, L"RESOLUTION"))
        ReadSizeText(text, width, height);
    if (node.GetAttribute(text, L"FORMAT"))
        format = TextureFormat::FromString(text);
    // The device takes the rate as a 32-bit count of hertz.
    double rate = refreshRate;
    if (node.GetAttribute(rate, L"REFRESH_RATE")) {
        // NaN fails both comparisons, so it is refused like a negative rate or one above
        // 4294967295, and the old rate stays.
        if (rate >= 0.0 && rate <= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
            refreshRate = rate;
        else
            XML::Node::WarnRefusedValue(L"REFRESH_RATE", XML::ToText(rate));
    }
}

void DisplayMode::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"RESOLUTION", SizeText(width, height)));
    node.AddAttribute(XML::Attribute(L"FORMAT", TextureFormat::ToString(format)));
    node.AddAttribute(XML::Attribute(L"REFRESH_RATE", refreshRate));
}

bool DisplayMode::SameMode(const DisplayMode& other) const
{
    return width == other.width && height == other.height && format == other.format &&
           refreshRate == other.refreshRate;
}

DisplayModeFullscreen::DisplayModeFullscreen() = default;

// Window and physical size start equal to the mode, so a non-zero mode begins with all ratios at
// 1.
DisplayModeFullscreen::DisplayModeFullscreen(const DisplayMode& mode)
    : DisplayMode(mode)
    , windowWidth(mode.width)
    , windowHeight(mode.height)
    , physicalWidth(mode.width)
    , physicalHeight(mode.height)
{
    RecomputeRatios();
}

void DisplayModeFullscreen::Load(const XML::Node& node)
{
    DisplayMode::Load(node);
    std::wstring text;
    if (node.GetAttribute(text, L"WINDOW_SIZE"))
        ReadSizeText(text, windowWidth, windowHeight);
    node.GetAttribute(fullscreen, L"FULLSCREEN");
    if (node.GetAttribute(text, L"RENDERER_WINDOW_DEPEDENCY"))
        dependency = RendererWindowDependency::FromString(text);
    // The sizes stand as read, without the dependency being applied, so they may differ even under
    // SYNC.
    RecomputeRatios();
}

void DisplayModeFullscreen::Save(XML::Node& node) const
{
    DisplayMode::Save(node);
    node.AddAttribute(XML::Attribute(L"WINDOW_SIZE", SizeText(windowWidth, windowHeight)));
    node.AddAttribute(XML::Attribute(L"FULLSCREEN", fullscreen));
    node.AddAttribute(XML::Attribute(L"RENDERER_WINDOW_DEPEDENCY", RendererWindowDependency::ToString(dependency)));
}

void DisplayModeFullscreen::SetWindowSize(std::int32_t newWidth, std::int32_t newHeight)
{
    windowWidth = newWidth;
    windowHeight = newHeight;
    // SYNC has both bits set, so the order of the tests decides: here the render size follows.
    // From 1024 x 768, a request for 1280 x 720 changes both sizes under SYNC, while W_TAKE_R
    // alone puts the window back to 1024 x 768.
    if (dependency & RendererWindowDependency::R_TAKE_W) {
        width = newWidth;
        height = newHeight;
    } else if (dependency & RendererWindowDependency::W_TAKE_R) {
        windowWidth = width;
        windowHeight = height;
    }
    RecomputeRatios();
}

void DisplayModeFullscreen::SetRenderResolution(std::int32_t newWidth, std::int32_t newHeight)
{
    width = newWidth;
    height = newHeight;
    // Tested in the opposite order to SetWindowSize, so under SYNC the size set last wins. With
    // R_TAKE_W alone the render size returns to the window's.
    if (dependency & RendererWindowDependency::W_TAKE_R) {
        windowWidth = newWidth;
        windowHeight = newHeight;
    } else if (dependency & RendererWindowDependency::R_TAKE_W) {
        width = windowWidth;
        height = windowHeight;
    }
    RecomputeRatios();
}

void DisplayModeFullscreen::SetPhysicalWindowSize(std::int32_t newWidth, std::int32_t newHeight)
{
    physicalWidth = newWidth;
    physicalHeight = newHeight;
    RecomputeRatios();
}

void DisplayModeFullscreen::RecomputeRatios()
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const auto ww = static_cast<float>(windowWidth);
    const auto wh = static_cast<float>(windowHeight);
    const auto pw = static_cast<float>(physicalWidth);
    const auto ph = static_cast<float>(physicalHeight);
    // Each ratio is the first-named size over the second: a window 1600 wide with a render width
    // of 800 gives windowToRenderX 2 and renderToWindowX 0.5. A window x therefore becomes a
    // render x when multiplied by renderToWindowX.
    windowToRenderX = ww / w;
    windowToRenderY = wh / h;
    renderToWindowX = w / ww;
    renderToWindowY = h / wh;
    physicalToRenderX = pw / w;
    physicalToRenderY = ph / h;
    renderToPhysicalX = w / pw;
    renderToPhysicalY = h / ph;
}

std::wstring DisplayModeFullscreen::GetDescription() const
{
    std::wostringstream text;
    text << L"Resolution: " << width << L"x" << height << L"\nFormat: " << TextureFormat::ToString(format)
         << L"\nRefreshRate: " << refreshRate << L"\nWindowSize: " << windowWidth << L"x" << windowHeight
         << L"\nWindowSizePhysical: " << physicalWidth << L"x" << physicalHeight << L"\nFullscreen: "
         << (fullscreen ? L"1" : L"0");
    return text.str();
}

} // namespace Engine
