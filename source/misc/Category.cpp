/*
 * Builds a tree of categories from XML, tracks the active path through it, and moves the state of
 * the linked items between two stores: the profile's data node and the manager's global node. Only
 * save roots touch these stores; the categories below pass their state up and down as child nodes
 * in the load and save recursion. SetProfilManager ties a root to a manager, whose signals then
 * trigger the switch of profile and the store before the file is written.
 */
#include "misc/Category.h"

#include <algorithm>
#include <utility>

#include "engine/engine/foundation/Node.h"
#include "misc/BaseCategoryItem.h"
#include "misc/BaseProfil.h"
#include "misc/BaseProfilManager.h"
#include "misc/CategoryLoader.h"

namespace Misc {

// Builds the subtree depth first. The order matters: the attributes fix the tag by which the
// children are found, and the leaf flag and the active category need the finished children.
Category::Category(CategoryLoader& loader, const std::wstring& childTag, bool root, const Engine::XML::Node& node,
                   Category* parent)
    : m_parent(parent)
    , m_saveRoot(root)
    , m_varName(childTag)
    , m_nodeTag(node.GetName())
    , m_saveName(childTag)
{
    // The item is made before this category has read its name and attributes, so the loader can
    // learn those from the node only.
    m_item = loader.CreateItem(node, *this);
    // Set before the load, so a name in the node replaces it.
    if (root)
        SetName(L"ROOT");
    Engine::NamedObject::Load(node);
    node.GetAttribute(m_saveRoot, L"IS_ROOT");
    node.GetAttribute(m_varName, L"VAR_NAME");
    // Taken after "VAR_NAME": with a tag A passed in and "VAR_NAME" B, the state is saved under B
    // unless "SAVE_NAME" gives another name.
    m_saveName = m_varName;
    node.GetAttribute(m_saveName, L"SAVE_NAME");
    node.GetAttribute(m_saveLeafs, L"SAVE_LEAFS");

    // The tag is handed down as well, so deeper levels use the same one until a node sets its own
    // "VAR_NAME".
    for (const Engine::XML::Node* child : node.GetChildren(m_varName)) {
        // A sub-category whose name a sibling has already is dropped, with its subtree.
        Add(std::make_shared<Category>(loader, m_varName, false, *child, this));
    }
    // Asking for the item after null gives the first sub-category; none makes this a leaf.
    m_leaf = GetItemAfter(nullptr) == nullptr;
    if (m_item)
        m_item->SetLeaf(m_leaf);

    // Looked up at any depth; an unknown name leaves nothing active.
    if (const Engine::XML::Attribute* active = node.FindAttribute(L"ACTIVE_CATECORY")) {
        if (const Ptr found = FindByName(active->GetText(), true))
            SetActiveItem(true, found);
    }
}

Category::~Category()
{
    // The last store, made while the item, the sub-categories and the profile are still held by
    // this object.
    StoreState();
    disconnect_all();
}

Category::Ptr Category::FindByName(const std::wstring& name, bool recursive) const
{
    // A direct sub-category wins over a deeper one of the same name; after that each branch is
    // searched to its bottom before the next.
    if (Ptr found = Get(name))
        return found;
    if (!recursive)
        return nullptr;
    for (const Ptr& sub : GetAll()) {
        if (Ptr found = sub->FindByName(name, true))
            return found;
    }
    return nullptr;
}

std::vector<Category::Ptr> Category::GetAllSubCategories(bool recursive) const
{
    std::vector<Ptr> all = GetAll();
    if (recursive) {
        // The list grows while it is walked, so the size is read anew each round and an index is
        // used, since iterators would not survive the insert. The order is level by level: A with
        // a child a1 and B with b1 give A, B, a1, b1.
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::vector<Ptr> below = all[i]->GetAll();
            all.insert(all.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
        }
    }
    return all;
}

std::vector<Category::Ptr> Category::GetSubCategoriesByVarName(const std::wstring& name) const
{
    // Collects the direct children of the categories whose tag matches, not those categories
    // themselves; this category may be one of them.
    std::vector<Ptr> found;
    if (m_varName == name)
        found = GetAll();
    for (const Ptr& descendant : GetAllSubCategories(true)) {
        if (descendant->m_varName != name)
            continue;
        std::vector<Ptr> subs = descendant->GetAll();
        found.insert(found.end(), std::make_move_iterator(subs.begin()), std::make_move_iterator(subs.end()));
    }
    return found;
}

namespace {

std::vector<std::shared_ptr<BaseCategoryItem>> ItemsOf(const std::vector<Category::Ptr>& categories)
{
    std::vector<std::shared_ptr<BaseCategoryItem>> items;
    items.reserve(categories.size());
    // Categories without an item are passed over, so the result can be shorter than the list and
    // its positions need not match.
    for (const Category::Ptr& category : categories)
        if (category->GetItem())
            items.push_back(category->GetItem());
    return items;
}

} // namespace

std::vector<std::shared_ptr<BaseCategoryItem>> Category::GetLinkedItemsByCategory(const std::wstring& name) const
{
    return ItemsOf(GetSubCategoriesByVarName(name));
}

std::vector<std::shared_ptr<BaseCategoryItem>> Category::GetAllLinkedItems(bool recursive) const
{
    return ItemsOf(GetAllSubCategories(recursive));
}

std::vector<Category::Ptr> Category::GetActivePath() const
{
    std::vector<Ptr> path;
    // This category is not part of the path; the last element is the deepest active one.
    for (Ptr next = m_activeChild; next; next = next->m_activeChild)
        path.push_back(next);
    return path;
}

Category::Ptr Category::GetActiveLeaf() const
{
    const std::vector<Ptr> path = GetActivePath();
    return path.empty() ? nullptr : path.back();
}

std::vector<Category::Ptr> Category::BuildActivePath(const Ptr& target) const
{
    // Up the parents until this category, each step checked against the parent's registry: a
    // category taken out of its tree, one of another tree and this category itself are no
    // descendants.
    std::vector<Ptr> path;
    for (Ptr step = target; step;) {
        Category* parent = step->m_parent;
        // Compares the object, not just the name: another category now registered under that name
        // does not count.
        if (parent == nullptr || parent->Get(step->GetName()) != step)
            return {};
        path.push_back(step);
        if (parent == this) {
            // Gathered from the target upwards: for c below b below this category, c, b becomes b,
            // c.
            std::reverse(path.begin(), path.end());
            return path;
        }
        // The parent is known only as a plain pointer; its own parent's registry supplies the
        // shared one. A root has none, so the climb ends with an empty path.
        step = parent->m_parent ? parent->m_parent->Get(parent->GetName()) : nullptr;
        if (step.get() != parent)
            return {};
    }
    return {};
}

void Category::Activate(Category& category)
{
    BaseCategoryItem* item = category.m_item.get();
    // An item that is active already gets no second signal.
    if (item == nullptr || item->IsActive())
        return;
    item->SetActive(true);
    item->ActiveChanged.emit(*item, true);
}

void Category::Deactivate(Category& category)
{
    BaseCategoryItem* item = category.m_item.get();
    if (item != nullptr && item->IsActive()) {
        item->SetActive(false);
        item->ActiveChanged.emit(*item, false);
    }
    // Dropped even without an item, or GetActivePath would still follow the old link.
    category.m_activeChild.reset();
}

// With clear, everything below and this category's own item are deactivated first. A null target
// or one that is no descendant activates nothing, yet ActiveChanged is still emitted. Without
// clear, items of the former path stay active and only the links move.
void Category::SetActiveItem(bool clear, const Ptr& target)
{
    if (clear) {
        for (const Ptr& descendant : GetAllSubCategories(true))
            Deactivate(*descendant);
        Deactivate(*this);
    }
    const std::vector<Ptr> path = BuildActivePath(target);
    if (!path.empty()) {
        // Works from the top down, setting each link before activating the item it leads to, so a
        // slot of that item's signal finds the path complete up to there.
        m_activeChild = path.front();
        Activate(*path.front());
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            path[i]->m_activeChild = path[i + 1];
            Activate(*path[i + 1]);
        }
    }
    ActiveChanged.emit(*this);
}

