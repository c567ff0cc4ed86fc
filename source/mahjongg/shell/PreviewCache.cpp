/*
 * Keeps preview textures by name, newest first, up to a fixed number. Find does not move an entry,
 * so the order is that of adding, not of use.
 */
#include "mahjongg/shell/PreviewCache.h"

#include <algorithm>
#include <utility>

#include "engine/engine/rendering/Texture2D.h"

namespace Mahjongg {

bool PreviewCache::Contains(const std::wstring& name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&name](const Entry& entry) { return entry.name == name; });
}

std::shared_ptr<Engine::Texture2D> PreviewCache::Find(const std::wstring& name) const
{
    for (const Entry& entry : m_entries) {
        if (entry.name == name)
            return entry.texture;
    }
    return nullptr;
}

void PreviewCache::Add(const std::wstring& name, std::shared_ptr<Engine::Texture2D> texture)
{
    // Dropping the old entry first keeps each name single and moves a renewed one to the front.
    Remove(name);
    m_entries.insert(m_entries.begin(), Entry{name, std::move(texture)});
    // Cuts from the back, where the oldest entry is.
    if (m_entries.size() > kCapacity)
        m_entries.resize(kCapacity);
}

void PreviewCache::Remove(const std::wstring& name)
{
    std::erase_if(m_entries, [&name](const Entry& entry) { return entry.name == name; });
}

void PreviewCache::Clear()
{
    m_entries.clear();
}

} // namespace Mahjongg
