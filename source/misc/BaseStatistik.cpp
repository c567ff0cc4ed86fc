/*
 * Carries a change through a tree of statistics: ApplyChange updates the entry here by the
 * change's rule or its override, then hands the change to the parent or holds it. ChangeValue and
 * FlushPending feed this path, and AddValues uses it without passing anything up. The copy
 * constructor, SetParent and the destructor keep parent and child pointers in step, because
 * ApplyChange follows the one and FromChildren walks the others.
 */
#include "misc/BaseStatistik.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "engine/engine/foundation/Node.h"
#include "misc/internal/ExactText.h"

namespace Misc {
namespace {

const std::wstring kOverrideChild = L"OVERRIDE_CHANGETYPE";

} // namespace

BaseStatistik::BaseStatistik(const BaseStatistik& other)
    : m_parent(other.m_parent)
    , m_values(other.m_values)
    , m_forward(other.m_forward)
{
    // The parent must know the copy, or its destructor could not clear the copy's parent pointer.
    if (m_parent != nullptr)
        m_parent->m_children.insert(this);
}

BaseStatistik::~BaseStatistik()
{
    if (m_parent != nullptr)
        m_parent->m_children.erase(this);
    // The children live on as roots; a pointer left in place would send their next change to a
    // destroyed parent.
    for (BaseStatistik* child : m_children)
        child->m_parent = nullptr;
}

void BaseStatistik::SetParent(BaseStatistik* parent)
{
    if (m_parent != nullptr)
        m_parent->m_children.erase(this);
    m_parent = parent;
    if (m_parent != nullptr)
        m_parent->m_children.insert(this);
}

void BaseStatistik::ChangeValue(const std::wstring& name, double value, StatistikChangeType::Enumeration changeType,
                                bool persist)
{
    ApplyChange(StatistikChange{name, value, changeType, true, persist});
}

void BaseStatistik::ApplyChange(const StatistikChange& change)
{
    // A change that arrives as NONE ends here without an entry and without reaching the parent,
    // unlike NONE set by an override, which does both.
    if (change.changeType == StatistikChangeType::NONE)
        return;

    auto found = m_values.find(change.name);
    // A new entry starts at 0, and that 0 takes part in the rule: a first MAXIMIZE of -3 leaves 0.
    // The persist flag comes from the change that creates the entry; later changes do not alter
    // it.
    if (found == m_values.end())
        found = m_values.emplace(change.name, ValueEntry{change.name, 0.0, change.persist}).first;
    ValueEntry& entry = found->second;
    std::int32_t type = change.changeType;
    if (const auto overridden = m_overrides.find(change.name); overridden != m_overrides.end())
        type = overridden->second;
    const bool same = type == change.changeType;

    // The record passes on as it came, but for the difference that SET_INC_PARENT hands up.
    std::optional<StatistikChange> difference;
    const double v = change.value;
    switch (type) {
    case StatistikChangeType::INCREMENT:
        entry.value += v;
        break;
    case StatistikChangeType::SET:
        entry.value = v;
        break;
    case StatistikChangeType::SET_INC_PARENT: {
        // Read before it is overwritten: going from 10 to 14 sends the parent an INCREMENT of 4,
        // so a parent that sums several children moves by just what changed here.
        const double former = entry.value;
        entry.value = v;
        // An override of another rule passes the record on as it came.
        if (same)
            difference = StatistikChange{change.name, v - former, StatistikChangeType::INCREMENT, change.forward,
                                         change.persist};
        break;
    }
    case StatistikChangeType::MAXIMIZE:
        entry.value = std::max(entry.value, v);
        break;
    case StatistikChangeType::MINIMIZE:
        entry.value = std::min(entry.value, v);
        break;
    case StatistikChangeType::ACCUM_SUBS:
    case StatistikChangeType::MAXIMIZE_SUBS:
    case StatistikChangeType::MINIMIZE_SUBS:
        // Computed afresh from the direct children's present values; the entry's former value
        // plays no part.
        entry.value = FromChildren(change.name, type, v);
        break;
    default:
        // NONE by override, or no rule at all: the entry stays, the change still travels.
        break;
    }

    if (!change.forward)
        return;
    const StatistikChange& onward = difference ? *difference : change;
    if (m_parent != nullptr && m_forward) {
        // The parent looks up its own overrides, so one change can follow a different rule at each
        // level.
        m_parent->ApplyChange(onward);
        return;
    }
    // Reached by a root, or with forwarding off. Only a root is capped: its 1001st change pushes
    // out the oldest, while a statistic with a parent holds everything until FlushPending.
    m_pending.push_back(onward);
    if (m_parent == nullptr && m_pending.size() > kRootChanges)
        m_pending.pop_front();
}

double BaseStatistik::FromChildren(const std::wstring& name, std::int32_t changeType, double v) const
{
    // Each start value is neutral for its rule: 0 for a sum, the extremes for the other two.
    // lowest() is needed because min() of a double is a tiny positive number, which would beat
    // negative children. Children with 3 and 5 give 8, 5 and 3 for ACCUM_SUBS, MAXIMIZE_SUBS and
    // MINIMIZE_SUBS.
    double result = 0.0;
    if (changeType == StatistikChangeType::MAXIMIZE_SUBS)
        result = std::numeric_limits<double>::lowest();
    else if (changeType == StatistikChangeType::MINIMIZE_SUBS)
        result = std::numeric_limits<double>::max();
    bool counted = false;
    for (const BaseStatistik* child : m_children) {
        const auto found = child->m_values.find(name);
        if (found == child->m_values.end())
            continue;
        counted = true;
        const double value = found->second.value;
        if (changeType == StatistikChangeType::ACCUM_SUBS)
            result += value;
        else if (changeType == StatistikChangeType::MAXIMIZE_SUBS)
            result = std::max(result, value);
        else
            result = std::min(result, value);
    }
    // Without this fallback a statistic whose children lack the name would store the start value,
    // such as lowest().
    return counted ? result : v;
}

void BaseStatistik::FlushPending()
{
    // Taken out first, so the list is already empty while the parent works through the changes.
    std::deque<StatistikChange> held;
    held.swap(m_pending);
    if (m_parent == nullptr)
        return;
    for (const StatistikChange& change : held)
        m_parent->ApplyChange(change);
}

void BaseStatistik::AddValues(const BaseStatistik& other)
{
    // With forward false the change returns before the parent and the pending list. An override
    // here still replaces INCREMENT, and an entry that was persisted before stays so.
    for (const auto& [name, entry] : other.m_values)
        ApplyChange(StatistikChange{name, entry.value, StatistikChangeType::INCREMENT, false, false});
}

void BaseStatistik::Clear()
{
    m_values.clear();
}

bool BaseStatistik::HasValue(const std::wstring& name) const
{
    return m_values.contains(name);
}

double BaseStatistik::GetValue(const std::wstring& name) const
{
    const auto found = m_values.find(name);
    return found != m_values.end() ? found->second.value : 0.0;
}

void BaseStatistik::Load(const Engine::XML::Node& node)
{
    // Written straight into the map: no rule or override applies, and the parent learns nothing of
    // loaded values.
    for (const Engine::XML::Attribute& attribute : node.GetAttributes()) {
        const std::wstring& name = attribute.GetName();
        m_values.insert_or_assign(name, ValueEntry{name, attribute.GetValue<double>(), true});
    }
    if (const Engine::XML::Node* overrides = node.GetChild(kOverrideChild)) {
        for (const Engine::XML::Attribute& attribute : overrides->GetAttributes())
            m_overrides.insert_or_assign(attribute.GetName(),
                                         std::int32_t{StatistikChangeType::FromString(attribute.GetText())});
    }
}

void BaseStatistik::Save(Engine::XML::Node& node) const
{
    for (const auto& [name, entry] : m_values) {
        if (entry.persist)
            node.AddAttribute(Engine::XML::Attribute(name, Internal::ExactText(entry.value)));
    }
}

} // namespace Misc