void Category::SetActiveItemById(const BaseCategoryItem* item, bool clear)
{
    if (item == nullptr)
        return;
    // Searches the descendants only; an item that belongs to this category itself or to none of
    // them changes nothing.
    for (const Ptr& descendant : GetAllSubCategories(true)) {
        if (descendant->m_item.get() == item) {
            SetActiveItem(clear, descendant);
            return;
        }
    }
}

void Category::ActivateFirst(bool clear)
{
    // A category without sub-categories has nothing to activate, but its listeners are still told.
    if (const Ptr first = GetItemAfter(nullptr)) {
        SetActiveItem(clear, first);
        return;
    }
    if (clear)
        Deactivate(*this);
    ActiveChanged.emit(*this);
}

void Category::DisconnectFromManager()
{
    if (!m_profilManager)
        return;
    m_profilManager->ActiveProfilChanged.disconnect(this);
    m_profilManager->BeforeSave.disconnect(this);
}

void Category::SetProfilManager(std::shared_ptr<BaseProfilManager> manager)
{
    if (m_saveRoot) {
        // Must run before the member is replaced, since it disconnects from the manager the member
        // holds.
        DisconnectFromManager();
        m_profilManager = manager;
        const Engine::XML::Node* global =
            m_profilManager && !m_saveName.empty() ? m_profilManager->GetGlobalVariables().GetChild(m_saveName) : nullptr;
        // Kept states belong to the former manager's node and would otherwise be written into the
        // new one's. The global state is loaded before SetProfil because LoadGlobalState also
        // calls ResetProfileState on the items, which must not follow the loading of the player's
        // state.
        ForgetKeptGlobalStates();
        if (global != nullptr)
            LoadGlobalState(*global);
        else if (m_item)
            m_item->ResetProfileState();
        SetProfil(m_profilManager ? m_profilManager->GetActiveProfil() : nullptr);
        if (m_profilManager) {
            m_profilManager->ActiveProfilChanged.connect(this, &Category::onActiveProfilChanged, SigSlot::kDefaultPriority);
            m_profilManager->BeforeSave.connect(this, &Category::onBeforeProfilSave, SigSlot::kDefaultPriority);
        }
    }
    // Every sub-category gets the manager, but one that is no save root only passes it on.
    for (const Ptr& sub : GetAll())
        sub->SetProfilManager(manager);
}

