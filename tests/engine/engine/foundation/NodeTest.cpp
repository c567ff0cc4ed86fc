#include "engine/engine/foundation/Node.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/Name.h"
#include "engine/engine/foundation/ReadAble.h"
#include "support/MakeNode.h"

namespace {

using Engine::XML::Attribute;
using Engine::XML::Node;
using Ids = std::vector<int>;

using TestSupport::FlagCondition;

Node Child(const wchar_t* name, int id, const wchar_t* conditionKey = nullptr)
{
    Node child(name);
    child.AddAttribute(Attribute(L"ID", id));
    if (conditionKey != nullptr)
        child.SetCondition(FlagCondition(conditionKey));
    return child;
}

int IdOf(const Node* node)
{
    int id = -1;
    if (node != nullptr)
        node->GetAttribute(id, L"ID");
    return id;
}

template <class NodePointers>
Ids IdsOf(const NodePointers& nodes)
{
    Ids ids;
    for (const auto* node : nodes)
        ids.push_back(IdOf(node));
    return ids;
}

// Children A0, B1 (readable), A2 (unreadable), A3 (readable), C4.
class ConditionalChildren : public testing::Test {
protected:
    ConditionalChildren()
    {
        environment.variables = {{L"ON", L"1"}, {L"OFF", L"0"}};
        root.AddChild(Child(L"A", 0));
        root.AddChild(Child(L"B", 1, L"ON"));
        root.AddChild(Child(L"A", 2, L"OFF"));
        root.AddChild(Child(L"A", 3, L"ON"));
        root.AddChild(Child(L"C", 4));
    }

    Fake::Environment environment;
    Node root{L"ROOT"};
};

TEST_F(ConditionalChildren, AccessorsConsiderOnlyReadableChildrenUnlessTold)
{
    struct {
        const wchar_t* name;
        bool ignoreConditions;
        Ids expected;
    } cases[] = {
        {L"A", false, {0, 3}},
        {L"A", true, {0, 2, 3}},
        {L"", false, {0, 1, 3, 4}},
        {L"", true, {0, 1, 2, 3, 4}},
        {L"D", false, {}},
        {L"a", true, {}},
    };
    const Node& constRoot = root;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.name)) << " ignore " << c.ignoreConditions);
        EXPECT_EQ(IdsOf(root.GetChildren(c.name, c.ignoreConditions)), c.expected);
        EXPECT_EQ(IdsOf(constRoot.GetChildren(c.name, c.ignoreConditions)), c.expected);
        EXPECT_EQ(root.CountChildren(c.name, c.ignoreConditions), c.expected.size());
        EXPECT_EQ(IdOf(root.GetChild(c.name, c.ignoreConditions)), c.expected.empty() ? -1 : c.expected.front());
        for (std::size_t n = 0; n <= c.expected.size(); ++n)
            EXPECT_EQ(IdOf(constRoot.GetNthChild(c.name, n, c.ignoreConditions)), n < c.expected.size() ? c.expected[n] : -1);
        // -1 asks for the first.
        EXPECT_EQ(IdOf(root.GetNthChild(c.name, Node::kFirst, c.ignoreConditions)),
                  c.expected.empty() ? -1 : c.expected.front());
    }
}

TEST_F(ConditionalChildren, ConditionsAreEvaluatedAtEveryCall)
{
    EXPECT_EQ(root.CountChildren(L"A"), 2u);
    environment.variables[L"OFF"] = L"yes";
    EXPECT_EQ(root.CountChildren(L"A"), 3u);
    Engine::SetEnvironmentLookup(nullptr);
    EXPECT_EQ(root.CountChildren(L"A"), 3u) << "without an environment every condition takes its default";
}

TEST_F(ConditionalChildren, RemoveChildrenSparesUnreadableChildrenOnlyWhenNamed)
{
    struct {
        const wchar_t* name;
        bool ignoreConditions;
        bool changed;
        Ids remaining;
    } cases[] = {
        {L"", false, true, {}},
        {L"A", false, true, {1, 2, 4}},
        {L"A", true, true, {1, 4}},
        {L"D", false, false, {0, 1, 2, 3, 4}},
    };
    const Node original = root;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.name)) << " ignore " << c.ignoreConditions);
        root = original;
        EXPECT_EQ(root.RemoveChildren(c.name, c.ignoreConditions), c.changed);
        EXPECT_EQ(IdsOf(root.GetChildren(L"", true)), c.remaining);
    }
}

TEST_F(ConditionalChildren, RemoveChildTakesExactlyThatChild)
{
    Node* grandchildParent = root.GetNthChild(L"A", 1);
    grandchildParent->AddChild(Child(L"G", 9));
    const Node* grandchild = grandchildParent->GetChild(L"G");
    const Node stranger = Child(L"A", 0);

    EXPECT_FALSE(root.RemoveChild(grandchild));
    EXPECT_FALSE(root.RemoveChild(&stranger));
    EXPECT_TRUE(root.RemoveChild(root.GetNthChild(L"A", 1, true)));
    EXPECT_EQ(IdsOf(root.GetChildren(L"", true)), (Ids{0, 1, 3, 4}));
}

