#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/foundation/ReadableTypeName.h"
#include "misc/BaseHighscore.h"

namespace Engine::XML {
class Node;
}

namespace Misc {

// A highscore table: entries sorted by score, highest first, and never more than the maximum.
// Equal scores keep the order in which they came (the older entry stays ahead), so an entry
// that only ties the last one of a full list is dropped. Read and written as the node's
// children "HIGHSCORE". T is BaseHighscore or a class derived from it.
template <class T>
class HighscoreList {
public:
    using EntryPtr = std::shared_ptr<T>;

    static constexpr std::uint32_t kDefaultMaxCount = 5;

    explicit HighscoreList(std::uint32_t maxCount = kDefaultMaxCount);
    virtual ~HighscoreList();

    // A new list sharing these entries, with the same maximum.
    virtual std::shared_ptr<HighscoreList> Clone() const;
    // Clear, then every child "HIGHSCORE" as an entry through AddHighscore, so the read list is
    // sorted and cut to the maximum whatever the file holds.
    virtual void Load(const Engine::XML::Node& node);
    // A child "HIGHSCORE" per entry, best first.
    virtual void Save(Engine::XML::Node& node) const;
    virtual void Clear();

    // Takes the entry's place by score (after every entry that scores as much), then drops the
    // entries past the maximum. An empty pointer is ignored.
    void AddHighscore(const EntryPtr& entry);
    // Empty when index >= count.
    EntryPtr GetHighscore(std::uint32_t index) const;
    std::size_t GetCount() const { return m_entries.size(); }
    std::uint32_t GetMaxCount() const { return m_maxCount; }
    const std::vector<EntryPtr>& GetEntries() const { return m_entries; }

private:
    std::vector<EntryPtr> m_entries;
    std::uint32_t m_maxCount;
};

extern template class HighscoreList<BaseHighscore>;

} // namespace Misc

namespace Engine {
template <class T>
struct ReadableTypeName<Misc::HighscoreList<T>> {
    static std::wstring Get() { return ComposeReadableTemplateName(L"class Misc::HighscoreList", ReadableTypeName<T>::Get()); }
};
} // namespace Engine
