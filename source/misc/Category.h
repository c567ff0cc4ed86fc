#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadableTypeName.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Utf16.h"

namespace Misc {

class BaseCategoryItem;
class BaseProfil;
class BaseProfilManager;
class CategoryLoader;

// One node of a category tree read from a content file (the level categories), and the registry
// of its sub-categories by name: they always come in ascending name order, and a sub-category
// whose name repeats a sibling's is dropped with its subtree. Each category carries one item
// (BaseCategoryItem) made by the loader; the chain of active children from a category down is
// its active path.
//
// Keys of a category's node, all optional: "NAME" (default the object id; "ROOT" for the root),
// "IS_ROOT" (default: the root argument), "VAR_NAME" (the tag of the child nodes read as
// sub-categories; default the parent's, for the root the loader's), "SAVE_NAME" (default the
// variable name), "SAVE_LEAFS" (default true), "ACTIVE_CATECORY" (a descendant to activate once
// the tree is built) and whatever the item reads.
//
// A save root keeps the state of its items, and of its descendants up to the next save root, in
// the active profile's data node and in the profile manager's global data node, each as one
// node named by its save name: the item's attributes, one child per sub-category that stores
// anything (named by the containing category's save name, with the sub-category's "NAME"), and
// "NAME" last; a node that would be empty is not written. A child node naming a sub-category
// the content no longer has is kept as it was read and written back unchanged, among the others
// in name order, so a player's state outlives a content change. It follows the active profile: on a
// change it stores into the old one (the profile's part: the manager's does not depend on the
// profile), then resets and loads from the new one; it stores both parts before the profile file
// is written and when it is destroyed. A save root with an empty save name stores and loads
// nothing: an empty name would stand for every node of the profile.
// Update path only.
class Category : public Engine::NamedObject, public Engine::BaseManagerSharedPtr<Category> {
public:
    using Ptr = std::shared_ptr<Category>;
    using ProfilPtr = std::shared_ptr<BaseProfil>;

    // (this category), at the end of SetActiveItem and ActivateFirst, also when nothing changed.
    SigSlot::signal1<Category&> ActiveChanged;

    // Reads the tree below the node; parent is null for the root and owns this category.
    Category(CategoryLoader& loader, const std::wstring& childTag, bool root, const Engine::XML::Node& node,
             Category* parent);
    // Stores the state first.
    ~Category() override;

    // Own sub-categories first, then (recursive) each sub-category's tree in name order, depth
    // first; empty when none has the name.
    Ptr FindByName(const std::wstring& name, bool recursive) const;
    // The direct sub-categories in name order; recursive: then theirs, level by level.
    std::vector<Ptr> GetAllSubCategories(bool recursive) const;
    // Every category read from a child node with that tag: the sub-categories of this category
    // and of every descendant (breadth first) whose variable name is the name.
    std::vector<Ptr> GetSubCategoriesByVarName(const std::wstring& name) const;
    // The items of those categories, in the same order; categories without an item add none.
    std::vector<std::shared_ptr<BaseCategoryItem>> GetLinkedItemsByCategory(const std::wstring& name) const;
    // The items of GetAllSubCategories, in its order; categories without an item add none.
    std::vector<std::shared_ptr<BaseCategoryItem>> GetAllLinkedItems(bool recursive) const;
    // The active child, its active child and so on; this category is not part of it.
    std::vector<Ptr> GetActivePath() const;
    // The last category of the active path; empty without an active child.
    Ptr GetActiveLeaf() const;

    // clear: first deactivates every item of the subtree (their signals for those that were
    // active) and empties every active child. Then the path from this category down to the
    // target becomes active, items that were not active announcing it; without clear the rest
    // stays as it was. A target outside this category's subtree (or empty) activates nothing.
    // ActiveChanged is emitted in every case.
    void SetActiveItem(bool clear, const Ptr& target);
    // SetActiveItem on the first descendant (breadth first) that carries this very item;
    // nothing when none does.
    void SetActiveItemById(const BaseCategoryItem* item, bool clear);
    // SetActiveItem on the first sub-category; a leaf only clears (when asked) and signals.
    void ActivateFirst(bool clear);

