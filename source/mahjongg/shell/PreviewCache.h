#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Texture2D;
}

namespace Mahjongg {

// The pictures of the levels drawn off screen for the level selection, by preview name, newest
// first. A few are kept: a preview is cheap to draw again and each one holds a render target.
// No lock of its own: the game guards it.
class PreviewCache {
public:
    static constexpr std::uint32_t kCapacity = 5;

    struct Entry {
        std::wstring name;
        std::shared_ptr<Engine::Texture2D> texture;
    };

    // Names compare exactly; the front is searched first.
    bool Contains(const std::wstring& name) const;
    // The texture of the first entry of that name; empty when there is none.
    std::shared_ptr<Engine::Texture2D> Find(const std::wstring& name) const;
    // Drops every entry of the name, puts the new one at the front and drops the oldest beyond
    // the capacity.
    void Add(const std::wstring& name, std::shared_ptr<Engine::Texture2D> texture);
    void Remove(const std::wstring& name);
    void Clear();

    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace Mahjongg
