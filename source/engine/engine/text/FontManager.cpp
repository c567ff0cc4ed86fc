/*
 * Keeps fonts and font styles by name, with the factories that make fonts and the font resources,
 * and shares one default font and one default style across the process. Factories have to be
 * registered before Load runs, because a font node is turned into a font by a factory, and a node
 * for which none is found is passed over. Lookups try the name, then the aliases, and end at the
 * process-wide defaults, which sit behind their own mutex. The registry holds the fonts by shared
 * pointer while callers get weak ones, so a removed font can expire under them.
 */
#include "engine/engine/text/FontManager.h"

#include <mutex>
#include <vector>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"FontManager", L"FONT");

// The message arrives already built, so the level check saves only the log entry, not the string
// work at the call.
void Write(std::int32_t severity, std::int32_t detail, const char* method, const std::wstring& message)
{
    if (s_log.IsEnabled(severity, detail))
        Log(s_log, severity, detail).Get() << method << message;
}

// The font is held weakly, so being the default does not keep it alive, while the style is owned
// here and exists from the start.
struct Defaults {
    std::mutex lock;
    std::weak_ptr<IFont> font;
    std::shared_ptr<FontStyle> style = std::make_shared<FontStyle>();
};

// Built on first use, which the language makes safe against several threads arriving at once.
Defaults& ProcessDefaults()
{
    static Defaults defaults;
    return defaults;
}

// Name first, then name or alias in name order.
template <class T>
std::shared_ptr<T> FindByNameOrAlias(const BaseManagerSharedPtrMember<T>& registry, const std::wstring& name)
{
    // The direct lookup comes first so that a real name beats an alias: with "A" aliased "B" and a
    // font named "B", asking for "B" gives the second, although the scan would meet "A" first.
    if (auto found = registry.Get(name))
        return found;
    for (const auto& item : registry.GetAll()) {
        if (item->GetName() == name || item->GetAliases().contains(name))
            return item;
    }
    return nullptr;
}

} // namespace

FontManager::FontManager()
{
    Defaults& defaults = ProcessDefaults();
    std::lock_guard guard(defaults.lock);
    // One default layer, however many managers the process makes.
    if (defaults.style->GetLayers().empty())
        defaults.style->AddLayer(FontStyleLayer());
}

// Fonts go before the factories, because a font refers to its factory by plain pointer.
FontManager::~FontManager()
{
    m_fonts.Clear();
    m_styles.Clear();
    m_resources.clear();
    m_defaultFactory.reset();
    m_factories.clear();
}

// Order matters: factories get their settings before fonts are made, and fonts and styles exist
// before the defaults are looked up by name.
bool FontManager::Load(const XML::Node& root)
{
    if (const XML::Node* resources = root.GetChild(L"RESOURCES"))
        LoadResources(*resources);
    if (const XML::Node* factories = root.GetChild(L"FACTORYS")) {
        for (const XML::Node* node : factories->GetChildren(L"FONT_FACTORY")) {
            std::wstring name;
            if (!node->GetAttribute(name, L"NAME"))
                continue;
            if (const auto factory = GetFontFactory(name))
                factory->LoadFactory(*node);
        }
    }
    if (const XML::Node* fonts = root.GetChild(L"FONTS"))
        LoadFonts(*fonts);
    if (const XML::Node* styles = root.GetChild(L"FONTSTYLES")) {
        for (const XML::Node* node : styles->GetChildren(L"FONTSTYLE"))
            m_styles.Add(std::make_shared<FontStyle>(*node));
    }
    std::wstring name;
    // An unknown name makes GetFont return the current default, so the default then stays as it
    // was.
    if (root.GetAttribute(name, L"DEFAULT_FONT"))
        SetDefaultFont(GetFont(name));
    // The default becomes a copy, so later changes to the registered style do not reach it. The
    // key's spelling is what font files must use.
    if (root.GetAttribute(name, L"DEFAULT_FONTSYTLE"))
        SetDefaultFontStyle(std::make_shared<FontStyle>(*GetFontStyle(name)));
    // Applied last, so fonts of this same file without a "TYPE" were still made by the earlier
    // default factory.
    if (root.GetAttribute(name, L"DEFAULT_FACTORY"))
        return SetDefaultFontFactory(name);
    return false;
}

void FontManager::LoadResources(const XML::Node& resources)
{
    for (const XML::Node* node : resources.GetChildren(L"FONT_RESOURCE")) {
        // Without a name the resource could serve no face; it is skipped.
        if (!node->FindAttribute(L"NAME")) {
            Write(LogSeverity::ERR, LogLevel::L0, "Engine::FontManager::Load", L" FONT_RESOURCE without NAME skipped");
            continue;
        }
        AddFontResource(std::make_shared<IFontResourceHandle>(*node));
    }
}

void FontManager::LoadFonts(const XML::Node& fonts)
{
    for (const XML::Node* node : fonts.GetChildren(L"FONT")) {
        std::shared_ptr<IFontFactory> factory;
        std::wstring type;
        if (node->GetAttribute(type, L"TYPE"))
            factory = GetFontFactory(type);
        // A "TYPE" that names no registered factory falls back to the default as well.
        if (!factory)
            factory = m_defaultFactory;
        if (!factory)
            continue;
        std::shared_ptr<IFont> font(factory->CreateFont(*node));
        // Create runs only on a font the registry accepted; a refused one is released here without
        // it.
        if (font && m_fonts.Add(font))
            font->Create();
    }
}

