/*
 * Checks a tree of categories read from markup: how it is built and searched, how the active path
 * moves and which signals that raises, and how its state is kept in player profiles. Fixture
 * loaders create items that a test can lock and unlock, and helpers turn names, stored nodes and
 * signals into text, so one string comparison covers content and order. Once attached to a profile
 * manager, a tree follows the active profile: a switch stores the state for the old profile and
 * loads that of the new one. The profile tests attach the tree before they unlock items, since
 * attaching itself loads stored state.
 */
#include "misc/Category.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ObjectIdLess.h"
#include "engine/engine/resources/NodeFile.h"
#include "misc/BaseCategoryItem.h"
#include "misc/CategoryLoader.h"
#include "misc/ProfilManager.h"
#include "support/MakeNode.h"

namespace {

using Engine::XML::Node;
using TestSupport::Compact;
using CategoryPtr = std::shared_ptr<Misc::Category>;
using Manager = Misc::ProfilManager<Misc::BaseProfil>;

// An item whose lock a test sets, and that reports its active signals; it keeps a count of
// plays ("PLAYS") in the global state.
class FixtureItem : public Misc::BaseCategoryItem {
public:
    using Misc::BaseCategoryItem::BaseCategoryItem;
    void Unlock(bool unlocked) { SetUnlocked(unlocked); }
    void LoadGlobalState(const Node& node) override { node.GetAttribute(plays, L"PLAYS"); }
    void SaveGlobalState(Node& node) const override
    {
        // A zero count writes no attribute, so items in their default state leave the global node
        // empty.
        if (plays != 0)
            node.AddAttribute(Engine::XML::Attribute(L"PLAYS", plays));
    }
    void ResetGlobalState() override { plays = 0; }

    std::int32_t plays = 0;
};

// Items of the fixture class; the root's children are "CATEGORY" nodes.
class PlainLoader : public Misc::CategoryLoader {
public:
    CategoryPtr Load(const Node& node) override { return std::make_shared<Misc::Category>(*this, L"CATEGORY", true, node, nullptr); }
    std::shared_ptr<Misc::BaseCategoryItem> CreateItem(const Node& node, Misc::Category& category) override
    {
        return std::make_shared<FixtureItem>(node, &category);
    }
};

// Every signal of a tree: the categories' ("changed ROOT") and the items' ("A on", "A off").
class TreeSignals : public SigSlot::has_slots {
public:
    explicit TreeSignals(Misc::Category& root)
    {
        // The root is watched separately, as GetAllSubCategories lists only its descendants.
        Watch(root);
        for (const CategoryPtr& category : root.GetAllSubCategories(true))
            Watch(*category);
    }
    // Members are destroyed before the base class part, so disconnecting here keeps a late signal
    // from reaching a slot whose events vector is already gone.
    ~TreeSignals() override { disconnect_all(); }

    int OnCategory(Misc::Category& category)
    {
        events.push_back(L"changed " + category.GetName());
        return 0;
    }
    int OnItem(Misc::BaseCategoryItem& item, bool active)
    {
        events.push_back(item.GetOwner()->GetName() + (active ? L" on" : L" off"));
        return 0;
    }
    // Hands out the events since the last call and clears them, so a test can discard the signals
    // of its own set-up by ignoring one result.
    std::wstring Take()
    {
        std::wstring all;
        for (const std::wstring& event : events)
            all += event + L"; ";
        events.clear();
        return all;
    }

    std::vector<std::wstring> events;

private:
    // Follows the item without a check, so only trees in which each category has an item can be
    // watched.
    void Watch(Misc::Category& category)
    {
        category.ActiveChanged.connect(this, &TreeSignals::OnCategory);
        category.GetItem()->ActiveChanged.connect(this, &TreeSignals::OnItem);
    }
};

CategoryPtr BuildTree(const std::wstring& text)
{
    Node node;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a tree.
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text));
    PlainLoader loader;
    // The loader ends with this function while the tree lives on, so the items have to be created
    // before Load returns.
    return loader.Load(node);
}

// Writes each category as parent/name and a blank, such as "A/A1 ". The pointers must not be null.
std::wstring NamesOf(const std::vector<CategoryPtr>& categories)
{
    std::wstring names;
    for (const CategoryPtr& category : categories)
        names += (category->GetParent() ? category->GetParent()->GetName() + L"/" : L"") + category->GetName() + L" ";
    return names;
}