void Category::SetProfil(ProfilPtr profil)
{
    // The manager's part does not change with the profile: it is stored before the file is
    // written and when the tree goes, not at every switch (it holds every highscore list).
    StoreProfileState();
    m_profil = std::move(profil);
    if (m_saveRoot && m_profil) {
        // Needed even when the profile holds no node for this root: a new player must not inherit
        // the numbers of the previous one.
        ResetProfileState();
        if (const Engine::XML::Node* stored =
                m_saveName.empty() ? nullptr : m_profil->GetVariableNode().GetChild(m_saveName))
            LoadProfileState(*stored);
    }
    // The item is told last, when its state is already that of the new profile.
    if (m_item)
        m_item->SetProfil(m_profil);
    for (const Ptr& sub : GetAll())
        sub->SetProfil(m_profil);
}

void Category::StoreProfileState()
{
    if (!m_profil || !m_saveRoot || m_saveName.empty())
        return;
    // SetVariableNode emits NodeStored, which can come back to onProfilNodeStored; the flag keeps
    // this category from reloading the state it is just writing.
    m_saving = true;
    Engine::XML::Node state(m_saveName);
    SaveProfileState(state);
    if (!state.IsEmpty(true))
        m_profil->SetVariableNode(state);
    m_saving = false;
}

void Category::StoreState()
{
    // The global part is tied to the same conditions, so without a profile it is not stored
    // either.
    if (!m_profil || !m_saveRoot || m_saveName.empty())
        return;
    StoreProfileState();
    m_saving = true;
    if (m_profilManager) {
        Engine::XML::Node global(m_saveName);
        SaveGlobalState(global);
        if (!global.IsEmpty(true)) {
            Engine::XML::Node& globals = m_profilManager->GetGlobalVariables();
            // The former node goes first, so the globals hold one child of this name, the one
            // GetChild will find.
            globals.RemoveChildren(m_saveName, true);
            globals.AddChild(std::move(global));
        }
    }
    m_saving = false;
}

void Category::ResetProfileState()
{
    if (m_item)
        m_item->ResetProfileState();
    m_keptProfileStates.clear();
    for (const Ptr& sub : GetAll()) {
        // A sub-category that is a save root has its own node and resets itself in its own
        // SetProfil.
        if (!sub->m_saveRoot)
            sub->ResetProfileState();
    }
}

void Category::ForgetKeptGlobalStates()
{
    m_keptGlobalStates.clear();
    for (const Ptr& sub : GetAll()) {
        if (!sub->m_saveRoot)
            sub->ForgetKeptGlobalStates();
    }
}

