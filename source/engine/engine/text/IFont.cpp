#include "engine/engine/text/IFont.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"FontManager", L"FONT");

constexpr float kReferenceWidth = 1024.0f;
constexpr float kReferenceHeight = 768.0f;

// A size from a font file, cut to the bound a glyph's cost allows.
void ReadBoundedSize(const XML::Node& node, const wchar_t* key, std::uint32_t& field, const std::wstring& font)
{
    double value = 0.0;
    if (!node.GetAttribute(value, key))
        return;
    const double whole = std::isfinite(value) ? std::trunc(value) : 0.0;
    const auto bounded = static_cast<std::uint32_t>(std::clamp(whole, 0.0, static_cast<double>(IFont::kMaxSize)));
    if (static_cast<double>(bounded) != whole && s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
            << "Engine::IFont::Load" << " " << font << ": " << key << " " << value << " cut to " << bounded;
    field = bounded;
}

} // namespace

IFont::IFont(IFontFactory* factory, const std::wstring& name)
    : NamedObject(name)
    , m_factory(factory)
{
}

IFont::~IFont() = default;

std::int32_t IFont::LoadFont(const XML::Node& node)
{
    Object::Load(node);
    node.GetAttribute(m_fontName, L"FONT_NAME");
    ReadBoundedSize(node, L"HEIGHT", m_height, GetName());
    ReadBoundedSize(node, L"WIDTH", m_width, GetName());
    node.GetAttribute(m_italic, L"ITALIC");
    node.GetAttribute(m_size, L"SIZE");
    node.GetAttribute(m_lineSpacing, L"LINE_SPACING");
    node.GetAttribute(m_scaleWithScreen, L"SCALE_WITH_SCREEN");
    std::size_t aliases = 0;
    if (const XML::Node* names = node.GetChild(L"NAME_ALIASES"))
        aliases = names->ForEachProperty(m_aliases);
    ++m_generation;
    return static_cast<std::int32_t>(aliases);
}

bool IFont::Load(const XML::Node& node)
{
    LoadFont(node);
    return true;
}

float IFont::ScaleToScreen(std::uint32_t field, bool scaled, std::int32_t windowWidth, std::int32_t windowHeight,
                           float ratio)
{
    if (!scaled)
        return static_cast<float>(field) * ratio;
    const float s = std::min(static_cast<float>(windowWidth) * (1.0f / kReferenceWidth),
                             static_cast<float>(windowHeight) / kReferenceHeight);
    const float size = std::min(static_cast<float>(field) * std::max(s, 0.0f), 4.0e9f);
    return static_cast<float>(static_cast<std::uint32_t>(size)) * ratio;
}

namespace {

// The current mode's window size and the render / window ratio of one axis (1 for a window
// side of 0, which has no ratio).
struct ScreenScale {
    std::int32_t windowWidth;
    std::int32_t windowHeight;
    float ratioX;
    float ratioY;
};

ScreenScale CurrentScreen()
{
    const DisplayModeFullscreen mode = MyEngine::Instance().GetDisplay()->GetCurrentMode();
    const auto ratio = [](std::int32_t render, std::int32_t window) {
        return window > 0 ? static_cast<float>(render) / static_cast<float>(window) : 1.0f;
    };
    return {mode.windowWidth, mode.windowHeight, ratio(mode.width, mode.windowWidth),
            ratio(mode.height, mode.windowHeight)};
}

} // namespace

float IFont::GetHeight(bool scaled) const
{
    const ScreenScale screen = CurrentScreen();
    return ScaleToScreen(m_height, scaled && m_scaleWithScreen, screen.windowWidth, screen.windowHeight,
                         screen.ratioY);
}

float IFont::GetWidth(bool scaled) const
{
    const ScreenScale screen = CurrentScreen();
    return ScaleToScreen(m_width, scaled && m_scaleWithScreen, screen.windowWidth, screen.windowHeight,
                         screen.ratioX);
}

void IFont::SetHeight(std::uint32_t height)
{
    m_height = height;
    m_lineHeight = static_cast<float>(height);
    ++m_generation;
}

void IFont::SetWidth(std::uint32_t width)
{
    m_width = width;
    ++m_generation;
}

void IFont::SetFontName(const std::wstring& faceName)
{
    m_fontName = faceName;
    ++m_generation;
}

} // namespace Engine