TEST(Node, GetAttributeReadsTheFirstOfThatName)
{
    Node node(L"N");
    node.AddAttribute(Attribute(L"SIZE", L"2.5px"));
    node.AddAttribute(Attribute(L"SIZE", 7));
    node.AddAttribute(Attribute(L"ON", true));
    node.AddAttribute(Attribute(L"POS", L"3"));

    float size = 0;
    EXPECT_TRUE(node.GetAttribute(size, L"SIZE"));
    EXPECT_FLOAT_EQ(size, 2.5f);
    bool on = false;
    EXPECT_TRUE(node.GetAttribute(on, L"ON"));
    EXPECT_TRUE(on);
    std::wstring untouched = L"before";
    EXPECT_FALSE(node.GetAttribute(untouched, L"size"));
    EXPECT_EQ(untouched, L"before");

    std::array<float, 2> repeat{}, zero{};
    EXPECT_TRUE(node.GetFloatValues(L"POS", repeat, false));
    EXPECT_TRUE(node.GetFloatValues(L"POS", zero, true));
    EXPECT_EQ(repeat, (std::array<float, 2>{3, 3}));
    EXPECT_EQ(zero, (std::array<float, 2>{3, 0}));
    EXPECT_FALSE(node.GetFloatValues(L"MISSING", zero, true));
}

TEST(Node, PairsAndNumberListsFromOneAttribute)
{
    Node node;
    node.AddAttribute(Attribute(L"PAIR", std::wstring(L"1.5 -2")));
    node.AddAttribute(Attribute(L"ONE", std::wstring(L"7")));
    node.AddAttribute(Attribute(L"SIZES", std::wstring(L"640 480")));
    // A pair is written as two numbers and one blank, and read back the same.
    EXPECT_EQ(Attribute(L"P", cml::vector2f(0.5f, -3.0f)).GetText(), L"0.5 -3");

    cml::vector2f pair(9.0f, 9.0f);
    EXPECT_TRUE(node.ReadVector2(L"PAIR", pair));
    EXPECT_FLOAT_EQ(pair[0], 1.5f);
    EXPECT_FLOAT_EQ(pair[1], -2.0f);
    EXPECT_TRUE(node.ReadVector2(L"ONE", pair));
    EXPECT_FLOAT_EQ(pair[0], 7.0f);
    EXPECT_FLOAT_EQ(pair[1], 0.0f);
    pair = cml::vector2f(9.0f, 9.0f);
    EXPECT_FALSE(node.ReadVector2(L"MISSING", pair));
    EXPECT_FLOAT_EQ(pair[0], 9.0f);
    EXPECT_FLOAT_EQ(pair[1], 9.0f);

    std::array<std::uint32_t, 2> sizes{};
    EXPECT_TRUE(node.GetULongValues(L"SIZES", sizes));
    EXPECT_EQ(sizes, (std::array<std::uint32_t, 2>{640, 480}));
    std::array<std::uint32_t, 2> one{5, 5};
    EXPECT_TRUE(node.GetULongValues(L"ONE", one));
    EXPECT_EQ(one, (std::array<std::uint32_t, 2>{7, 0}));
    EXPECT_FALSE(node.GetULongValues(L"MISSING", one));
    EXPECT_EQ(one, (std::array<std::uint32_t, 2>{7, 0}));
}

TEST(Node, ForEachPropertyCollectsDistinctTextsAndCountsAll)
{
    Node node;
    for (const wchar_t* text : {L"b", L"a", L"b"})
        node.GetProperties().emplace_back(text);
    std::set<std::wstring> texts{L"z"};
    EXPECT_EQ(node.ForEachProperty(texts), 3u);
    EXPECT_EQ(texts, (std::set<std::wstring>{L"a", L"b", L"z"}));

    std::vector<std::wstring> inOrder{L"z"};
    EXPECT_EQ(node.ForEachProperty(inOrder), 3u);
    EXPECT_EQ(inOrder, (std::vector<std::wstring>{L"z", L"b", L"a", L"b"}));
}

TEST(Node, EmptinessAndClearing)
{
    Fake::Environment environment;
    const Node unnamed;
    const Node named(L"N");
    Node withAttribute(L"N");
    withAttribute.AddAttribute(Attribute(L"K", L"v"));
    Node withProperty;
    withProperty.GetProperties().emplace_back(L"text");
    Node withChild;
    withChild.AddChild(Node(L"C"));
    struct {
        const char* name;
        const Node& node;
        bool empty;
        bool emptyIgnoringName;
    } cases[] = {
        {"unnamed", unnamed, true, true},
        {"named", named, false, true},
        {"attribute", withAttribute, false, false},
        {"property", withProperty, false, false},
        {"child", withChild, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.node.IsEmpty(false), c.empty);
        EXPECT_EQ(c.node.IsEmpty(true), c.emptyIgnoringName);
        Node cleared = c.node;
        cleared.SetCondition(FlagCondition(L"X"));
        cleared.Clear();
        EXPECT_TRUE(cleared.IsEmpty(false));
        EXPECT_EQ(cleared.GetCondition(), nullptr);
    }
}