// Hands each child node to the sub-category named in its "NAME". A node whose name matches none is
// kept whole, and SaveChildren writes it back, so state of categories absent from this tree
// survives a load and save. A node without "NAME" is skipped.
template <class LoadOne>
void Category::LoadChildren(const Engine::XML::Node& node, KeptStates& kept, LoadOne loadOne)
{
    for (const Engine::XML::Node* child : node.GetChildren(m_saveName)) {
        const Engine::XML::Attribute* name = child->FindAttribute(L"NAME");
        if (name == nullptr)
            continue;
        if (const Ptr sub = Get(name->GetText()))
            loadOne(*sub, *child);
        else
            kept.insert_or_assign(name->GetText(), *child);
    }
}

// Writes the sub-categories' states and the kept nodes as one sequence, then the own name. With
// saving of leafs off, neither kind is written.
template <class SaveOne>
void Category::SaveChildren(Engine::XML::Node& node, const KeptStates& kept, SaveOne saveOne) const
{
    if (m_saveLeafs) {
        // A merge of two lists, which must both run in Utf16Less order: sub-categories A and C
        // with a kept B are written as A, B, C.
        auto next = kept.begin();
        const Engine::Utf16Less less;
        for (const Ptr& sub : GetAll()) {
            for (; next != kept.end() && less(next->first, sub->GetName()); ++next)
                node.AddChild(next->second);
            // It stores its state under its own save name, so writing it here would duplicate it.
            if (sub->m_saveRoot)
                continue;
            Engine::XML::Node child(m_saveName);
            saveOne(*sub, child);
            if (!child.IsEmpty(true))
                node.AddChild(std::move(child));
        }
        for (; next != kept.end(); ++next)
            node.AddChild(next->second);
    }
    // The name goes in last and only beside other content: alone it would make the node count as
    // filled, and the parent would add a node for a category with no state.
    if (!node.IsEmpty(true))
        Engine::NamedObject::Save(node);
}

void Category::LoadProfileState(const Engine::XML::Node& node)
{
    if (m_item) {
        // Without the reset, values the node does not mention would remain from the state before.
        m_item->ResetProfileState();
        m_item->LoadProfileState(node);
    }
    LoadChildren(node, m_keptProfileStates,
                 [](Category& sub, const Engine::XML::Node& child) { sub.LoadProfileState(child); });
}

void Category::SaveProfileState(Engine::XML::Node& node) const
{
    // The item writes into the category's own node, beside the child nodes of the sub-categories.
    if (m_item)
        m_item->SaveProfileState(node);
    SaveChildren(node, m_keptProfileStates,
                 [](const Category& sub, Engine::XML::Node& child) { sub.SaveProfileState(child); });
}

void Category::LoadGlobalState(const Engine::XML::Node& node)
{
    if (m_item) {
        m_item->ResetProfileState();
        m_item->LoadGlobalState(node);
    }
    LoadChildren(node, m_keptGlobalStates,
                 [](Category& sub, const Engine::XML::Node& child) { sub.LoadGlobalState(child); });
}

void Category::SaveGlobalState(Engine::XML::Node& node) const
{
    if (m_item)
        m_item->SaveGlobalState(node);
    // The same walk as for the profile, with its own set of kept nodes, so the two stores never
    // mix.
    SaveChildren(node, m_keptGlobalStates,
                 [](const Category& sub, Engine::XML::Node& child) { sub.SaveGlobalState(child); });
}

int Category::onActiveProfilChanged(ProfilPtr now, ProfilPtr old)
{
    // SetProfil stores into the profile that goes.
    if (m_profil && m_saveRoot)
        m_profil->NodeStored.disconnect(this);
    // A sub-root has been handed the new profile by its root's slot already; the profile it
    // watched is the old one.
    if (old && m_saveRoot)
        old->NodeStored.disconnect(this);
    // The NodeStored slot is connected only after this returns, to the profile now held; a null
    // profile leaves the category unconnected.
    SetProfil(std::move(now));
    if (m_profil && m_saveRoot)
        m_profil->NodeStored.connect(this, &Category::onProfilNodeStored, SigSlot::kDefaultPriority);
    return 0;
}

int Category::onBeforeProfilSave()
{
    // Stores both parts, since the file about to be built takes in the profile's nodes and the
    // global ones.
    StoreState();
    return 0;
}

int Category::onProfilNodeStored(BaseProfil&, const std::wstring& nodeName, const Engine::XML::Node& node)
{
    if (nodeName == m_varName && m_saveRoot && !m_saving)
        LoadProfileState(node);
    return 0;
}

} // namespace Misc
