#pragma once

#include <cstdint>

#include "engine/engine/foundation/NamedObject.h"

namespace Misc {

// An item the player picks from a catalog (a background, a tile set): a named object with a sort
// key and a selected flag, a hook for its own data and hooks for the catalog's selection.
class BaseSelectValue : public Engine::NamedObject {
public:
    // Named by its object id until Load; the sort id is the object id too (creation order).
    BaseSelectValue();

    // The name from "NAME" and the sort id from "SORT_ID", each when present; then LoadData.
    // Returns whether the node named the item.
    bool Load(const Engine::XML::Node& node) override;
    // The catalog offers only selectable items; this class never refuses.
    virtual bool IsSelectable() const;
    // The item's own content.
    virtual void LoadData(const Engine::XML::Node& node) = 0;
    // Right after the catalog set selected to true on this item.
    virtual void OnSelected() = 0;
    // Right after the catalog set selected to false on the item that was selected before.
    virtual void OnDeselected() = 0;

    std::int32_t GetSortId() const { return m_sortId; }
    bool IsSelected() const { return m_selected; }
    // Set by the catalog that manages the selection.
    void SetSelected(bool selected) { m_selected = selected; }

private:
    bool m_selected = false;
    std::int32_t m_sortId;
};

} // namespace Misc
