#pragma once

#include <memory>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/ReadableTypeName.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Misc {

class BaseProfil;
class Category;

// The state one category of a tree carries: unlocked (per player), active (on the tree's active
// path) and whatever a game's item class adds. The tree calls the seven state operations; the
// base keeps only the unlocked flag, which it stores as "UNLOCKED" when it differs from the
// default read from "DEFAULT_UNLOCKED".
class BaseCategoryItem : public Engine::NamedObject {
public:
    // (this item, active). Emitted by the tree's active-path operations only.
    SigSlot::signal2<BaseCategoryItem&, bool> ActiveChanged;

    // Named by the node's "NAME", else by its object id; "DEFAULT_UNLOCKED" sets both the
    // default and the current unlocked flag (false without it).
    BaseCategoryItem(const Engine::XML::Node& node, Category* owner);
    ~BaseCategoryItem() override;

    // "UNLOCKED" when present; otherwise the flag stays.
    virtual void LoadProfileState(const Engine::XML::Node& node);
    // "UNLOCKED" only when the flag differs from its default.
    virtual void SaveProfileState(Engine::XML::Node& node) const;
    // Unlocked := default.
    virtual void ResetProfileState();
    // Hooks for state that belongs to the installation rather than to one player; nothing here.
    virtual void LoadGlobalState(const Engine::XML::Node& node);
    virtual void SaveGlobalState(Engine::XML::Node& node) const;
    virtual void ResetGlobalState();
    // Keeps the profile the item serves now (may be empty).
    virtual void SetProfil(std::shared_ptr<BaseProfil> profil);

    bool IsUnlocked() const { return m_unlocked; }
    bool IsDefaultUnlocked() const { return m_defaultUnlocked; }
    bool IsActive() const { return m_active; }
    bool IsLeaf() const { return m_leaf; }
    const std::shared_ptr<BaseProfil>& GetProfil() const { return m_profil; }
    // The category that holds the item; not owned.
    Category* GetOwner() const { return m_owner; }

    // Set by the tree.
    void SetActive(bool active) { m_active = active; }
    void SetLeaf(bool leaf) { m_leaf = leaf; }

protected:
    // For item classes that unlock as the player progresses.
    void SetUnlocked(bool unlocked) { m_unlocked = unlocked; }

private:
    bool m_unlocked = false;
    bool m_defaultUnlocked = false;
    bool m_active = false;
    bool m_leaf = true;
    std::shared_ptr<BaseProfil> m_profil;
    Category* m_owner;
};

} // namespace Misc

namespace Engine {
template <>
struct ReadableTypeName<Misc::BaseCategoryItem> {
    static std::wstring Get() { return L"class Misc::BaseCategoryItem"; }
};
} // namespace Engine