// The categories whose item is active, and those whose item is unlocked.
std::wstring ActiveOf(const Misc::Category& root)
{
    // The listing is breadth first, which puts B before A1: with A, A1 and B active the result is
    // "A B A1 ". The root's own item does not appear.
    std::wstring names;
    for (const CategoryPtr& category : root.GetAllSubCategories(true))
        if (category->GetItem()->IsActive())
            names += category->GetName() + L" ";
    return names;
}
std::wstring UnlockedOf(const Misc::Category& root)
{
    std::wstring names;
    for (const CategoryPtr& category : root.GetAllSubCategories(true))
        if (category->GetItem()->IsUnlocked())
            names += category->GetName() + L" ";
    return names;
}

FixtureItem& ItemOf(const Misc::Category& root, const std::wstring& name)
{
    // Needs a name that exists, since the search result is followed unchecked. The cast holds
    // because PlainLoader creates only FixtureItem objects.
    return static_cast<FixtureItem&>(*root.FindByName(name, true)->GetItem());
}

// A, with A1 and A2 (the latter unlocked by default), and B; stored as "CATS", whose children
// are the root's sub-categories; A's are "CATEGORY" nodes, A's own save name.
const std::wstring kTwoLevels = LR"(<TREE SAVE_NAME="CATS"><CATEGORY NAME="A" DEFAULT_UNLOCKED="1">)"
                                LR"(<CATEGORY NAME="A1"/><CATEGORY NAME="A2" DEFAULT_UNLOCKED="1"/></CATEGORY>)"
                                LR"(<CATEGORY NAME="B"/></TREE>)";

// Two players, Anna active; the file is never written.
struct Players {
    Players()
    {
        // The flag says whether the added profile becomes the active one, so Anna is active when a
        // test attaches its tree.
        manager->AddProfil(false, bert);
        manager->AddProfil(true, anna);
    }
    // Joins the stored top-level nodes as tag, attributes in brackets and children in parentheses:
    // "CATS[UNLOCKED=1,NAME=B,] " is a node without children. A profile that stores nothing gives
    // an empty string.
    std::wstring StoredOf(const std::shared_ptr<Misc::BaseProfil>& profil) const
    {
        std::wstring text;
        for (const Node& child : profil->GetVariableNode().GetChildNodes())
            text += Compact(child) + L" ";
        return text;
    }

    std::shared_ptr<Manager> manager = std::make_shared<Manager>(5, L"");
    std::shared_ptr<Misc::BaseProfil> anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    std::shared_ptr<Misc::BaseProfil> bert = std::make_shared<Misc::BaseProfil>(L"Bert");
};

