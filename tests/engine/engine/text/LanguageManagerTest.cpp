/*
 * Drives LanguageManager with scripted operations and compares everything observable with expected
 * text. The recorder listens to the signals, the derived manager connects it to each language in
 * time, and RunStep appends each answer to the same log, so one comparison checks both the content
 * and the order of events. After the steps, the table test also checks the active and pending
 * names, the flags of the registered languages and what SaveConfig writes. The remaining tests
 * cover a renamed language, a save followed by a load, and activation with no fake environment in
 * place.
 */
#include "engine/engine/text/LanguageManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/Node.h"

namespace {

// Writes down, in order, every activation signal of every language, every language-changed
// signal with what "LANGUAGE" read at that moment, and the answers of the operations it runs.
class LanguageRecorder : public SigSlot::has_slots {
public:
    explicit LanguageRecorder(const Fake::Environment& environment) : m_environment(environment) {}

    int OnActivation(Engine::Language& language, bool active)
    {
        log.push_back(language.GetName() + (active ? L" on" : L" off"));
        return 0;
    }
    int OnChanged(const std::wstring& name)
    {
        // The variable is looked up while the signal is being delivered, not after the step. An
        // entry such as "changed ENG LANGUAGE=ENG" therefore proves that the variable was already
        // updated when listeners were told; announcing first would log the previous value or
        // "(unset)".
        const auto variable = m_environment.variables.find(L"LANGUAGE");
        log.push_back(L"changed " + name + L" LANGUAGE=" +
                      (variable == m_environment.variables.end() ? L"(unset)" : variable->second));
        return 0;
    }

    // Public because RunStep appends its answers here too. Signals raised inside an operation land
    // before that operation's answer.
    std::vector<std::wstring> log;

private:
    // Held by reference, so the environment has to outlive the recorder; the table test declares
    // it first.
    const Fake::Environment& m_environment;
};

// Connects the recorder to each language as the registry takes it, before it can be activated.
class RecordedLanguageManager : public Engine::LanguageManager {
public:
    explicit RecordedLanguageManager(LanguageRecorder& recorder) : m_recorder(recorder)
    {
        LanguageChanged.connect(&recorder, &LanguageRecorder::OnChanged);
    }
    // AddLanguage has to pass through this virtual method for the expected " on" entries to appear
    // at all, since nothing else connects the recorder to a language.
    bool Add(const ItemPtr& item) override
    {
        // Connecting has to come before the base call, because adding can activate the language at
        // once: for the first "add ENG" the log expects "ENG on" ahead of "add ENG: true".
        // Connected afterwards, the recorder would miss that signal.
        item->SignalActivation.connect(&m_recorder, &LanguageRecorder::OnActivation);
        return LanguageManager::Add(item);
    }

private:
    LanguageRecorder& m_recorder;
};

// Builds the same shape of node that the table test expects back from SaveConfig: one
// ACTIVE_LANGUAGE attribute.
Engine::XML::Node LanguageNode(const std::wstring& activeLanguage)
{
    Engine::XML::Node node(L"LANGUAGE");
    node.AddAttribute(Engine::XML::Attribute(L"ACTIVE_LANGUAGE", activeLanguage));
    return node;
}

// Runs one step written as "<operation> [name]" and records its answer.
void RunStep(Engine::LanguageManager& manager, const std::wstring& step, std::vector<std::wstring>& log)
{
    std::wistringstream words(step);
    // The name stays empty when the step is a single word. "add" then adds a language with an
    // empty name, and "load" passes a node without the attribute.
    std::wstring operation, name;
    words >> operation >> name;
    // LoadConfig gives no answer, so a "load" step always logs true; that entry only marks where
    // the load ended among the signals.
    bool answer = true;
    if (operation == L"add")
        answer = manager.AddLanguage(name);
    else if (operation == L"request")
        answer = manager.RequestLanguage(name);
    else if (operation == L"set")
        answer = manager.SetActiveLanguage(name);
    else if (operation == L"next")
        answer = manager.NextLanguage(true);
    else if (operation == L"previous")
        answer = manager.NextLanguage(false);
    else if (operation == L"load")
        manager.LoadConfig(name.empty() ? Engine::XML::Node(L"LANGUAGE") : LanguageNode(name));
    else
        ADD_FAILURE() << "unknown step";
    log.push_back(step + (answer ? L": true" : L": false"));
}

} // namespace

