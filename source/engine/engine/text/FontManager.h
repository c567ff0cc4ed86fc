#pragma once

#include <memory>
#include <mutex>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/text/IFont.h"
#include "engine/engine/text/IFontFactory.h"

namespace Engine {

// The font factories by name, the first registered being the default one, and the default font.
class FontManager {
public:
    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Registers the factory under its name; the first one becomes the default. A name that is
    // taken throws Engine::error `FontFactory "<name>" already registered!`.
    void AddFontFactory(const std::shared_ptr<IFontFactory>& factory);
    // When the default factory goes, the first remaining one in name order takes its place.
    void RemoveFontFactory(const std::shared_ptr<IFontFactory>& factory);
    // Empty when no factory is registered.
    std::shared_ptr<IFontFactory> GetDefaultFontFactory() const;
    std::shared_ptr<IFontFactory> GetFontFactory(const std::wstring& name) const;

    // Empty until the font files name a default font.
    std::weak_ptr<IFont> GetDefaultFont() const;

private:
    BaseManagerSharedPtrMember<IFontFactory> m_factories;
    mutable std::mutex m_lock;
    std::shared_ptr<IFontFactory> m_defaultFactory;
    std::weak_ptr<IFont> m_defaultFont;
};

} // namespace Engine