TEST(Node, CopyHasItsOwnConditionAndMoveTakesEverything)
{
    Node original(L"ROOT");
    original.AddAttribute(Attribute(L"K", L"v"));
    original.GetProperties().emplace_back(L"text");
    original.AddChild(Child(L"C", 1));
    original.SetCondition(FlagCondition(L"X"));

    const Node copy = original;
    EXPECT_NE(copy.GetID(), original.GetID());
    EXPECT_EQ(copy.GetName(), L"ROOT");
    EXPECT_EQ(copy.GetAttributes().front().GetText(), L"v");
    EXPECT_EQ(copy.GetProperties().front().GetText(), L"text");
    EXPECT_EQ(IdOf(copy.GetChild(L"C")), 1);
    ASSERT_NE(copy.GetCondition(), nullptr);
    EXPECT_NE(copy.GetCondition(), original.GetCondition());
    original.GetCondition()->key = L"CHANGED";
    EXPECT_EQ(copy.GetCondition()->key, L"X");

    const std::unique_ptr<Engine::Object> clone = copy.Clone();
    const auto* clonedNode = dynamic_cast<const Node*>(clone.get());
    ASSERT_NE(clonedNode, nullptr);
    EXPECT_EQ(IdOf(clonedNode->GetChild(L"C")), 1);

    Node moved(std::move(original));
    EXPECT_EQ(moved.GetName(), L"ROOT");
    EXPECT_EQ(moved.GetAttributes().size(), 1u);
    EXPECT_EQ(moved.GetProperties().size(), 1u);
    EXPECT_EQ(moved.CountChildren(L"", true), 1u);
    EXPECT_EQ(moved.GetCondition()->key, L"CHANGED");
    EXPECT_EQ(&moved.GetNameComponent()->GetOwner(), &moved);
}

TEST(Node, AssigningADescendantToItsAncestorKeepsTheDescendantsContent)
{
    Node root(L"ROOT");
    Node& child = root.AddChild(Child(L"C", 1));
    child.AddChild(Child(L"G", 2));

    root = *root.GetChild(L"C");
    EXPECT_EQ(root.GetName(), L"C");
    EXPECT_EQ(IdOf(&root), 1);
    EXPECT_EQ(IdOf(root.GetChild(L"G")), 2);

    root = std::move(*root.GetChild(L"G"));
    EXPECT_EQ(root.GetName(), L"G");
    EXPECT_EQ(IdOf(&root), 2);
    EXPECT_TRUE(root.GetChildNodes().empty());
}

TEST(ObjectNode, SaveAndLoadTheNameAttribute)
{
    Engine::Object unnamed;
    Node node(L"N");
    unnamed.Save(node);
    EXPECT_TRUE(node.GetAttributes().empty());

    Engine::Object named(L"item");
    named.Save(node);
    named.Save(node);
    ASSERT_EQ(node.GetAttributes().size(), 2u);
    EXPECT_EQ(node.GetAttributes()[1].GetName(), L"NAME");
    EXPECT_EQ(node.GetAttributes()[1].GetText(), L"item");

    EXPECT_FALSE(named.Load(Node(L"NO_NAME")));
    EXPECT_EQ(named.GetName(), L"item");

    Node renaming(L"N");
    renaming.AddAttribute(Attribute(L"NAME", L"loaded"));
    EXPECT_TRUE(named.Load(renaming));
    EXPECT_EQ(named.GetName(), L"loaded");
    EXPECT_TRUE(unnamed.Load(renaming));
    EXPECT_EQ(unnamed.GetName(), L"loaded");
}

TEST(ObjectNode, LoadReportsARefusedName)
{
    struct Refuser : SigSlot::has_slots {
        int Refuse(Engine::Object&, const std::wstring& oldName, std::wstring& stored)
        {
            stored = oldName;
            return 0;
        }
    } registry;
    Engine::Object named(L"kept");
    named.GetNameComponent()->SignalRename.connect(&registry, &Refuser::Refuse);
    Node node(L"N");
    node.AddAttribute(Attribute(L"NAME", L"taken"));

    EXPECT_FALSE(named.Load(node));
    EXPECT_EQ(named.GetName(), L"kept");
}

TEST(ObjectNode, ConstructionFromANode)
{
    Node withName(L"N");
    withName.AddAttribute(Attribute(L"NAME", L"from node"));
    const Node withoutName(L"N");

    EXPECT_EQ(Engine::Object(withName).GetName(), L"from node");
    EXPECT_EQ(Engine::NamedObject(withName).GetName(), L"from node");
    EXPECT_FALSE(Engine::Object(withoutName).HasComponent<Engine::Name>());
    const Engine::NamedObject namedById(withoutName);
    EXPECT_EQ(namedById.GetName(), std::to_wstring(namedById.GetID()));
}

} // namespace