bool FontManager::AddFontFactory(const std::shared_ptr<IFontFactory>& factory)
{
    if (!factory)
        return false;
    const std::wstring& name = factory->GetName();
    if (m_factories.contains(name))
        throw error(L"IFontFactory " + name + L" already exists");
    m_factories.emplace(name, factory);
    Write(LogSeverity::INFO, LogLevel::L1, "Engine::FontManager::AddFontFactory", L" " + name + L" added!");
    // Must follow the emplace, since SetDefaultFontFactory looks the name up in the table.
    if (!m_defaultFactory)
        SetDefaultFontFactory(name);
    return true;
}

bool FontManager::SetDefaultFontFactory(const std::wstring& name)
{
    const auto found = m_factories.find(name);
    if (found == m_factories.end()) {
        Write(LogSeverity::ERR, LogLevel::L1, "Engine::FontManager::SetDefaultFontFactory",
              L" IFontFactory " + name + L" does not exist!");
        return false;
    }
    m_defaultFactory = found->second;
    Write(LogSeverity::INFO, LogLevel::L1, "Engine::FontManager::SetDefaultFontFactory", L" " + name + L" set!");
    return true;
}

bool FontManager::RemoveFontFactory(const std::shared_ptr<IFontFactory>& factory)
{
    if (!factory)
        return false;
    const std::wstring name = factory->GetName();
    m_factories.erase(name);
    for (const auto& font : m_fonts.GetAll()) {
        if (font->GetFactory() == factory.get())
            RemoveFont(font);
    }
    Write(LogSeverity::INFO, LogLevel::L1, "Engine::FontManager::RemoveFontFactory", L" " + name + L" removed!");
    // No other registered factory moves up. Until one is set, or the next AddFontFactory fills the
    // gap, fonts without a usable "TYPE" are skipped.
    if (m_defaultFactory == factory) {
        m_defaultFactory.reset();
        Write(LogSeverity::WARN, LogLevel::L0, "Engine::FontManager::RemoveFontFactory",
              L" " + name + L" removed! -> No FontFactory assigned");
    }
    return true;
}

std::shared_ptr<IFontFactory> FontManager::GetFontFactory(const std::wstring& name) const
{
    const auto found = m_factories.find(name);
    return found == m_factories.end() ? nullptr : found->second;
}

std::weak_ptr<IFont> FontManager::GetFont(const std::wstring& name) const
{
    if (auto found = FindByNameOrAlias(m_fonts, name))
        return found;
    return GetDefaultFont();
}

// Hands out the registered style itself, not a copy, so changes made through the pointer are seen
// by its other users.
std::shared_ptr<FontStyle> FontManager::GetFontStyle(const std::wstring& name) const
{
    if (auto found = FindByNameOrAlias(m_styles, name))
        return found;
    return GetDefaultFontStyle();
}

bool FontManager::GetFontStyle(FontStyle& style, const std::wstring& name) const
{
    if (const auto found = FindByNameOrAlias(m_styles, name)) {
        style = *found;
        return true;
    }
    // The returned pointer keeps the style alive during the copy, even if another thread replaces
    // the default meanwhile.
    style = *GetDefaultFontStyle();
    return false;
}

std::shared_ptr<IFontResourceHandle> FontManager::GetFontResource(const std::wstring& name) const
{
    const auto found = m_resources.find(name);
    return found == m_resources.end() ? nullptr : found->second;
}

bool FontManager::AddFontResource(const std::shared_ptr<IFontResourceHandle>& resource)
{
    return resource && m_resources.try_emplace(resource->GetName(), resource).second;
}

void FontManager::Clear()
{
    m_fonts.Clear();
    m_styles.Clear();
    m_resources.clear();
    SetDefaultFont({});
}

void FontManager::RemoveFont(const std::weak_ptr<IFont>& font)
{
    // The strong reference keeps the font alive for the comparison below. Being declared before
    // the guard it is released after it, so a font whose last owner this is gets destroyed outside
    // the lock.
    const std::shared_ptr<IFont> held = font.lock();
    if (!held)
        return;
    m_fonts.Remove(held);
    Defaults& defaults = ProcessDefaults();
    std::lock_guard guard(defaults.lock);
    if (defaults.font.lock() == held)
        defaults.font.reset();
}

std::weak_ptr<IFont> FontManager::GetDefaultFont()
{
    Defaults& defaults = ProcessDefaults();
    std::lock_guard guard(defaults.lock);
    return defaults.font;
}

void FontManager::SetDefaultFont(const std::weak_ptr<IFont>& font)
{
    Defaults& defaults = ProcessDefaults();
    std::lock_guard guard(defaults.lock);
    defaults.font = font;
}

std::shared_ptr<FontStyle> FontManager::GetDefaultFontStyle()
{
    Defaults& defaults = ProcessDefaults();
    std::lock_guard guard(defaults.lock);
    return defaults.style;
}

void FontManager::SetDefaultFontStyle(const std::shared_ptr<FontStyle>& style)
{
    // Ignoring null keeps the promise that there is a default style, which GetFontStyle
    // dereferences unchecked.
    if (!style)
        return;
    Defaults& defaults = ProcessDefaults();
    std::lock_guard guard(defaults.lock);
    defaults.style = style;
}

} // namespace Engine