TEST(Category, EdgeCases)
{
    // Each row has its own tree text and a function that acts on the tree and returns what it saw
    // as one string; bars separate the results of different steps.
    struct {
        const char* what;
        std::wstring tree;
        std::function<std::wstring(Misc::Category& root)> run;
        std::wstring expected;
    } cases[] = {
        {"a node without NAME is named by its id; the root is ROOT", LR"(<TREE><CATEGORY/></TREE>)",
         [](Misc::Category& root) {
             const CategoryPtr child = root.GetAllSubCategories(false).front();
             // The id is known only at run time, so the comparison is made here and the fixed word
             // "id" reports that it held.
             return root.GetName() + L" " + (child->GetName() == std::to_wstring(child->GetID()) ? L"id" : L"?") +
                    (root.IsSaveRoot() && !child->IsSaveRoot() && child->IsLeaf() && !root.IsLeaf() ? L" ok" : L"");
         },
         L"ROOT id ok"},
        {"the root's own NAME", LR"(<TREE NAME="TOP"/>)", [](Misc::Category& root) { return root.GetName(); }, L"TOP"},
        {"a repeated sibling name is dropped with its subtree",
         LR"(<TREE><CATEGORY NAME="A"><CATEGORY NAME="K"/></CATEGORY><CATEGORY NAME="A"><CATEGORY NAME="L"/></CATEGORY></TREE>)",
         [](Misc::Category& root) { return NamesOf(root.GetAllSubCategories(true)); }, L"ROOT/A A/K "},
        {"VAR_NAME: children from that tag, inherited below",
         LR"(<TREE><CATEGORY NAME="A" VAR_NAME="LEVEL"><LEVEL NAME="L1"><LEVEL NAME="L2"/><CATEGORY NAME="X"/></LEVEL>)"
         LR"(<CATEGORY NAME="Y"/></CATEGORY><CATEGORY NAME="B"/></TREE>)",
         [](Misc::Category& root) {
             // A's VAR_NAME makes LEVEL the tag its children are read from, and L1 inherits it.
             // The CATEGORY nodes X and Y below them are therefore skipped, and LEVEL also serves
             // as L2's save name.
             return NamesOf(root.GetAllSubCategories(true)) + L"| " + NamesOf(root.GetSubCategoriesByVarName(L"LEVEL")) +
                    L"| " + root.FindByName(L"L2", true)->GetSaveName();
         },
         L"ROOT/A ROOT/B A/L1 L1/L2 | A/L1 L1/L2 | LEVEL"},
        {"depth-first search, breadth-first listing",
         LR"(<TREE><CATEGORY NAME="A"><CATEGORY NAME="X"><CATEGORY NAME="Y"/></CATEGORY></CATEGORY>)"
         LR"(<CATEGORY NAME="B"><CATEGORY NAME="Y"/></CATEGORY></TREE>)",
         [](Misc::Category& root) {
             // Two categories are named Y. The search goes down through A and X first and finds
             // X/Y, though the listing names B/Y earlier. Without recursion only A and B are
             // looked at, so no Y is found.
             return NamesOf({root.FindByName(L"Y", true)}) + L"| " + NamesOf(root.GetAllSubCategories(true)) +
                    (root.FindByName(L"Y", false) ? L"| direct" : L"| not direct");
         },
         L"X/Y | ROOT/A ROOT/B A/X B/Y X/Y | not direct"},
        {"nothing is stored for default states", kTwoLevels,
         [](Misc::Category& root) {
             Players players;
             root.SetProfilManager(players.manager);
             // A and A2 are unlocked, but by default, so they are no state to store and both nodes
             // stay empty.
             root.StoreState();
             return players.StoredOf(players.anna) + L"| " + Compact(players.manager->GetGlobalVariables());
         },
         L"| VARIABLES[]"},
        {"a sub-root is neither stored nor reset with its parent; it stores itself",
         LR"(<TREE SAVE_NAME="CATS"><CATEGORY NAME="S" IS_ROOT="1" SAVE_NAME="SUB"><CATEGORY NAME="S1"/></CATEGORY>)"
         LR"(<CATEGORY NAME="T"/></TREE>)",
         [](Misc::Category& root) {
             Players players;
             root.SetProfilManager(players.manager);
             ItemOf(root, L"S1").Unlock(true);
             ItemOf(root, L"T").Unlock(true);
             // The reset stops at the sub-root S: T is locked again and S1 stays unlocked. T is
             // then back at its default and leaves nothing to store.
             root.ResetProfileState();
             Node saved;
             // No StoreState is called here. Once the manager has saved, the sub-root's state must
             // be in Anna's profile, as a top-level SUB node and not inside a CATS node.
             players.manager->SaveNode(saved);
             return players.StoredOf(players.anna) + L"| " + UnlockedOf(root);
         },
         L"SUB[NAME=S,](SUB[UNLOCKED=1,NAME=S1,] ) | S1 "},
        {"SAVE_LEAFS off stores the category's own state only",
         LR"(<TREE SAVE_NAME="CATS" SAVE_LEAFS="0" DEFAULT_UNLOCKED="1"><CATEGORY NAME="A"/></TREE>)",
         [](Misc::Category& root) {
             Players players;
             root.SetProfilManager(players.manager);
             ItemOf(root, L"A").Unlock(true);
             // The root is unlocked by default, so locking it is a difference and is written as
             // UNLOCKED=0. A's unlock is absent from the result, as SAVE_LEAFS is off.
             static_cast<FixtureItem&>(*root.GetItem()).Unlock(false);
             root.StoreState();
             return players.StoredOf(players.anna);
         },
         L"CATS[UNLOCKED=0,NAME=ROOT,] "},
        {"an empty save name stores and loads nothing, leaving the profile's other nodes alone",
         LR"(<TREE SAVE_NAME=""><CATEGORY NAME="A"/></TREE>)",
         [](Misc::Category& root) {
             Players players;
             // This unrelated node has a NAME and an UNLOCKED that would fit A. If an empty save
             // name matched it, A would be unlocked after loading.
             Node tutorials(L"TUTORIALS");
             tutorials.AddAttribute(Engine::XML::Attribute(L"NAME", std::wstring(L"A")));
             tutorials.AddAttribute(Engine::XML::Attribute(L"UNLOCKED", true));
             players.anna->SetVariableNode(tutorials);
             root.SetProfilManager(players.manager);
             const std::wstring loaded = UnlockedOf(root);
             ItemOf(root, L"A").Unlock(true);
             root.StoreState();
             return loaded + L"| " + players.StoredOf(players.anna);
         },
         L"| TUTORIALS[NAME=A,UNLOCKED=1,] "},
        {"a sub-root listens to the active player's stored nodes only",
         LR"(<TREE SAVE_NAME="CATS"><CATEGORY NAME="S" IS_ROOT="1" VAR_NAME="LEVEL"><LEVEL NAME="S1"/></CATEGORY></TREE>)",
         [](Misc::Category& root) {
             Players players;
             root.SetProfilManager(players.manager);
             // Going to Bert and back gives the sub-root a chance to go on listening to Bert,
             // which the store on his profile below would reveal.
             players.manager->SetActiveProfil(players.bert);
             players.manager->SetActiveProfil(players.anna);
             // The outer LEVEL stands for the sub-root S itself, the inner one, found by its NAME,
             // for S1.
             Node stored(L"LEVEL");
             Node s1(L"LEVEL");
             s1.AddAttribute(Engine::XML::Attribute(L"NAME", std::wstring(L"S1")));
             s1.AddAttribute(Engine::XML::Attribute(L"UNLOCKED", true));
             stored.AddChild(s1);
             players.bert->SetVariableNode(stored);
             const std::wstring afterBert = UnlockedOf(root);
             players.anna->SetVariableNode(stored);
             return afterBert + L"| " + UnlockedOf(root);
         },
         L"| S1 "},
        {"clear with an empty target",
         LR"(<TREE ACTIVE_CATECORY="A1"><CATEGORY NAME="A"><CATEGORY NAME="A1"/><CATEGORY NAME="A2"/></CATEGORY>)"
         LR"(<CATEGORY NAME="B"/></TREE>)",
         [](Misc::Category& root) {
             // ACTIVE_CATECORY makes A1 active during loading, so path and items are set before
             // the first SetActiveItem.
             const std::wstring before = ActiveOf(root) + L"| " + NamesOf(root.GetActivePath());
             TreeSignals signals(root);
             // The clear switches off the items along the active path from the top down, A then
             // A1, and empties the path. With no target nothing is switched on, and the root
             // reports one change.
             root.SetActiveItem(true, nullptr);
             return before + L"| " + signals.Take() + L"| " + ActiveOf(root) + NamesOf(root.GetActivePath()) +
                    (root.GetActiveLeaf() ? L"leaf" : L"no leaf");
         },
         L"A A1 | ROOT/A A/A1 | A off; A1 off; changed ROOT; | no leaf"},
        {"activation without clear keeps the old path's items", kTwoLevels,
         [](Misc::Category& root) {
             root.SetActiveItem(true, root.FindByName(L"A1", true));
             TreeSignals signals(root);
             // Without the clear, A and A1 keep their active items while the root's path now leads
             // to B. A's own path still ends at A1, since each category remembers its active child
             // itself.
             root.SetActiveItem(false, root.FindByName(L"B", true));
             return signals.Take() + L"| " + ActiveOf(root) + L"| " + NamesOf(root.GetActivePath()) + L"| " +
                    NamesOf(root.FindByName(L"A", false)->GetActivePath());
         },
         L"B on; changed ROOT; | A B A1 | ROOT/B | A/A1 "},
        {"by item, breadth first", kTwoLevels,
         [](Misc::Category& root) {
             TreeSignals signals(root);
             root.SetActiveItemById(&ItemOf(root, L"A2"), true);
             // A null item does nothing, not even the clear that is asked for: no signal follows
             // and A2 stays the active leaf.
             root.SetActiveItemById(nullptr, true);
             return signals.Take() + L"| " + NamesOf({root.GetActiveLeaf()});
         },
         L"A on; A2 on; changed ROOT; | A/A2 "},
        {"ActivateFirst: the first sub-category, or on a leaf only the clear and the signal", kTwoLevels,
         [](Misc::Category& root) {
             TreeSignals signals(root);
             root.ActivateFirst(true);
             const CategoryPtr b = root.FindByName(L"B", false);
             root.SetActiveItem(false, b);
             signals.Take();
             // B has no sub-category to activate. With the clear its own item goes off and the
             // change is reported; the second call, without the clear, only reports. A lies
             // outside B's subtree and stays active.
             b->ActivateFirst(true);
             b->ActivateFirst(false);
             return signals.Take() + L"| " + ActiveOf(root);
         },
         L"B off; changed B; changed B; | A "},
        {"a target outside the tree changes nothing; the clear and the signal still happen", kTwoLevels,
         [](Misc::Category& root) {
             // Built from the same text, so the names match and only the identity of the objects
             // tells its A1 from this tree's.
             const CategoryPtr other = BuildTree(kTwoLevels);
             root.SetActiveItem(true, root.FindByName(L"A1", true));
             TreeSignals signals(root);
             root.SetActiveItem(true, other->FindByName(L"A1", true));
             const std::wstring foreign = signals.Take() + L"| " + NamesOf(root.GetActivePath());
             root.SetActiveItem(false, root.FindByName(L"B", false));
             signals.Take();
             // The category itself is no descendant either: it would become its own active child.
             const CategoryPtr a = root.FindByName(L"A", false);
             a->SetActiveItem(false, a);
             return foreign + L"| " + signals.Take() + NamesOf(root.GetActivePath()) + L"| " +
                    ActiveOf(*other);
         },
         L"A off; A1 off; changed ROOT; | | changed A; ROOT/B | "},
        {"NodeStored does not reset missing sub-categories; SetProfil does",
         LR"(<TREE><CATEGORY NAME="A1"/><CATEGORY NAME="A2" DEFAULT_UNLOCKED="1"/></TREE>)",
         [](Misc::Category& root) {
             Players players;
             root.SetProfilManager(players.manager);
             players.manager->SetActiveProfil(players.bert);
             ItemOf(root, L"A1").Unlock(true);
             Node stored(L"CATEGORY");
             Node a2(L"CATEGORY");
             a2.AddAttribute(Engine::XML::Attribute(L"NAME", std::wstring(L"A2")));
             a2.AddAttribute(Engine::XML::Attribute(L"UNLOCKED", false));
             stored.AddChild(a2);
             // Bert is active, so the tree takes this node in at once. It mentions only A2, which
             // becomes locked, while the absent A1 keeps its unlock.
             players.bert->SetVariableNode(stored);
             const std::wstring afterNodeStored = UnlockedOf(root);
             players.anna->SetVariableNode(stored);
             // The node is the same one, but loading a whole profile puts absent sub-categories
             // back to their defaults, so A1 is locked too and the list is empty.
             root.SetProfil(players.anna);
             return afterNodeStored + L"| " + UnlockedOf(root);
         },
         L"A1 | "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row works on a fresh tree, so state left by one cannot reach the next.
        const CategoryPtr root = BuildTree(c.tree);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(c.run(*root), c.expected);
    }
}

TEST(Category, StoresATwoLevelTreeAsNestedNodes)
{
    Players players;
    const CategoryPtr root = BuildTree(kTwoLevels);
    root->SetProfilManager(players.manager);
    ItemOf(*root, L"A1").Unlock(true);
    ItemOf(*root, L"A2").Unlock(false);
    ItemOf(*root, L"B").Unlock(true);
    // Only differences from the defaults are written: A2 as UNLOCKED=0 because it starts unlocked,
    // A without UNLOCKED. A's node is still needed to hold its children, which are tagged CATEGORY
    // and not CATS.
    root->StoreState();
    EXPECT_EQ(players.StoredOf(players.anna),
              L"CATS[NAME=ROOT,](CATS[NAME=A,](CATEGORY[UNLOCKED=1,NAME=A1,] CATEGORY[UNLOCKED=0,NAME=A2,] ) "
              L"CATS[UNLOCKED=1,NAME=B,] ) ");
    EXPECT_TRUE(root->FindByName(L"A", false)->GetItem()->GetProfil() == players.anna);
}

TEST(Category, FollowsTheActiveProfileBackAndForth)
{
    Players players;
    std::shared_ptr<Misc::BaseProfil> carl = std::make_shared<Misc::BaseProfil>(L"Carl");
    players.manager->AddProfil(false, carl);
    CategoryPtr root = BuildTree(kTwoLevels);
    root->SetProfilManager(players.manager);

    // No StoreState follows: the switch to Bert on the next line writes this into Anna's profile.
    ItemOf(*root, L"A1").Unlock(true);
    players.manager->SetActiveProfil(players.bert);
    EXPECT_EQ(UnlockedOf(*root), L"A A2 ");
    ItemOf(*root, L"B").Unlock(true);
    players.manager->SetActiveProfil(carl);
    EXPECT_EQ(UnlockedOf(*root), L"A A2 ");
    players.manager->SetActiveProfil(players.anna);
    EXPECT_EQ(UnlockedOf(*root), L"A A1 A2 ");
    players.manager->SetActiveProfil(players.bert);
    EXPECT_EQ(UnlockedOf(*root), L"A B A2 ");
    // Carl was active for a while but nothing changed from the defaults, so his profile gets no
    // node.
    EXPECT_EQ(players.StoredOf(carl), L"");
    EXPECT_EQ(players.StoredOf(players.anna), L"CATS[NAME=ROOT,](CATS[NAME=A,](CATEGORY[UNLOCKED=1,NAME=A1,] ) ) ");

    // The destructor stores too: Bert's last change reaches his profile.
    ItemOf(*root, L"A1").Unlock(true);
    // Shows that the reset really ends the tree. If anything else still owned it, the destructor
    // would not run and Bert's last unlock would not be stored.
    const std::weak_ptr<Misc::Category> gone = root;
    root.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(players.StoredOf(players.bert),
              L"CATS[NAME=ROOT,](CATS[NAME=A,](CATEGORY[UNLOCKED=1,NAME=A1,] ) CATS[UNLOCKED=1,NAME=B,] ) ");
}

// States stored for sub-categories the content no longer has (A0 below A, AA and Z at the
// root, GONE in the global node) are written back as they were read, in name order among the
// others; they belong to the profile they were read from.
TEST(Category, KeepsTheStatesOfCategoriesTheContentNoLongerHas)
{
    Players players;
    Node annas;
    // Z stands before A and AA in this text, so the sorted result below cannot come from the input
    // order.
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(
        annas, LR"(<CATS NAME="ROOT"><CATS UNLOCKED="1" NAME="Z"/><CATS NAME="A"><CATEGORY UNLOCKED="1" NAME="A0">)"
               LR"(<CATEGORY UNLOCKED="1" NAME="DEEP"/></CATEGORY></CATS><CATS UNLOCKED="1" NAME="AA" EXTRA="x"/>)"
               LR"(<CATS NAME="GONE_TOO"/></CATS>)"));
    // The node goes into the profile before the tree is attached, because attaching is when stored
    // state is read.
    players.anna->SetVariableNode(annas);
    Node global;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(
        global, LR"(<CATS NAME="ROOT"><CATS PLAYS="3" NAME="GONE"/><CATS PLAYS="2" NAME="B"/></CATS>)"));
    players.manager->GetGlobalVariables().AddChild(global);

    const CategoryPtr root = BuildTree(kTwoLevels);
    root->SetProfilManager(players.manager);
    EXPECT_EQ(ItemOf(*root, L"B").plays, 2);
    ItemOf(*root, L"B").Unlock(true);
    // B's count goes from 2 to 3, while GONE keeps the 3 it was read with. B is then written
    // before GONE although it was read after it.
    ++ItemOf(*root, L"B").plays;
    root->StoreState();
    // A0 comes back with its child DEEP and AA with its EXTRA attribute. The new state of B is
    // sorted in between AA and GONE_TOO.
    const std::wstring annasNow =
        L"CATS[NAME=ROOT,](CATS[NAME=A,](CATEGORY[UNLOCKED=1,NAME=A0,](CATEGORY[UNLOCKED=1,NAME=DEEP,] ) ) "
        L"CATS[UNLOCKED=1,NAME=AA,EXTRA=x,] CATS[UNLOCKED=1,NAME=B,] CATS[NAME=GONE_TOO,] CATS[UNLOCKED=1,NAME=Z,] ) ";
    EXPECT_EQ(players.StoredOf(players.anna), annasNow);
    EXPECT_EQ(Compact(*players.manager->GetGlobalVariables().GetChild(L"CATS")),
              L"CATS[NAME=ROOT,](CATS[PLAYS=3,NAME=B,] CATS[PLAYS=3,NAME=GONE,] )");

    // Bert's state holds none of Anna's; hers stays as it was stored.
    players.manager->SetActiveProfil(players.bert);
    ItemOf(*root, L"A1").Unlock(true);
    root->StoreState();
    EXPECT_EQ(players.StoredOf(players.bert), L"CATS[NAME=ROOT,](CATS[NAME=A,](CATEGORY[UNLOCKED=1,NAME=A1,] ) ) ");
    EXPECT_EQ(players.StoredOf(players.anna), annasNow);
    // Loading Anna's state again and storing it gives the same text, so the leftovers survive a
    // switch away and back.
    players.manager->SetActiveProfil(players.anna);
    root->StoreState();
    EXPECT_EQ(players.StoredOf(players.anna), annasNow);
}

