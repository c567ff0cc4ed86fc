#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/IFont.h"
#include "engine/engine/text/IFontFactory.h"
#include "engine/engine/text/IFontResourceHandle.h"

namespace Engine {

// The fonts and font styles by name, the font factories and the font files held in memory, and
// the process-wide default font and default style. Filled by Load, once per font file.
//
// The registries lock their changes; the factory and resource tables are changed only on the
// main thread (start-up, loading, shutdown). The process-wide defaults are read by the render
// loop and written by Load: they are read and written under a lock of their own.
class FontManager {
public:
    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // One font file, in this order: "RESOURCES" (the first resource of a name wins),
    // "FACTORYS" (each registered factory named by a "FONT_FACTORY" loads that node), "FONTS"
    // (made by the factory "TYPE" names, else the default one; created once added),
    // "FONTSTYLES", then the root's "DEFAULT_FONT", "DEFAULT_FONTSYTLE" and "DEFAULT_FACTORY".
    // The result is SetDefaultFontFactory's for "DEFAULT_FACTORY", else false.
    bool Load(const XML::Node& root);

    // False for an empty pointer. A taken name throws Engine::error
    // "IFontFactory <name> already exists". The first factory becomes the default.
    bool AddFontFactory(const std::shared_ptr<IFontFactory>& factory);
    // Removes it and every font it made; without it there is no default factory.
    bool RemoveFontFactory(const std::shared_ptr<IFontFactory>& factory);
    bool SetDefaultFontFactory(const std::wstring& name);
    std::shared_ptr<IFontFactory> GetFontFactory(const std::wstring& name) const;
    std::shared_ptr<IFontFactory> GetDefaultFontFactory() const { return m_defaultFactory; }

    // By name, then the first font in name order whose name or alias matches, else the default
    // font (possibly empty).
    std::weak_ptr<IFont> GetFont(const std::wstring& name) const;
    // The same over the styles; else the default style (never empty).
    std::shared_ptr<FontStyle> GetFontStyle(const std::wstring& name) const;
    // Copies the style found (true) or the default style (false) into style.
    bool GetFontStyle(FontStyle& style, const std::wstring& name) const;
    std::shared_ptr<IFontResourceHandle> GetFontResource(const std::wstring& name) const;
    // Adds a resource as a "FONT_RESOURCE" would; false when its name is taken.
    bool AddFontResource(const std::shared_ptr<IFontResourceHandle>& resource);
    // Drops every font, style and resource and the default font; the factories stay. For code
    // that loads font files afresh (tests, fuzzing).
    void Clear();
    // Clears the default font when it is this one.
    void RemoveFont(const std::weak_ptr<IFont>& font);

    BaseManagerSharedPtrMember<IFont>& GetFonts() { return m_fonts; }
    BaseManagerSharedPtrMember<FontStyle>& GetFontStyles() { return m_styles; }

    // The process-wide defaults: the default font is empty at first; the default style starts
    // with one default layer.
    static std::weak_ptr<IFont> GetDefaultFont();
    static void SetDefaultFont(const std::weak_ptr<IFont>& font);
    static std::shared_ptr<FontStyle> GetDefaultFontStyle();
    static void SetDefaultFontStyle(const std::shared_ptr<FontStyle>& style);

private:
    void LoadResources(const XML::Node& resources);
    void LoadFonts(const XML::Node& fonts);

    BaseManagerSharedPtrMember<IFont> m_fonts;
    BaseManagerSharedPtrMember<FontStyle> m_styles;
    std::map<std::wstring, std::shared_ptr<IFontFactory>, Utf16Less> m_factories;
    std::shared_ptr<IFontFactory> m_defaultFactory;
    std::map<std::wstring, std::shared_ptr<IFontResourceHandle>, Utf16Less> m_resources;
};

} // namespace Engine
