#include "engine/engine/text/LanguageManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/Node.h"

namespace {

std::shared_ptr<Engine::Language> Language(const std::wstring& name)
{
    return std::make_shared<Engine::Language>(name);
}

std::wstring ActiveName(const Engine::LanguageManager& manager)
{
    const auto active = manager.GetActiveLanguage();
    return active ? active->GetName() : L"(none)";
}

Engine::XML::Node LanguageNode(const std::wstring& activeLanguage)
{
    Engine::XML::Node node(L"LANGUAGE");
    node.AddAttribute(Engine::XML::Attribute(L"ACTIVE_LANGUAGE", activeLanguage));
    return node;
}

} // namespace

TEST(LanguageManager, ALanguageThatExistsIsActivatedAtOnce)
{
    Fake::Environment environment;
    Engine::LanguageManager manager;
    manager.Add(Language(L"DE"));
    manager.Add(Language(L"EN"));

    manager.RequestLanguage(L"EN");

    EXPECT_EQ(ActiveName(manager), L"EN");
    EXPECT_EQ(manager.GetPendingLanguage(), L"");
    EXPECT_EQ(environment.variables, (std::map<std::wstring, std::wstring>{{L"LANGUAGE", L"EN"}}));
}

TEST(LanguageManager, ARequestWaitsForItsLanguageAndTheLastRequestWins)
{
    Fake::Environment environment;
    Engine::LanguageManager manager;
    manager.Add(Language(L"DE"));
    manager.RequestLanguage(L"DE");

    manager.RequestLanguage(L"FR");
    manager.RequestLanguage(L"EN");
    EXPECT_EQ(ActiveName(manager), L"DE"); // the active one stays until the wanted one comes
    EXPECT_EQ(manager.GetPendingLanguage(), L"EN");

    manager.Add(Language(L"FR"));
    EXPECT_EQ(ActiveName(manager), L"DE");
    EXPECT_EQ(environment.variables[L"LANGUAGE"], L"DE");

    manager.Add(Language(L"EN"));
    EXPECT_EQ(ActiveName(manager), L"EN");
    EXPECT_EQ(manager.GetPendingLanguage(), L"");
    EXPECT_EQ(environment.variables[L"LANGUAGE"], L"EN");
}

TEST(LanguageManager, ALanguageRefusedByTheRegistryIsNotActivated)
{
    Fake::Environment environment;
    Engine::LanguageManager manager;
    const auto held = Language(L"XX");
    manager.Add(held);
    manager.RequestLanguage(L"EN");
    ASSERT_TRUE(held->SetName(L"EN")); // the wanted name is now taken by a renamed language

    EXPECT_FALSE(manager.Add(Language(L"EN")));

    EXPECT_EQ(manager.GetActiveLanguage(), nullptr);
    EXPECT_EQ(manager.GetPendingLanguage(), L"EN");
    EXPECT_TRUE(environment.variables.empty());
}

TEST(LanguageManager, LoadConfigRequestsTheActiveLanguageOfTheNode)
{
    struct {
        const char* what;
        Engine::XML::Node node;
        std::wstring active;
        std::wstring pending;
    } cases[] = {
        {"known language", LanguageNode(L"EN"), L"EN", L""},
        {"unknown language waits", LanguageNode(L"FR"), L"(none)", L"FR"},
        {"no attribute", Engine::XML::Node(L"LANGUAGE"), L"(none)", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fake::Environment environment;
        Engine::LanguageManager manager;
        manager.Add(Language(L"EN"));
        manager.LoadConfig(c.node);
        EXPECT_EQ(ActiveName(manager), c.active);
        EXPECT_EQ(manager.GetPendingLanguage(), c.pending);
    }
}

TEST(LanguageManager, SaveConfigWritesTheActiveLanguageOnly)
{
    Fake::Environment environment;
    Engine::LanguageManager manager;
    manager.Add(Language(L"DE"));

    Engine::XML::Node nothingActive(L"LANGUAGE");
    manager.RequestLanguage(L"EN"); // pending is not active
    manager.SaveConfig(nothingActive);
    EXPECT_TRUE(nothingActive.IsEmpty(true));

    manager.RequestLanguage(L"DE");
    Engine::XML::Node saved(L"LANGUAGE");
    manager.SaveConfig(saved);
    ASSERT_EQ(saved.GetAttributes().size(), 1u);
    std::wstring active;
    EXPECT_TRUE(saved.GetAttribute(active, L"ACTIVE_LANGUAGE"));
    EXPECT_EQ(active, L"DE");

    // What is saved is what a load requests again.
    Engine::LanguageManager reloaded;
    reloaded.Add(Language(L"DE"));
    reloaded.LoadConfig(saved);
    EXPECT_EQ(ActiveName(reloaded), L"DE");
}

TEST(LanguageManager, ActivatesWithoutAnEnvironment)
{
    Engine::LanguageManager manager;
    manager.Add(Language(L"EN"));
    manager.RequestLanguage(L"EN");
    EXPECT_EQ(ActiveName(manager), L"EN");
}

namespace {

// Notes the language announced and what "LANGUAGE" read when it was.
class LanguageListener : public SigSlot::has_slots {
public:
    LanguageListener(Engine::LanguageManager& manager, const Fake::Environment& environment)
        : m_environment(environment)
    {
        manager.LanguageChanged.connect(this, &LanguageListener::OnChanged, SigSlot::kDefaultPriority);
    }
    int OnChanged(const std::wstring& name)
    {
        const auto variable = m_environment.variables.find(L"LANGUAGE");
        heard.push_back(name + L"=" + (variable == m_environment.variables.end() ? L"(unset)" : variable->second));
        return 0;
    }

    std::vector<std::wstring> heard;

private:
    const Fake::Environment& m_environment;
};

} // namespace

TEST(LanguageManager, AnActivationSetsTheVariableFirstAndThenAnnouncesTheLanguage)
{
    Fake::Environment environment;
    Engine::LanguageManager manager;
    LanguageListener listener(manager, environment);
    manager.Add(Language(L"DE"));
    manager.RequestLanguage(L"EN"); // pending: nothing to announce yet
    manager.Add(Language(L"EN"));
    manager.RequestLanguage(L"DE");
    manager.RequestLanguage(L"DE");

    EXPECT_EQ(listener.heard, (std::vector<std::wstring>{L"EN=EN", L"DE=DE", L"DE=DE"}));
}