    // On a save root: the global state from the manager (or the item's reset), its active
    // profile, and its profile changes and saves followed from now on. Passed down the tree.
    void SetProfilManager(std::shared_ptr<BaseProfilManager> manager);
    // Stores into the profile set so far (the profile's part only), then serves the new one: a
    // save root resets and loads its state from it. Passed down the tree.
    void SetProfil(ProfilPtr profil);
    // A save root with a profile writes its state into the profile and the manager.
    void StoreState();
    // The same into the profile only.
    void StoreProfileState();
    // The items of this category and of the descendants up to the next save roots, and the
    // profile's states kept for sub-categories the content does not have.
    void ResetProfileState();
    // Resets the own item, reads it from the node and hands each child node named by the save
    // name to the direct sub-category its "NAME" names; one that names none is kept (replacing
    // one kept under that name). Sub-categories it names nothing for keep their state.
    void LoadProfileState(const Engine::XML::Node& node);
    void SaveProfileState(Engine::XML::Node& node) const;
    void LoadGlobalState(const Engine::XML::Node& node);
    void SaveGlobalState(Engine::XML::Node& node) const;

    // The profile manager's ActiveProfilChanged (new, old). Returns 0.
    int onActiveProfilChanged(ProfilPtr now, ProfilPtr old);
    // The profile manager's BeforeSave: StoreState. Returns 0.
    int onBeforeProfilSave();
    // The profile's NodeStored: a node named by the variable name, stored by another than this
    // save root, is loaded (without a reset). Returns 0.
    int onProfilNodeStored(BaseProfil& profil, const std::wstring& nodeName, const Engine::XML::Node& node);

    const std::shared_ptr<BaseCategoryItem>& GetItem() const { return m_item; }
    Category* GetParent() const { return m_parent; }
    const Ptr& GetActiveChild() const { return m_activeChild; }
    bool IsSaveRoot() const { return m_saveRoot; }
    bool IsLeaf() const { return m_leaf; }
    bool IsSaveLeafs() const { return m_saveLeafs; }
    bool IsSaving() const { return m_saving; }
    const std::wstring& GetVarName() const { return m_varName; }
    const std::wstring& GetNodeTag() const { return m_nodeTag; }
    const std::wstring& GetSaveName() const { return m_saveName; }
    const ProfilPtr& GetProfil() const { return m_profil; }
    const std::shared_ptr<BaseProfilManager>& GetProfilManager() const { return m_profilManager; }

private:
    // Empty when the target is not a descendant of this category; else the categories from this
    // one's child down to the target.
    std::vector<Ptr> BuildActivePath(const Ptr& target) const;
    // Both change the item's flag and announce it only when it changes.
    static void Activate(Category& category);
    static void Deactivate(Category& category);
    // Child nodes by "NAME", for sub-categories the content does not have.
    using KeptStates = std::map<std::wstring, Engine::XML::Node, Engine::Utf16Less>;

    // The node's children named by the save name, each to the sub-category it names; the others
    // into kept.
    template <class LoadOne>
    void LoadChildren(const Engine::XML::Node& node, KeptStates& kept, LoadOne loadOne);
    // The sub-categories' nodes and the kept ones, in name order.
    template <class SaveOne>
    void SaveChildren(Engine::XML::Node& node, const KeptStates& kept, SaveOne saveOne) const;
    // Empties the kept global states here and below, up to the next save roots.
    void ForgetKeptGlobalStates();
    void DisconnectFromManager();

    std::shared_ptr<BaseCategoryItem> m_item;
    Category* m_parent;
    Ptr m_activeChild;
    ProfilPtr m_profil;
    std::shared_ptr<BaseProfilManager> m_profilManager;
    bool m_saving = false;
    bool m_saveRoot;
    bool m_leaf = true;
    bool m_saveLeafs = true;
    std::wstring m_varName;
    std::wstring m_nodeTag;
    std::wstring m_saveName;
    KeptStates m_keptProfileStates;
    KeptStates m_keptGlobalStates;
};

} // namespace Misc

namespace Engine {
template <>
struct ReadableTypeName<Misc::Category> {
    static std::wstring Get() { return L"class Misc::Category"; }
};
} // namespace Engine
