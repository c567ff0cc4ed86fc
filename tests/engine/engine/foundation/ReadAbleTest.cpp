#include "engine/engine/foundation/ReadAble.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/Node.h"

namespace {

using Engine::XML::ReadAble;

ReadAble Leaf(const wchar_t* key, const wchar_t* value = L"", bool invert = false, bool defaultValue = true)
{
    ReadAble condition;
    condition.key = key;
    condition.value = value;
    condition.invert = invert;
    condition.defaultValue = defaultValue;
    condition.unset = false;
    return condition;
}

ReadAble Combined(bool andSubs, bool invertSubs)
{
    ReadAble condition = Leaf(L"ignored at this level", L"", true, false);
    condition.andSubs = andSubs;
    condition.invertSubs = invertSubs;
    condition.subConditions = {Leaf(L"ON"), Leaf(L"OFF")};
    return condition;
}

class ReadAbleEvaluation : public testing::Test {
protected:
    ReadAbleEvaluation()
    {
        environment.variables = {{L"ON", L"1"}, {L"OFF", L"0"}, {L"EMPTY", L""}, {L"LANGUAGE", L"de"}, {L"TEXT", L"no"}};
        environment.macros = {{L"$(SCREEN_SIZE)", L"800 600"}};
    }

    Fake::Environment environment;
};

TEST_F(ReadAbleEvaluation, LeafConditions)
{
    struct {
        const char* name;
        ReadAble condition;
        bool expected;
    } cases[] = {
        {"unset", ReadAble{}, true},
        {"flag on", Leaf(L"ON"), true},
        {"flag 0", Leaf(L"OFF"), false},
        {"flag 0 inverted", Leaf(L"OFF", L"", true), true},
        {"empty text reads false", Leaf(L"EMPTY"), false},
        {"any other text reads true", Leaf(L"TEXT"), true},
        {"missing flag gives the default, never inverted", Leaf(L"MISSING", L"", true, true), true},
        {"missing flag with default false", Leaf(L"MISSING", L"", true, false), false},
        {"text equal", Leaf(L"LANGUAGE", L"de"), true},
        {"text differs", Leaf(L"LANGUAGE", L"en"), false},
        {"text differs inverted", Leaf(L"LANGUAGE", L"en", true), true},
        {"text compares with case", Leaf(L"LANGUAGE", L"DE"), false},
        {"macro as text", Leaf(L"$(SCREEN_SIZE)", L"800 600"), true},
        {"missing text gives the default", Leaf(L"MISSING", L"x", true, false), false},
        {"sub-conditions with AND", Combined(true, false), false},
        {"sub-conditions with OR", Combined(false, false), true},
        {"sub-conditions with AND inverted", Combined(true, true), true},
        {"sub-conditions with OR inverted", Combined(false, true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.condition.Evaluate(), c.expected);
    }
}

TEST_F(ReadAbleEvaluation, EverySubConditionIsEvaluated)
{
    ReadAble condition;
    condition.unset = false;
    condition.subConditions = {Leaf(L"OFF"), Leaf(L"ON"), Leaf(L"ON")};
    EXPECT_FALSE(condition.Evaluate());
    EXPECT_EQ(environment.lookups, 3);
}

TEST(ReadAble, WithoutAnEnvironmentEveryLeafTakesItsDefault)
{
    EXPECT_FALSE(Leaf(L"ON", L"", false, false).Evaluate());
    EXPECT_TRUE(Leaf(L"ON", L"1", true, true).Evaluate());
}

TEST(ReadAble, SaveWritesAllSixAttributesAndSubConditionsInOrder)
{
    ReadAble condition = Leaf(L"KEY_NAME", L"v", true, false);
    condition.subConditions = {Leaf(L"SUB"), ReadAble{}};
    condition.andSubs = false;

    Engine::XML::Node node(L"XML_READABLE");
    ASSERT_TRUE(condition.Save(node));

    std::vector<std::wstring> written;
    for (const auto& attribute : node.GetAttributes())
        written.push_back(attribute.GetName() + L"=" + attribute.GetText());
    EXPECT_EQ(written, (std::vector<std::wstring>{L"DEFAULT=0", L"INVERT=1", L"INVERT_SUBS=0", L"AND_SUBS=0",
                                                  L"KEY=KEY_NAME", L"VALUE=v"}));
    ASSERT_EQ(node.CountChildren(L"", true), 1u) << "an unset sub-condition writes no child";
    EXPECT_EQ(node.GetChild(L"READABLE", true)->FindAttribute(L"KEY")->GetText(), L"SUB");

    Engine::XML::Node untouched(L"N");
    EXPECT_FALSE(ReadAble{}.Save(untouched));
    EXPECT_TRUE(untouched.IsEmpty(true));
}

TEST(ReadAble, LoadReadsWhatSaveWrote)
{
    ReadAble original = Leaf(L"LANGUAGE", L"de", true, false);
    original.invertSubs = true;
    original.subConditions = {Leaf(L"A"), Leaf(L"B", L"x")};
    original.subConditions[1].subConditions = {Leaf(L"C")};
    Engine::XML::Node node(L"XML_READABLE");
    original.Save(node);

    ReadAble loaded;
    loaded.Load(node);

    EXPECT_FALSE(loaded.unset);
    EXPECT_EQ(loaded.key, L"LANGUAGE");
    EXPECT_EQ(loaded.value, L"de");
    EXPECT_TRUE(loaded.invert);
    EXPECT_FALSE(loaded.defaultValue);
    EXPECT_TRUE(loaded.invertSubs);
    EXPECT_TRUE(loaded.andSubs);
    ASSERT_EQ(loaded.subConditions.size(), 2u);
    EXPECT_EQ(loaded.subConditions[1].value, L"x");
    ASSERT_EQ(loaded.subConditions[1].subConditions.size(), 1u);
    EXPECT_EQ(loaded.subConditions[1].subConditions[0].key, L"C");
}

TEST(ReadAble, LoadLeavesAbsentSettingsAtTheirDefaults)
{
    struct {
        const char* name;
        Engine::XML::Node node;
        bool unset;
    } cases[] = {
        {"nothing", Engine::XML::Node(L"XML_READABLE"), true},
        {"one attribute", Engine::XML::Node(L"XML_READABLE"), false},
        {"only a sub-condition", Engine::XML::Node(L"XML_READABLE"), false},
    };
    cases[1].node.AddAttribute(Engine::XML::Attribute(L"KEY", L"K"));
    cases[2].node.AddChild(Engine::XML::Node(L"READABLE"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadAble condition;
        condition.Load(c.node);
        EXPECT_EQ(condition.unset, c.unset);
        EXPECT_TRUE(condition.defaultValue);
        EXPECT_FALSE(condition.invert);
        EXPECT_TRUE(condition.andSubs);
        EXPECT_FALSE(condition.invertSubs);
        EXPECT_EQ(condition.value, L"");
    }
}

} // namespace
