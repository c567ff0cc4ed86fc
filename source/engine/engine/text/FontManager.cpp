#include "engine/engine/text/FontManager.h"

#include <vector>

#include "engine/engine/foundation/error.h"

namespace Engine {

FontManager::FontManager() = default;
FontManager::~FontManager() = default;

void FontManager::AddFontFactory(const std::shared_ptr<IFontFactory>& factory)
{
    if (!factory)
        return;
    std::lock_guard guard(m_lock);
    if (!m_factories.Add(factory))
        throw error(L"FontFactory \"" + factory->GetName() + L"\" already registered!");
    if (!m_defaultFactory)
        m_defaultFactory = factory;
}

void FontManager::RemoveFontFactory(const std::shared_ptr<IFontFactory>& factory)
{
    std::shared_ptr<IFontFactory> released;
    std::lock_guard guard(m_lock);
    if (!m_factories.Remove(factory))
        return;
    if (m_defaultFactory == factory) {
        released = std::move(m_defaultFactory);
        const std::vector<std::shared_ptr<IFontFactory>> remaining = m_factories.GetAll();
        if (!remaining.empty())
            m_defaultFactory = remaining.front();
    }
}

std::shared_ptr<IFontFactory> FontManager::GetDefaultFontFactory() const
{
    std::lock_guard guard(m_lock);
    return m_defaultFactory;
}

std::shared_ptr<IFontFactory> FontManager::GetFontFactory(const std::wstring& name) const
{
    return m_factories.Get(name);
}

std::weak_ptr<IFont> FontManager::GetDefaultFont() const
{
    std::lock_guard guard(m_lock);
    return m_defaultFont;
}

} // namespace Engine
