/*
 * Checks the engine's store of named variables: setting and reading text and flags, expanding
 * macros, and loading VARIABLE children from an XML node. Helpers build those nodes, some with a
 * read condition that asks whichever lookup is installed globally. The EnvironmentStore fixture
 * therefore installs its own store as that lookup for the length of each test, so conditions see
 * the variables the test has set.
 */
#include "engine/engine/resources/Environment.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/EngineReset.h"

namespace {

using Engine::XML::Attribute;
using Engine::XML::Node;

// An empty optional leaves the attribute out, which makes the child incomplete for Load. An empty
// string gives an attribute that is present but empty, and so a variable with empty text.
Node Variable(const std::optional<std::wstring>& key, const std::optional<std::wstring>& value)
{
    Node variable(L"VARIABLE");
    if (key)
        variable.AddAttribute(Attribute(L"KEY", *key));
    if (value)
        variable.AddAttribute(Attribute(L"VALUE", *value));
    return variable;
}

// A VARIABLE child read only while the flag variable reads true.
Node VariableIf(const std::wstring& flag, const std::wstring& key, const std::wstring& value)
{
    Node variable = Variable(key, value);
    auto condition = std::make_shared<Engine::XML::ReadAble>();
    condition->key = flag;
    // An absent flag counts as not holding; the LATE test relies on this in its first Load.
    condition->defaultValue = false;
    condition->unset = false;
    variable.SetCondition(condition);
    return variable;
}

// The lookup in place once the engine exists, which installs its own store.
Engine::IEnvironmentLookup* EngineLookup()
{
    // Creating the engine replaces the lookup, so that has to happen before the lookup is read.
    Engine::MyEngine::Instance();
    return Engine::GetEnvironmentLookup();
}

// Installs a store of its own as the lookup that read conditions use, and puts back the
// engine's.
class EnvironmentStore : public testing::Test {
protected:
    // The initialiser forces the engine into existence before the body installs the test's store.
    // In the other order the engine would put its own store over it.
    EnvironmentStore() : m_previous(EngineLookup()) { Engine::SetEnvironmentLookup(&environment); }
    // The body runs before environment is destroyed, so the store is no longer the lookup by then.
    ~EnvironmentStore() override { Engine::SetEnvironmentLookup(m_previous); }

    // Keeps an absent key (nullopt) apart from a variable with empty text.
    std::optional<std::wstring> Text(const std::wstring& key) const
    {
        std::wstring text;
        if (!environment.GetText(key, text))
            return std::nullopt;
        return text;
    }