TEST(Category, SortsByCreationWithTheObjectIdOrder)
{
    const CategoryPtr root = BuildTree(LR"(<TREE><CATEGORY NAME="Z"/><CATEGORY NAME="M"/><CATEGORY NAME="A"/></TREE>)");
    // The tree lists siblings by name, not in the order of the text.
    std::vector<CategoryPtr> categories = root->GetAllSubCategories(false);
    EXPECT_EQ(NamesOf(categories), L"ROOT/A ROOT/M ROOT/Z ");
    // Ids follow the order of creation, so sorting by them restores the order of the text: Z, M,
    // A.
    std::stable_sort(categories.begin(), categories.end(), Engine::ObjectIdLess());
    EXPECT_EQ(NamesOf(categories), L"ROOT/Z ROOT/M ROOT/A ");
}

// Items only for nodes without "BARE": the trees a game builds where some categories carry none.
class SparseLoader : public PlainLoader {
public:
    std::shared_ptr<Misc::BaseCategoryItem> CreateItem(const Node& node, Misc::Category& category) override
    {
        // The presence of BARE decides, not its value. A null result gives a category without an
        // item.
        return node.FindAttribute(L"BARE") ? nullptr : PlainLoader::CreateItem(node, category);
    }
};

TEST(Category, LinkedItemsAreTheItemsOfTheListedCategories)
{
    Node node;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(
        node, LR"(<TREE><CATEGORY NAME="A" VAR_NAME="LEVEL"><LEVEL NAME="L1"><LEVEL NAME="L2" BARE="1"/></LEVEL>)"
              LR"(<LEVEL NAME="L3"/></CATEGORY><CATEGORY NAME="B" BARE="1"><CATEGORY NAME="B1"/></CATEGORY></TREE>)"));
    SparseLoader loader;
    const CategoryPtr root = loader.Load(node);
    ASSERT_TRUE(root);
    // Follows each item without a check, which relies on the lists leaving out categories that
    // have none.
    const auto ownersOf = [](const std::vector<std::shared_ptr<Misc::BaseCategoryItem>>& items) {
        std::wstring names;
        for (const auto& item : items)
            names += item->GetOwner()->GetName() + L" ";
        return names;
    };
    // A missing item drops only its own category, not the subtree: B is bare, yet B1 below it is
    // listed. Level by level this gives A, then L1, L3 and B1; L2, on the third level, is bare.
    struct {
        const char* what;
        std::vector<std::shared_ptr<Misc::BaseCategoryItem>> items;
        std::wstring expected;
    } cases[] = {
        {"by the tag they were read from, a bare one dropped", root->GetLinkedItemsByCategory(L"LEVEL"), L"L1 L3 "},
        {"a tag no category was read from", root->GetLinkedItemsByCategory(L"TILE"), L""},
        {"the direct sub-categories'", root->GetAllLinkedItems(false), L"A "},
        {"the whole tree's, level by level", root->GetAllLinkedItems(true), L"A L1 L3 B1 "},
        {"a leaf has none", root->FindByName(L"L3", true)->GetAllLinkedItems(true), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ownersOf(c.items), c.expected);
    }
}

} // namespace
