#include "engine/plugins/fontplugin/FreetypeFontFactory.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/BinPacker.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/fontplugin/FTFont.h"

namespace Font {
namespace {

constinit Engine::LogSource s_log(L"FontManager", L"FONT");

Engine::TextureManager* Textures()
{
    try {
        return Engine::MyEngine::Instance().GetTextureManager();
    } catch (const Engine::error&) {
        return nullptr;
    }
}

// An unsigned key of the factory node, cut to [low, high] (logged when cut).
void ReadBounded(const Engine::XML::Node& node, const wchar_t* key, std::uint32_t low, std::uint32_t high,
                 std::atomic<std::uint32_t>& field)
{
    double value = 0.0;
    if (!node.GetAttribute(value, key))
        return;
    const double whole = value == value ? value : 0.0;
    const auto bounded = static_cast<std::uint32_t>(std::clamp(whole, static_cast<double>(low), static_cast<double>(high)));
    if (static_cast<double>(bounded) != whole && s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
            << "Font::FreetypeFontFactory::Load" << " " << key << " " << value << " cut to " << bounded;
    field = bounded;
}

} // namespace

FreetypeFontFactory::FreetypeFontFactory()
    : Engine::IFontFactory(L"FT_FONT_FACTORY")
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        m_library = library;
    try {
        Engine::Display* display = Engine::MyEngine::Instance().GetDisplay();
        display->ModeChangedSignal.connect(this, &FreetypeFontFactory::onDisplayModeChanged, 0);
        display->GetRenderer()->RendererDestroyedSignal.connect(this, &FreetypeFontFactory::onRendererDestroyed);
    } catch (const Engine::error&) {
        // Without a display or a renderer there is nothing to follow.
    }
}

FreetypeFontFactory::~FreetypeFontFactory()
{
    disconnect_all();
    Pages pages;
    {
        std::lock_guard guard(m_pagesLock);
        pages.swap(m_pages);
    }
    if (Engine::TextureManager* textures = Textures()) {
        for (const auto& page : pages)
            textures->RemoveTexture(page);
    }
    if (m_library)
        FT_Done_FreeType(m_library);
}

std::atomic<bool>& FreetypeFontFactory::RecreateAllGlyphs()
{
    static std::atomic<bool> recreate{false};
    return recreate;
}

void FreetypeFontFactory::LoadFactory(const Engine::XML::Node& node)
{
    bool recreate = false;
    if (node.GetAttribute(recreate, L"RECREATE_ALL_GLYPHS"))
        RecreateAllGlyphs() = recreate;
    ReadBounded(node, L"TEXTURE_SIZE", kMinTextureSize, kMaxTextureSize, m_textureSize);
    ReadBounded(node, L"DISTFIELD_SIZE", 0, kMaxDistanceFieldSize, m_distanceFieldSize);
    // 0 is outside the domain (values are divided by it) and counts as 1.
    ReadBounded(node, L"MULTIPLIKATOR", 1, kMaxMultiplier, m_multiplier);
    ReadBounded(node, L"MIN_INTENSITY", 0, 255, m_minIntensity);
    bool distance = false;
    if (node.GetAttribute(distance, L"CREATE_DISTFIELD"))
        m_createDistanceField = distance;
}

void FreetypeFontFactory::SetTextureSize(std::uint32_t size)
{
    m_textureSize = std::clamp(size, kMinTextureSize, kMaxTextureSize);
}

void FreetypeFontFactory::SetDistanceFieldSize(std::uint32_t size)
{
    m_distanceFieldSize = std::min(size, kMaxDistanceFieldSize);
}

void FreetypeFontFactory::SetMultiplier(std::uint32_t multiplier)
{
    m_multiplier = std::clamp<std::uint32_t>(multiplier, 1, kMaxMultiplier);
}

Engine::IFont* FreetypeFontFactory::CreateFont(const std::wstring& name)
{
    return new FTFont(*this, name);
}

Engine::IFont* FreetypeFontFactory::CreateFont(const Engine::XML::Node& node)
{
    auto* font = new FTFont(*this, std::wstring());
    font->LoadFont(node);
    return font;
}

std::shared_ptr<Engine::Texture2D> FreetypeFontFactory::CreatePage()
{
    Engine::TextureManager* textures = Textures();
    if (!textures)
        return nullptr;
    std::shared_ptr<Engine::Texture2D> page = textures->CreateTexture2D().lock();
    if (!page)
        return nullptr;
    const std::uint32_t size = m_textureSize;
    Engine::Texture2DInfo info;
    info.width = static_cast<std::int32_t>(size);
    info.height = static_cast<std::int32_t>(size);
    info.requestedFormat = Engine::TextureFormat::ARGB8_U;
    page->CreateFromUserEingabe(info);
    page->AddComponent(std::make_unique<Engine::BinPacker<std::uint32_t>>(0u, 0u, size, size, *page));
    const Engine::Texture2D::Rect whole(0, 0, static_cast<std::int32_t>(size), static_cast<std::int32_t>(size));
    if (page->Lock(whole, Engine::LockFlags::WRITE, 0)) {
        page->Fill(Engine::Texture2D::Color(0.0f, 0.0f, 0.0f, 0.0f));
        page->Unlock(0);
    }
    std::lock_guard guard(m_pagesLock);
    m_pages.push_back(page);
    return page;
}

void FreetypeFontFactory::ReleasePages(Pages pages)
{
    std::vector<std::shared_ptr<Engine::Texture2D>> removed;
    {
        std::lock_guard guard(m_pagesLock);
        for (const auto& page : pages) {
            const auto found = std::find(m_pages.begin(), m_pages.end(), page);
            if (found == m_pages.end())
                continue;
            removed.push_back(*found);
            m_pages.erase(found);
        }
    }
    if (Engine::TextureManager* textures = Textures()) {
        for (const auto& page : removed)
            textures->RemoveTexture(page);
    }
    SignalPagesReleased.emit(pages);
}

FreetypeFontFactory::Pages FreetypeFontFactory::GetPages() const
{
    std::lock_guard guard(m_pagesLock);
    return m_pages;
}

int FreetypeFontFactory::onDisplayModeChanged(const Engine::DisplayModeFullscreen&)
{
    Pages pages;
    {
        std::lock_guard guard(m_pagesLock);
        pages.swap(m_pages);
    }
    if (Engine::TextureManager* textures = Textures()) {
        for (const auto& page : pages)
            textures->RemoveTexture(page);
    }
    return 0;
}

int FreetypeFontFactory::onRendererDestroyed()
{
    std::lock_guard guard(m_pagesLock);
    m_pages.clear();
    return 0;
}

FT_LibraryRec_* FreetypeFontFactory::GetLibrary()
{
    if (!m_library) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) == 0)
            m_library = library;
    }
    return m_library;
}

} // namespace Font