// Each case starts from an empty manager. Note how a pending name ends: with "load ENG", "add
// GER", "add ENG", the load only leaves ENG pending, GER becomes active as the first language, and
// adding ENG activates it and clears the pending name. If ENG is already registered, the load
// activates it at once but the name stays pending. For next and previous the order is ENG, FRA,
// GER, so next from GER wraps to ENG and previous from ENG wraps to GER.
TEST(LanguageManager, EdgeCases)
{
    struct {
        const char* what;
        std::vector<std::wstring> steps;
        std::vector<std::wstring> log; // the steps' answers and the signals in order
        // L"GER" is expected even where nothing is active, because the name getter then answers
        // with the default. Only GetActiveLanguage tells the two situations apart, which is why
        // the checks on saving use it.
        std::wstring active;
        std::wstring pending;
    } cases[] = {
        {"nothing yet: the default name stands for the active one", {}, {}, L"GER", L""},
        {"the first language added becomes active, and only it",
         {L"add ENG", L"add GER"},
         {L"ENG on", L"changed ENG LANGUAGE=ENG", L"add ENG: true", L"add GER: true"},
         L"ENG", L""},
        {"a pending language takes over when it is added",
         {L"request FRA", L"add GER", L"add FRA"},
         {L"request FRA: false", L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"GER off", L"FRA on",
          L"changed FRA LANGUAGE=FRA", L"add FRA: true"},
         L"FRA", L""},
        {"a name added twice is refused, even when it is pending",
         {L"add GER", L"add ENG", L"load ENG", L"set GER", L"add ENG"},
         {L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"add ENG: true", L"GER off", L"ENG on",
          L"changed ENG LANGUAGE=ENG", L"load ENG: true", L"ENG off", L"GER on", L"changed GER LANGUAGE=GER",
          L"set GER: true", L"add ENG: false"},
         L"GER", L"ENG"},
        {"a request for an unknown language keeps the active one and waits",
         {L"add GER", L"request FRA"},
         {L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"request FRA: false"}, L"GER", L"FRA"},
        {"activating the active language again announces it again",
         {L"add GER", L"set GER"},
         {L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"GER off", L"GER on", L"changed GER LANGUAGE=GER",
          L"set GER: true"},
         L"GER", L""},
        {"activating an unknown language changes nothing, the pending name included",
         {L"request FRA", L"set ENG"}, {L"request FRA: false", L"set ENG: false"}, L"GER", L"FRA"},
        {"next and previous go round in name order",
         {L"add GER", L"add ENG", L"add FRA", L"next", L"previous", L"previous", L"previous"},
         {L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"add ENG: true", L"add FRA: true", L"GER off",
          L"ENG on", L"changed ENG LANGUAGE=ENG", L"next: true", L"ENG off", L"GER on", L"changed GER LANGUAGE=GER",
          L"previous: true", L"GER off", L"FRA on", L"changed FRA LANGUAGE=FRA", L"previous: true", L"FRA off",
          L"ENG on", L"changed ENG LANGUAGE=ENG", L"previous: true"},
         L"ENG", L""},
        {"next and previous clear the pending name",
         {L"add GER", L"request FRA", L"next"},
         {L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"request FRA: false", L"GER off", L"GER on",
          L"changed GER LANGUAGE=GER", L"next: true"},
         L"GER", L""},
        {"with one language next and previous activate it again",
         {L"add GER", L"next", L"previous"},
         {L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"GER off", L"GER on", L"changed GER LANGUAGE=GER",
          L"next: true", L"GER off", L"GER on", L"changed GER LANGUAGE=GER", L"previous: true"},
         L"GER", L""},
        {"next and previous need an active language", {L"next", L"previous"}, {L"next: false", L"previous: false"},
         L"GER", L""},
        {"a configuration without the attribute keeps the pending name",
         {L"request FRA", L"load"}, {L"request FRA: false", L"load: true"}, L"GER", L"FRA"},
        {"a configured language is activated at once and stays pending",
         {L"add GER", L"add ENG", L"load ENG"},
         {L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"add ENG: true", L"GER off", L"ENG on",
          L"changed ENG LANGUAGE=ENG", L"load ENG: true"},
         L"ENG", L"ENG"},
        {"start-up: the configured language takes over when its texts load",
         {L"load ENG", L"add GER", L"add ENG"},
         {L"load ENG: true", L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"GER off", L"ENG on",
          L"changed ENG LANGUAGE=ENG", L"add ENG: true"},
         L"ENG", L""},
        {"start-up: the command line's request replaces the configured language",
         {L"load ENG", L"request GER", L"add GER", L"add ENG"},
         {L"load ENG: true", L"request GER: false", L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true",
          L"add ENG: true"},
         L"GER", L""},
        {"an empty pending name waits for nothing",
         {L"add GER", L"add"}, {L"GER on", L"changed GER LANGUAGE=GER", L"add GER: true", L"add: true"}, L"GER", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager is never handed this object, yet its activations show up in the variables.
        // It has to exist before the steps run, and a new one per case keeps a LANGUAGE value from
        // leaking into the next.
        Fake::Environment environment;
        LanguageRecorder recorder(environment);
        RecordedLanguageManager manager(recorder);
        for (const std::wstring& step : c.steps)
            RunStep(manager, step, recorder.log);
        // Comparing the whole log also catches a surplus signal or one in the wrong place, not
        // just a missing one.
        EXPECT_EQ(recorder.log, c.log);
        EXPECT_EQ(manager.GetActiveLanguageName(), c.active);
        EXPECT_EQ(manager.GetPendingLanguage(), c.pending);

        // Exactly the active language has its flag set.
        for (const auto& language : manager.GetAll())
            EXPECT_EQ(language->IsActive(), language == manager.GetActiveLanguage()) << language->GetName();
        Engine::XML::Node saved(L"LANGUAGE");
        manager.SaveConfig(saved);
        const Engine::XML::Attribute* written = saved.FindAttribute(L"ACTIVE_LANGUAGE");
        // Without an active language no attribute is written, although the name getter still says
        // GER. After "request FRA", "set ENG" the node stays empty: neither the default nor the
        // pending FRA is saved.
        EXPECT_EQ(written != nullptr ? written->GetText() : L"(nothing)",
                  manager.GetActiveLanguage() ? c.active : L"(nothing)");
        EXPECT_EQ(saved.GetAttributes().size(), manager.GetActiveLanguage() ? 1u : 0u);
    }
}

TEST(LanguageManager, ANameTakenByARenamedLanguageIsRefused)
{
    Fake::Environment environment;
    Engine::LanguageManager manager;
    // ENG becomes pending before any language exists. Adding XX makes it active as the first
    // language and leaves ENG pending, so the rename below produces a language whose name equals
    // the pending one.
    manager.RequestLanguage(L"ENG");
    ASSERT_TRUE(manager.AddLanguage(L"XX"));
    ASSERT_TRUE(manager.GetActiveLanguage()->SetName(L"ENG")); // the registry follows the rename

    EXPECT_FALSE(manager.AddLanguage(L"ENG"));

    EXPECT_EQ(manager.GetAll().size(), 1u);
    // The refused add must not use up the pending name, even though a language called ENG now
    // exists.
    EXPECT_EQ(manager.GetPendingLanguage(), L"ENG");
    // Renaming the active language does not update the variable; it changes only with the
    // activation below.
    EXPECT_EQ(environment.variables[L"LANGUAGE"], L"XX");
    // The renamed language is found under its new name.
    EXPECT_TRUE(manager.SetActiveLanguage(L"ENG"));
    EXPECT_EQ(environment.variables[L"LANGUAGE"], L"ENG");
}

TEST(LanguageManager, WhatIsSavedIsWhatALoadActivatesAgain)
{
    Fake::Environment environment;
    Engine::LanguageManager manager;
    manager.AddLanguage(L"GER");
    manager.AddLanguage(L"ENG");
    // ENG is already registered, so this request activates it immediately and the node saved below
    // holds ENG.
    manager.RequestLanguage(L"ENG");
    Engine::XML::Node saved(L"LANGUAGE");
    manager.SaveConfig(saved);

    Engine::LanguageManager reloaded;
    // GER is added first and becomes active here, so ENG at the end can only come from the load.
    reloaded.AddLanguage(L"GER");
    reloaded.AddLanguage(L"ENG");
    reloaded.LoadConfig(saved);
    EXPECT_EQ(reloaded.GetActiveLanguageName(), L"ENG");
}

TEST(LanguageManager, ActivatesWithoutAnEnvironment)
{
    // No Fake::Environment is created in this test; adding the first language must still succeed
    // and activate it.
    Engine::LanguageManager manager;
    EXPECT_TRUE(manager.AddLanguage(L"ENG"));
    EXPECT_EQ(manager.GetActiveLanguageName(), L"ENG");
}
