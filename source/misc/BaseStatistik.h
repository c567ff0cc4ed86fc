#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/ReadableTypeName.h"
#include "misc/StatistikChange.h"
#include "misc/StatistikChangeType.h"

namespace Engine::XML {
class Node;
}

namespace Misc {

// A set of named numbers (counters, records, totals) in a tree of statistics: a change applied
// to a statistic acts on its own entry by the change's rule (StatistikChangeType.h) and is then
// passed on to the parent, so one event of a level updates the level's numbers, its category's
// and the player's totals in one call.
//
// A change goes to the parent at once, or waits in the pending list while forwarding is off
// until FlushPending; a root keeps the latest kRootChanges changes that reached it in its
// pending list, dropping the oldest, since it has no one to hand them to while a game records
// every move (its values take every change all the same). Overrides,
// read from the statistic's node, replace the rule of every change of their name applied here;
// the parent still receives the change as it arrived.
//
// The tree links do not own: a statistic leaves its parent's children and its children's parent
// when it is destroyed. Main thread only.
class BaseStatistik {
public:
    struct ValueEntry {
        std::wstring name;
        double value = 0.0;
        // Only persisted entries are saved.
        bool persist = true;
    };

    // Changes a root's pending list holds at most.
    static constexpr std::size_t kRootChanges = 1000;

    BaseStatistik() = default;
    // The same parent (joining its children, so it counts in the parent's *_SUBS rules), the
    // other's value entries and forwarding; no children, overrides or pending changes.
    BaseStatistik(const BaseStatistik& other);
    BaseStatistik& operator=(const BaseStatistik&) = delete;
    virtual ~BaseStatistik();

    // Every attribute of the node becomes a persisted entry, its text read as a double (not a
    // number: 0); entries of other names stay. The attributes of a child "OVERRIDE_CHANGETYPE"
    // name overrides: value name = change type name or number.
    virtual void Load(const Engine::XML::Node& node);
    // Adds an attribute per persisted entry, in name order, with the value's shortest text that
    // reads back as the same double.
    virtual void Save(Engine::XML::Node& node) const;
    // Removes every value entry; the links, overrides and pending changes stay.
    virtual void Clear();
    virtual bool HasValue(const std::wstring& name) const;
    virtual void ApplyChange(const StatistikChange& change);
    // 0.0 for a name without an entry (which this does not create).
    virtual double GetValue(const std::wstring& name) const;
    // Adds each of the other's values as an INCREMENT applied here only; entries it creates are
    // not saved.
    virtual void AddValues(const BaseStatistik& other);
    // Applies the held changes to the parent in order, when there is one, and empties the list.
    virtual void FlushPending();

    // Leaves the former parent's children and joins the new parent's (may be null).
    void SetParent(BaseStatistik* parent);
    // Applies {name, value, changeType, forward, persist} here and up the tree.
    void ChangeValue(const std::wstring& name, double value, StatistikChangeType::Enumeration changeType,
                     bool persist);

    BaseStatistik* GetParent() const { return m_parent; }
    const std::set<BaseStatistik*>& GetChildren() const { return m_children; }
    const std::map<std::wstring, ValueEntry>& GetValues() const { return m_values; }
    const std::map<std::wstring, std::int32_t>& GetOverrides() const { return m_overrides; }
    const std::deque<StatistikChange>& GetPendingChanges() const { return m_pending; }
    bool IsForwarding() const { return m_forward; }
    // Off: changes wait in the pending list for FlushPending instead of reaching the parent.
    void SetForwarding(bool forward) { m_forward = forward; }

private:
    // The entry's new value under a *_SUBS rule: the children that have the name, else v.
    double FromChildren(const std::wstring& name, std::int32_t changeType, double v) const;

    BaseStatistik* m_parent = nullptr;
    // Ordered by address: the order in which the *_SUBS rules visit them.
    std::set<BaseStatistik*> m_children;
    std::map<std::wstring, ValueEntry> m_values;
    std::deque<StatistikChange> m_pending;
    bool m_forward = true;
    std::map<std::wstring, std::int32_t> m_overrides;
};

} // namespace Misc

namespace Engine {
template <>
struct ReadableTypeName<Misc::BaseStatistik> {
    static std::wstring Get() { return L"class Misc::BaseStatistik"; }
};
} // namespace Engine
