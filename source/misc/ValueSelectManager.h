#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/SigSlot.h"
#include "misc/BaseProfilManager.h"
#include "misc/BaseSelectValue.h"

namespace Misc {

// A catalog of things the player picks one of (backgrounds, tile sets): the items by name, the
// selected one and a default. The selected item's name is kept in the active profile's variable
// of the catalog's variable name, which also tags the item nodes of a catalog file, so the
// selection follows the active profile. T derives from BaseSelectValue; P is the profile type.
// Main thread (the game's menu events and start-up).
template <class T, class P>
class ValueSelectManager : public Engine::BaseManagerSharedPtr<T> {
public:
    using ItemPtr = std::shared_ptr<T>;
    using ProfilPtr = std::shared_ptr<BaseProfil>;

    static constexpr std::uint32_t kSlotPriority = 0x7FFFFFFFu;

    // (previous, now); also when the item was selected already.
    SigSlot::signal2<ItemPtr, ItemPtr> SelectionChanged;
    // A Load added at least one item.
    SigSlot::signal0 Loaded;

    explicit ValueSelectManager(std::wstring variableName)
        : m_variableName(std::move(variableName))
    {
    }
    ~ValueSelectManager() override { SetProfilManager(nullptr); }

    // Load from the node when there is one, then SetProfilManager.
    void Init(const Engine::XML::Node* node, std::shared_ptr<BaseProfilManager> manager)
    {
        if (node != nullptr)
            Load(*node);
        SetProfilManager(std::move(manager));
    }

    // Every child named by the variable name as an item (of equal names the first stays), then
    // "DEFAULT_VALUE"; without a default the first selectable item by name is the default.
    virtual void Load(const Engine::XML::Node& node)
    {
        bool added = false;
        for (const Engine::XML::Node* child : node.GetChildren(m_variableName)) {
            ItemPtr item = CreateItem();
            if (!item)
                continue;
            item->Load(*child);
            added = this->Add(item) || added;
        }
        if (added)
            Loaded.emit();
        node.GetAttribute(m_defaultValue, L"DEFAULT_VALUE");
        if (m_defaultValue.empty()) {
            const std::vector<ItemPtr> selectable = GetSelectableItems();
            if (!selectable.empty())
                m_defaultValue = selectable.front()->GetName();
        }
    }

    // A new, unnamed item; empty for an item type that needs more than a default construction.
    virtual ItemPtr CreateItem()
    {
        if constexpr (std::is_default_constructible_v<T>)
            return std::make_shared<T>();
        else
            return nullptr;
    }

    // Follows the manager's active profile from now on and selects the active profile's item.
    void SetProfilManager(std::shared_ptr<BaseProfilManager> manager)
    {
        if (m_profilManager)
            m_profilManager->ActiveProfilChanged.disconnect(this);
        m_profilManager = std::move(manager);
        if (!m_profilManager)
            return;
        m_profilManager->ActiveProfilChanged.connect(this, &ValueSelectManager::onActiveProfilChanged, kSlotPriority);
        if (const ProfilPtr active = m_profilManager->GetActiveProfil())
            SelectByName(active->GetVariable(m_variableName));
    }

    // A change deselects the previous item and selects this one (may be empty), writing its name
    // into the active profile; the signal comes in every case.
    void SetSelected(const ItemPtr& item)
    {
        const ItemPtr previous = m_selected;
        if (item != previous) {
            if (previous) {
                previous->SetSelected(false);
                previous->OnDeselected();
            }
            m_selected = item;
            if (item) {
                item->SetSelected(true);
                item->OnSelected();
                if (m_profilManager) {
                    if (const ProfilPtr active = m_profilManager->GetActiveProfil())
                        active->SetVariable(m_variableName, item->GetName());
                }
            }
        }
        SelectionChanged.emit(previous, m_selected);
    }

    // The item of the name, else the default item, else the first selectable one by name;
    // nothing when the catalog holds none.
    void SelectByName(const std::wstring& name)
    {
        ItemPtr item = this->Get(name);
        if (!item)
            item = this->Get(m_defaultValue);
        if (!item) {
            const std::vector<ItemPtr> selectable = GetSelectableItems();
            if (!selectable.empty())
                item = selectable.front();
        }
        if (item)
            SetSelected(item);
    }

    const ItemPtr& GetSelected() const { return m_selected; }

    // The selectable items in name order.
    std::vector<ItemPtr> GetSelectableItems() const
    {
        std::vector<ItemPtr> items = this->GetAll();
        std::erase_if(items, [](const ItemPtr& item) { return !item->IsSelectable(); });
        return items;
    }

    // The profile manager's ActiveProfilChanged (new, old): the new profile's item. Returns 0.
    int onActiveProfilChanged(ProfilPtr now, ProfilPtr)
    {
        if (now)
            SelectByName(now->GetVariable(m_variableName));
        return 0;
    }

    const std::wstring& GetVariableName() const { return m_variableName; }
    const std::wstring& GetDefaultValue() const { return m_defaultValue; }
    const std::shared_ptr<BaseProfilManager>& GetProfilManager() const { return m_profilManager; }

private:
    std::shared_ptr<BaseProfilManager> m_profilManager;
    ItemPtr m_selected;
    std::wstring m_variableName;
    std::wstring m_defaultValue;
};

} // namespace Misc
