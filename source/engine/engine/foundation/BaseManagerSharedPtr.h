#pragma once
// A named registry of shared objects, the base of nearly every manager.
//
// Each item is stored under its own current name. The registry listens to every held item's
// rename signal: a rename to a free name moves the item to its new key; a rename to a name that
// is taken here (or of an item not held here under its old name) is refused by writing the old
// name back, so Engine::Name::SetName returns false.
//
// Locks: every read and change of the map holds the map lock (recursive). Connecting and
// disconnecting an item happen inside it, so the order is: map lock, then the item's
// rename-signal lock, then this registry's receiver lock. Items are released only after the map
// lock is let go, so an item's destructor never runs under it.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/Name.h"
#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Utf16.h"

namespace Engine {

// T is an Engine::Object that carries a name component (in practice an Engine::NamedObject).
template <class T>
class BaseManagerSharedPtr : public SigSlot::has_slots {
public:
    using ItemPtr = std::shared_ptr<T>;

    BaseManagerSharedPtr() = default;
    // Copying would leave two registries connected to the same items under one set of keys.
    BaseManagerSharedPtr(const BaseManagerSharedPtr&) = delete;
    BaseManagerSharedPtr& operator=(const BaseManagerSharedPtr&) = delete;
    ~BaseManagerSharedPtr() override { BaseManagerSharedPtr::Clear(); }

    // Empty when no item has that name.
    virtual ItemPtr Get(const std::wstring& name) const;
    // False for an empty pointer and for a name that Get finds taken. An unnamed item throws
    // Component "class Engine::Name" not found! before anything changes.
    virtual bool Add(const ItemPtr& item);
    virtual bool RemoveByName(const std::wstring& name);
    // False unless this very object is the one registered under its name.
    virtual bool Remove(const ItemPtr& item);
    virtual void Clear();
    // Every item in ascending name order.
    virtual std::vector<ItemPtr> GetAll() const;
    // The same into `items` (emptied first): a caller that asks every step keeps its capacity.
    void GetAllInto(std::vector<ItemPtr>& items) const;

protected:
    // The first item whose name sorts after `name`, or the first item when `name` is null; empty
    // past the end. Walks the items without copying the map and without holding the lock while
    // the caller works on an item, so the items may change between two steps of the walk.
    ItemPtr GetItemAfter(const std::wstring* name) const;
    // The same walk in name order, cheaper where most items need only a little: `quick(item)`
    // runs under the map lock and must not reach the registry or emit anything; when it returns
    // false, `full(item)` runs without the lock and the walk finds its place again by name.
    template <class Quick, class Full>
    void WalkItems(Quick&& quick, Full&& full) const;

    // Connected to every held item's rename signal. Always 0, so later listeners still run. A
    // registry with a rule for its names may first change the stored name, then call this.
    virtual int onItemRenamed(Object& item, const std::wstring& oldName, std::wstring& storedName);

private:
    using ItemMap = std::map<std::wstring, ItemPtr, Utf16Less>;

    void DisconnectFrom(T& item) { item.GetNameComponent()->SignalRename.disconnect(this); }

    ItemMap m_items;
    mutable std::recursive_mutex m_mapLock;
};

template <class T>
typename BaseManagerSharedPtr<T>::ItemPtr BaseManagerSharedPtr<T>::Get(const std::wstring& name) const
{
    std::lock_guard guard(m_mapLock);
    const auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : found->second;
}

template <class T>
typename BaseManagerSharedPtr<T>::ItemPtr BaseManagerSharedPtr<T>::GetItemAfter(const std::wstring* name) const
{
    std::lock_guard guard(m_mapLock);
    const auto next = name ? m_items.upper_bound(*name) : m_items.begin();
    return next == m_items.end() ? nullptr : next->second;
}

template <class T>
template <class Quick, class Full>
void BaseManagerSharedPtr<T>::WalkItems(Quick&& quick, Full&& full) const
{
    std::unique_lock guard(m_mapLock);
    auto next = m_items.begin();
    while (next != m_items.end()) {
        if (quick(*next->second)) {
            ++next;
            continue;
        }
        const ItemPtr item = next->second;
        guard.unlock();
        full(*item);
        guard.lock();
        next = m_items.upper_bound(item->GetName());
    }
}

template <class T>
bool BaseManagerSharedPtr<T>::Add(const ItemPtr& item)
{
    if (!item)
        return false;
    const std::wstring name = item->GetName();
    // The test and the insertion form one step, so two threads cannot both add one name.
    std::lock_guard guard(m_mapLock);
    if (Get(name))
        return false;
    m_items.emplace(name, item);
    item->GetNameComponent()->SignalRename.connect(this, &BaseManagerSharedPtr::onItemRenamed);
    return true;
}

template <class T>
bool BaseManagerSharedPtr<T>::RemoveByName(const std::wstring& name)
{
    ItemPtr removed;
    std::lock_guard guard(m_mapLock);
    const auto found = m_items.find(name);
    if (found == m_items.end())
        return false;
    removed = std::move(found->second);
    DisconnectFrom(*removed);
    m_items.erase(found);
    return true;
}

template <class T>
bool BaseManagerSharedPtr<T>::Remove(const ItemPtr& item)
{
    if (!item)
        return false;
    ItemPtr removed;
    std::lock_guard guard(m_mapLock);
    const auto found = m_items.find(item->GetName());
    if (found == m_items.end() || found->second != item)
        return false;
    removed = std::move(found->second);
    DisconnectFrom(*removed);
    m_items.erase(found);
    return true;
}

template <class T>
void BaseManagerSharedPtr<T>::Clear()
{
    ItemMap removed;
    std::lock_guard guard(m_mapLock);
    for (auto& entry : m_items)
        DisconnectFrom(*entry.second);
    removed.swap(m_items);
}

template <class T>
void BaseManagerSharedPtr<T>::GetAllInto(std::vector<ItemPtr>& items) const
{
    std::lock_guard guard(m_mapLock);
    items.clear();
    for (const auto& entry : m_items)
        items.push_back(entry.second);
}

template <class T>
std::vector<typename BaseManagerSharedPtr<T>::ItemPtr> BaseManagerSharedPtr<T>::GetAll() const
{
    std::lock_guard guard(m_mapLock);
    std::vector<ItemPtr> items;
    items.reserve(m_items.size());
    for (const auto& entry : m_items)
        items.push_back(entry.second);
    return items;
}

template <class T>
int BaseManagerSharedPtr<T>::onItemRenamed(Object& item, const std::wstring& oldName, std::wstring& storedName)
{
    std::lock_guard guard(m_mapLock);
    const auto oldEntry = m_items.find(oldName);
    const bool heldUnderOldName =
        oldEntry != m_items.end() && static_cast<const Object*>(oldEntry->second.get()) == &item;
    if (heldUnderOldName && !m_items.contains(storedName)) {
        auto node = m_items.extract(oldEntry);
        node.key() = storedName;
        m_items.insert(std::move(node));
    } else {
        storedName = oldName;
    }
    return 0;
}

// The registry for classes that hold it as a member rather than derive from it, and for those
// that hold several.
template <class T>
class BaseManagerSharedPtrMember : public BaseManagerSharedPtr<T> {};

} // namespace Engine
