#include "misc/HighscoreList.h"

#include <algorithm>

#include "engine/engine/foundation/Node.h"

namespace Misc {

namespace {

const std::wstring kEntryChild = L"HIGHSCORE";

} // namespace

template <class T>
HighscoreList<T>::HighscoreList(std::uint32_t maxCount)
    : m_maxCount(maxCount)
{
}

template <class T>
HighscoreList<T>::~HighscoreList() = default;

template <class T>
std::shared_ptr<HighscoreList<T>> HighscoreList<T>::Clone() const
{
    auto copy = std::make_shared<HighscoreList>(m_maxCount);
    copy->m_entries = m_entries;
    return copy;
}

template <class T>
void HighscoreList<T>::Load(const Engine::XML::Node& node)
{
    Clear();
    for (const Engine::XML::Node* child : node.GetChildren(kEntryChild))
        AddHighscore(std::make_shared<T>(*child));
}

template <class T>
void HighscoreList<T>::Save(Engine::XML::Node& node) const
{
    for (const EntryPtr& entry : m_entries)
        entry->Save(node.AddChild(Engine::XML::Node(kEntryChild)));
}

template <class T>
void HighscoreList<T>::Clear()
{
    m_entries.clear();
}

template <class T>
void HighscoreList<T>::AddHighscore(const EntryPtr& entry)
{
    if (!entry)
        return;
    // The list is always sorted, so this is where a stable sort of the appended entry puts it; a
    // score that compares with nothing (NaN) goes to the end instead of upsetting the order.
    const double score = entry->GetScore();
    const auto place =
        std::find_if(m_entries.begin(), m_entries.end(), [score](const EntryPtr& held) { return held->GetScore() < score; });
    if (static_cast<std::size_t>(place - m_entries.begin()) >= m_maxCount)
        return;
    m_entries.insert(place, entry);
    if (m_entries.size() > m_maxCount)
        m_entries.resize(m_maxCount);
}

template <class T>
typename HighscoreList<T>::EntryPtr HighscoreList<T>::GetHighscore(std::uint32_t index) const
{
    return index < m_entries.size() ? m_entries[index] : nullptr;
}

template class HighscoreList<BaseHighscore>;

} // namespace Misc