    Engine::Environment environment;

private:
    Engine::IEnvironmentLookup* m_previous;
};

TEST_F(EnvironmentStore, GetBoolIsFalseOnlyForEmptyAndZero)
{
    // The text is compared, not parsed: "00" and " 0" are true although they read as zero, and so
    // are the words "false" and "no".
    struct {
        const wchar_t* value;
        bool flag;
    } cases[] = {
        {L"", false}, {L"0", false}, {L"1", true}, {L"false", true}, {L"00", true}, {L"no", true}, {L" 0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.value));
        environment.SetVariable(L"FLAG", c.value);
        // With both starting values, a GetBool that found the key but did not write the output
        // would fail in one of the two passes.
        for (const bool start : {false, true}) {
            bool flag = start;
            EXPECT_TRUE(environment.GetBool(L"FLAG", flag));
            EXPECT_EQ(flag, c.flag);
        }
    }
}

TEST_F(EnvironmentStore, AbsentKeyLeavesOutputsAlone)
{
    environment.SetVariable(L"flag", L"1");
    bool flag = true;
    EXPECT_FALSE(environment.GetBool(L"FLAG", flag)); // keys are case-sensitive
    EXPECT_TRUE(flag);
    std::wstring text = L"untouched";
    EXPECT_FALSE(environment.GetText(L"FLAG", text));
    // Macro names are case-sensitive too: the upper-case form is found in the next tests, this one
    // is not.
    EXPECT_FALSE(environment.GetText(L"$(product_name)", text));
    EXPECT_EQ(text, L"untouched");
}

TEST_F(EnvironmentStore, SetVariableOverwrites)
{
    environment.SetVariable(L"LANGUAGE", L"de");
    environment.SetVariable(L"LANGUAGE", L"en");
    EXPECT_EQ(Text(L"LANGUAGE"), L"en");
}

// GetText looks at the variables before the macros, while ExpandTextMacros goes by the macros
// alone. The shadowing variable thus changes the first result and not the second.
TEST_F(EnvironmentStore, VariableHidesMacroOnlyForTextLookup)
{
    const std::wstring productName = Engine::MyEngine::Instance().GetApplicationParams()->GetProductName();
    EXPECT_EQ(Text(L"$(PRODUCT_NAME)"), productName);
    environment.SetVariable(L"$(PRODUCT_NAME)", L"Shadow");
    EXPECT_EQ(Text(L"$(PRODUCT_NAME)"), L"Shadow");
    EXPECT_EQ(environment.ExpandTextMacros(L"$(PRODUCT_NAME)"), productName);
    // A macro is not a flag.
    bool flag = false;
    EXPECT_FALSE(environment.GetBool(L"$(VERSION_MAJOR)", flag));
}

TEST_F(EnvironmentStore, LoadAppliesVariablesInOrderAndSkipsIncompleteOnes)
{
    // A is stored twice and the later value wins. B lacks a value and the next child a key, so
    // neither is stored, not even under an empty key.
    Node node(L"ENVIRONMENT");
    node.AddChild(Variable(L"A", L"first"));
    node.AddChild(Variable(L"B", std::nullopt));
    node.AddChild(Variable(std::nullopt, L"no key"));
    node.AddChild(Variable(L"A", L"second"));
    node.AddChild(Variable(L"EMPTY", L""));
    node.AddChild(Node(L"OTHER"));
    environment.Load(node);

    EXPECT_EQ(Text(L"A"), L"second");
    EXPECT_EQ(Text(L"B"), std::nullopt);
    EXPECT_EQ(Text(L""), std::nullopt);
    EXPECT_EQ(Text(L"EMPTY"), L"");
}

TEST_F(EnvironmentStore, LoadReadsOnlyChildrenWhoseConditionHolds)
{
    environment.SetVariable(L"ON", L"1");
    environment.SetVariable(L"OFF", L"0");
    Node node(L"ENVIRONMENT");
    node.AddChild(VariableIf(L"ON", L"TAKEN", L"yes"));
    node.AddChild(VariableIf(L"OFF", L"SKIPPED", L"yes"));
    environment.Load(node);

    EXPECT_EQ(Text(L"TAKEN"), L"yes");
    EXPECT_EQ(Text(L"SKIPPED"), std::nullopt);
}

// Load picks the children to read before it stores the first variable. In the first call LATE is
// still absent, so DEPENDENT is left out although LATE stands ahead of it; the second call finds
// LATE as 1 and takes it.
TEST_F(EnvironmentStore, LoadJudgesConditionsBeforeApplyingAnyChild)
{
    Node node(L"ENVIRONMENT");
    node.AddChild(Variable(L"LATE", L"1"));
    node.AddChild(VariableIf(L"LATE", L"DEPENDENT", L"yes"));
    environment.Load(node);

    EXPECT_EQ(Text(L"LATE"), L"1");
    EXPECT_EQ(Text(L"DEPENDENT"), std::nullopt);
    environment.Load(node);
    EXPECT_EQ(Text(L"DEPENDENT"), L"yes");
}

// The destructor sets the lookup to null and does not bring back the one before it, so the test
// puts the engine's store back by hand.
TEST(EnvironmentLifetime, DestroyedStoreStopsBeingTheLookup)
{
    Engine::IEnvironmentLookup* const previous = EngineLookup();
    {
        Engine::Environment environment;
        Engine::SetEnvironmentLookup(&environment);
    }
    EXPECT_EQ(Engine::GetEnvironmentLookup(), nullptr);
    Engine::SetEnvironmentLookup(previous);
}

} // namespace
