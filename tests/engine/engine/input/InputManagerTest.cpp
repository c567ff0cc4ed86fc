#include "engine/engine/input/InputManager.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/input/IInputParams.h"
#include "engine/engine/input/NULLJoyState.h"
#include "engine/engine/input/NULLKeyState.h"
#include "engine/engine/input/NULLMouseState.h"
#include "support/ErrorOf.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using Calls = std::vector<std::wstring>;
using Engine::XML::Attribute;
using Engine::XML::Node;

// Answers what the interfaces ask with null states and records "<name>:<what>" into a list the
// test owns.
template <class Base>
class RecordingPlugin : public Base {
public:
    // Keeps a pointer to the caller's list, so the list must outlive the plug-in. The tests
    // declare it before the manager for that reason. The last argument is what Init will return,
    // which lets a test play a plug-in that fails to start.
    RecordingPlugin(std::wstring name, Calls& calls, bool starts = true)
        : Base(name, nullptr), m_calls(&calls), m_starts(starts)
    {
    }
    // Records the call before running reachBack, so the list shows the start even if the callback
    // waits. The base class depends on the template argument, so GetName is only found through
    // this.
    bool Init() override
    {
        m_calls->push_back(this->GetName() + L":init");
        if (reachBack)
            reachBack();
        return m_starts;
    }
    // Leaves reachBack alone: only Init and Reset run it.
    void Update(const float&) override { m_calls->push_back(this->GetName() + L":update"); }
    void Reset() override
    {
        m_calls->push_back(this->GetName() + L":reset");
        if (reachBack)
            reachBack();
    }

    // Runs inside Init and Reset, as a plug-in that connects to signals there would.
    std::function<void()> reachBack;

protected:
    // Not owned. It is the list that was passed to the constructor.
    Calls* m_calls;
    bool m_starts;
};

// Fills in the questions only a mouse plug-in is asked, with fixed answers, because these tests
// are about the manager's calls and not about input.
class MousePlugin final : public RecordingPlugin<Engine::IMouseInput> {
public:
    using RecordingPlugin::RecordingPlugin;
    // Returns the same state whatever the flag is.
    Engine::MouseState& GetState(const bool&) override { return m_state; }
    std::uint32_t GetDoubleClickTime() override { return 0; }

private:
    Engine::NULLMouseState m_state;
};

class KeyPlugin final : public RecordingPlugin<Engine::IKeyInput> {
public:
    using RecordingPlugin::RecordingPlugin;
    Engine::KeyState& GetState(const bool&) override { return m_state; }
    bool IsVirtualKeyboard() override { return false; }
    void SetVirtualKeyboard(const bool&) override {}

private:
    Engine::NULLKeyState m_state;
};

class JoyPlugin final : public RecordingPlugin<Engine::IJoyInput> {
public:
    using RecordingPlugin::RecordingPlugin;
    int GetJoystickCount() override { return 0; }
    Engine::JoyState& GetState(const std::wstring&, const bool&) override { return m_state; }
    Engine::JoyState& GetStateByIndex(int, const bool&) override { return m_state; }

private:
    Engine::NULLJoyState m_state;
};

using TestSupport::ErrorOf;

// Gives each attribute as "NAME=text" in the order of the node, so one comparison covers names,
// values and order.
std::vector<std::wstring> AttributesOf(const Node& node)
{
    std::vector<std::wstring> attributes;
    for (const Attribute& attribute : node.GetAttributes())
        attributes.push_back(attribute.GetName() + L"=" + attribute.GetText());
    return attributes;
}

// Matches the whole message, not a part of it, so two messages that begin alike are told apart.
bool Logged(const Engine::LogCapture& log, const std::wstring& message)
{
    const auto messages = TestSupport::LogMessages(log);
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

TEST(InputManager, MadeWithTheNullPluginsSelectedAndNoNamesConfigured)
{
    Engine::InputManager manager;
    EXPECT_EQ(manager.GetName(), L"INPUTMANAGER");
    EXPECT_EQ(manager.GetMouseInput()->GetName(), L"NULLMouseInput");
    EXPECT_EQ(manager.GetKeyInput()->GetName(), L"NULLKeyInput");
    EXPECT_EQ(manager.GetJoyInput()->GetName(), L"NULLJoyInput");
    // The null plug-ins are selected without being configured: their names do not appear in the
    // settings.
    EXPECT_EQ(manager.GetBaseParams().mouseInput, L"");
    EXPECT_EQ(manager.GetBaseParams().keyInput, L"");
    EXPECT_EQ(manager.GetBaseParams().joyInput, L"");
    EXPECT_FALSE(manager.IsInitialised());
}

TEST(InputManager, AnAddedPluginReplacesTheNullOneAndIsConfigured)
{
    Calls calls;
    Engine::InputManager manager;
    const auto first = std::make_shared<MousePlugin>(L"WinMouseInput", calls);
    EXPECT_TRUE(manager.AddMouseInput(first));
    // The first real plug-in takes the place of the null one, and its name is written into the
    // settings at once, without a call to Init.
    EXPECT_EQ(manager.GetMouseInput(), first.get());
    EXPECT_EQ(manager.GetBaseParams().mouseInput, L"WinMouseInput");

    // A second real plug-in leaves the first selected.
    EXPECT_TRUE(manager.AddMouseInput(std::make_shared<MousePlugin>(L"Other", calls)));
    EXPECT_EQ(manager.GetMouseInput(), first.get());
    EXPECT_EQ(manager.GetBaseParams().mouseInput, L"WinMouseInput");

    const auto joy = std::make_shared<JoyPlugin>(L"joy", calls);
    manager.AddJoyInput(joy);
    EXPECT_EQ(manager.GetJoyInput(), joy.get());
    EXPECT_EQ(manager.GetBaseParams().joyInput, L"joy");
    EXPECT_FALSE(manager.AddKeyInput(nullptr));
    // Adding only registers and selects. Nothing is reset, started or updated by it.
    EXPECT_TRUE(calls.empty());
}

TEST(InputManager, ATakenNameThrowsAndLeavesTheRegistryAsItWas)
{
    Calls calls;
    Engine::InputManager manager;
    const auto key = std::make_shared<KeyPlugin>(L"key", calls);
    manager.AddKeyInput(key);

    // Names are unique within a kind. The null plug-ins hold theirs too, so a real plug-in cannot
    // be added as NULLMouseInput.
    EXPECT_EQ(ErrorOf([&] { manager.AddKeyInput(std::make_shared<KeyPlugin>(L"key", calls)); }),
              L"IKeyInput key already exists");
    EXPECT_EQ(ErrorOf([&] { manager.AddMouseInput(std::make_shared<MousePlugin>(L"NULLMouseInput", calls)); }),
              L"IMouseInput NULLMouseInput already exists");
    EXPECT_EQ(ErrorOf([&] { manager.AddJoyInput(std::make_shared<JoyPlugin>(L"NULLJoyInput", calls)); }),
              L"IJoyInput NULLJoyInput already exists");
    // The lookup still finds the first object, so the refused one did not replace it under the
    // shared name.
    EXPECT_EQ(manager.FindKeyInput(L"key"), key);
    EXPECT_EQ(manager.GetKeyInput(), key.get());
    EXPECT_EQ(manager.GetMouseInput()->GetName(), L"NULLMouseInput");
}

TEST(InputManager, RemovingTheSelectedPluginLeavesNoneAndFreesItsName)
{
    TestSupport::AllLogLevels levels;
    Engine::LogCapture log;
    Calls calls;
    Engine::InputManager manager;
    const auto key = std::make_shared<KeyPlugin>(L"key", calls);
    const auto mouse = std::make_shared<MousePlugin>(L"mouse", calls);
    manager.AddKeyInput(key);
    manager.AddMouseInput(mouse);

    // The test still holds its own pointer to the plug-in, so removal ends the registration but
    // not the object.
    EXPECT_TRUE(manager.RemoveMouseInput(mouse));
    EXPECT_TRUE(manager.RemoveKeyInput(key));
    EXPECT_FALSE(manager.RemoveKeyInput(nullptr));
    // With nothing selected the getters throw instead of returning null, so callers need no null
    // check but must expect the error.
    EXPECT_EQ(ErrorOf([&] { manager.GetKeyInput(); }), L"No KeyInput assigned");
    EXPECT_EQ(ErrorOf([&] { manager.GetMouseInput(); }), L"No MouseInput assigned");
    // The null plug-in is not selected again.
    EXPECT_EQ(ErrorOf([&] { manager.Init(); }), L"No MouseInput Plugin attached!");
    // Removing the selected mouse plug-in logs two messages, the plain one and one saying that
    // none is assigned any more.
    EXPECT_TRUE(Logged(log, L"Engine::InputManager::RemoveMouseInput mouse removed!"));
    EXPECT_TRUE(Logged(log, L"Engine::InputManager::RemoveMouseInput mouse removed! -> No MouseInput assigned"));
    EXPECT_TRUE(Logged(log, L"Engine::InputManager::RemoveKeyInput key removed! -> No KeyInput assigned"));

    // The same name is accepted again, and since the selection was empty the new plug-in fills it.
    manager.AddKeyInput(std::make_shared<KeyPlugin>(L"key", calls));
    EXPECT_EQ(manager.GetKeyInput()->GetName(), L"key");
}

TEST(InputManager, InitStartsMouseKeyAndJoystickAndNeedsAllThree)
{
    for (const bool keyStarts : {true, false}) {
        SCOPED_TRACE(keyStarts);
        Calls calls;
        Engine::InputManager manager;
        manager.AddKeyInput(std::make_shared<KeyPlugin>(L"key", calls, keyStarts));
        manager.AddMouseInput(std::make_shared<MousePlugin>(L"mouse", calls));
        manager.AddJoyInput(std::make_shared<JoyPlugin>(L"joy", calls));
        Engine::InputBaseParams& params = manager.GetBaseParams();
        // Adding the plug-ins already wrote their names, so the names are overwritten with one
        // that matches no plug-in. Init then keeps the current selection, and it becomes visible
        // whether it writes the names back.
        params.mouseInput = params.keyInput = params.joyInput = L"configured";

        calls.clear();
        // Init reports success only if all three started.
        EXPECT_EQ(manager.Init(), keyStarts);
        EXPECT_EQ(manager.IsInitialised(), keyStarts);
        // The joystick starts even though the key plug-in failed.
        EXPECT_EQ(calls, (Calls{L"mouse:reset", L"key:reset", L"joy:reset", L"mouse:init", L"key:init", L"joy:init"}));
        // The names in use become the configured ones only when all started.
        const std::wstring expected = keyStarts ? L"mouse" : L"configured";
        EXPECT_EQ(params.mouseInput, expected);
        EXPECT_EQ(params.keyInput, keyStarts ? L"key" : L"configured");
        EXPECT_EQ(params.joyInput, keyStarts ? L"joy" : L"configured");
    }
}

// Two mouse plug-ins are registered and the first is selected, so the configured name has to
// change the selection. The key name matches nothing and must leave the null plug-in in place.
TEST(InputManager, InitSelectsTheConfiguredPluginsAndIgnoresUnknownNames)
{
    TestSupport::AllLogLevels levels;
    Calls calls;
    Engine::InputManager manager;
    const auto first = std::make_shared<MousePlugin>(L"first", calls);
    const auto second = std::make_shared<MousePlugin>(L"second", calls);
    manager.AddMouseInput(first);
    manager.AddMouseInput(second);
    Node config(L"INPUT");
    config.AddAttribute(Attribute(L"MOUSE_INPUT", std::wstring(L"second")));
    config.AddAttribute(Attribute(L"KEY_INPUT", std::wstring(L"nothing of that name")));
    // Loading only stores the names. The selection changes in Init, so plug-ins must be registered
    // by then to be found.
    manager.Load(config);

    Engine::LogCapture log;
    ASSERT_TRUE(manager.Init());
    EXPECT_EQ(manager.GetMouseInput(), second.get());
    EXPECT_EQ(manager.GetKeyInput()->GetName(), L"NULLKeyInput");
    // Every registered plug-in is reset, including the one that is not selected, but only the
    // selected one is started. The null plug-ins take part without being recorded.
    EXPECT_EQ(calls, (Calls{L"first:reset", L"second:reset", L"second:init"}));
    // The unknown name is passed over silently, unlike a direct call to a setter, which logs that
    // the plug-in does not exist.
    for (const std::wstring& message : TestSupport::LogMessages(log))
        EXPECT_EQ(message.find(L"nothing of that name"), std::wstring::npos) << message;

    // Once started, a configured plug-in is started before it is selected.
    manager.GetBaseParams().mouseInput = L"first";
    calls.clear();
    ASSERT_TRUE(manager.Init());
    // The plug-in named first starts twice: once before it is selected, because the manager is
    // already running, and once in the normal start of the selection. A plug-in must therefore
    // cope with a second Init.
    EXPECT_EQ(calls, (Calls{L"first:reset", L"second:reset", L"first:init", L"first:init"}));
    EXPECT_EQ(manager.GetMouseInput(), first.get());
}

// A key plug-in connects to the window's message signal while it starts; a message sent on
// another thread meanwhile reaches receivers that ask the manager for its plug-ins. Those
// questions are answered while the plug-in starts, not after it.
TEST(InputManager, PluginsResetAndStartWhileOtherThreadsAskForThePlugins)
{
    Calls calls;
    Engine::InputManager manager;
    const auto key = std::make_shared<KeyPlugin>(L"key", calls);
    const auto mouse = std::make_shared<MousePlugin>(L"mouse", calls);
    manager.AddKeyInput(key);
    manager.AddMouseInput(mouse);

    // Futures of std::async wait for their thread when they end, so they are kept until the end.
    std::vector<std::future<Engine::IMouseInput*>> questions;
    std::vector<bool> answeredInTime;
    // Runs on the thread that is inside Init and asks from another one. If the manager held a lock
    // over the call that GetMouseInput also needs, the answer could not arrive and the wait would
    // end after ten seconds with false. The time limit turns a deadlock into a failed check.
    key->reachBack = [&] {
        questions.push_back(std::async(std::launch::async, [&] { return manager.GetMouseInput(); }));
        answeredInTime.push_back(questions.back().wait_for(std::chrono::seconds(10)) == std::future_status::ready);
    };
    ASSERT_TRUE(manager.Init());
    // Once started, Init starts the configured plug-in again before selecting it.
    ASSERT_TRUE(manager.Init());

    // Five questions are asked: the first Init resets and starts the key plug-in, which makes two,
    // and the second resets it, starts it before selecting it and starts it again, which makes
    // three.
    EXPECT_EQ(answeredInTime, (std::vector<bool>{true, true, true, true, true}));
    // Each answer is the selected mouse plug-in, so the other threads did not see an empty or
    // half-changed selection.
    for (auto& question : questions)
        EXPECT_EQ(question.get(), mouse.get());
}

TEST(InputManager, SelectingAnUnknownNameKeepsTheSelection)
{
    TestSupport::AllLogLevels levels;
    Engine::LogCapture log;
    Engine::InputManager manager;
    // A failed selection returns false and logs, but does not throw, and the earlier plug-in stays
    // in use.
    EXPECT_FALSE(manager.SetJoyInput(L"stick", true));
    EXPECT_EQ(manager.GetJoyInput()->GetName(), L"NULLJoyInput");
    EXPECT_TRUE(Logged(log, L"Engine::InputManager::SetJoyInput IJoyInput stick does not exist!"));

    // Selecting by name also writes the name into the settings here. Before this call the null
    // plug-in was selected while the configured name was empty.
    EXPECT_TRUE(manager.SetKeyInput(L"NULLKeyInput", true));
    EXPECT_EQ(manager.GetBaseParams().keyInput, L"NULLKeyInput");
    EXPECT_TRUE(Logged(log, L"Engine::InputManager::SetKeyInput NULLKeyInput set!"));
}

TEST(InputManager, UpdateReachesEveryRegisteredPluginKindByKindInNameOrder)
{
    Calls calls;
    Engine::InputManager manager;
    // Added in reverse order on purpose, so the result shows sorting by name and not the order of
    // registration.
    manager.AddKeyInput(std::make_shared<KeyPlugin>(L"keyB", calls));
    manager.AddKeyInput(std::make_shared<KeyPlugin>(L"keyA", calls));
    manager.AddMouseInput(std::make_shared<MousePlugin>(L"mouse", calls));
    manager.AddJoyInput(std::make_shared<JoyPlugin>(L"joy", calls));

    manager.Update(0.1f);
    // The kinds follow in the order mouse, key, joystick. Both key plug-ins are updated although
    // only one is selected.
    EXPECT_EQ(calls, (Calls{L"mouse:update", L"keyA:update", L"keyB:update", L"joy:update"}));
}

TEST(InputManager, SavesItsSettingsInOrder)
{
    Engine::InputManager manager;
    // An empty node has none of the attributes, so the defaults stay and are what gets saved.
    manager.Load(Node(L"INPUT"));
    Node saved(L"INPUT");
    manager.Save(saved);
    // Flags are written as 0 or 1. The names are empty because only null plug-ins are present and
    // nothing was selected by name.
    EXPECT_EQ(AttributesOf(saved),
              (std::vector<std::wstring>{L"MOUSE_INPUT=", L"KEY_INPUT=", L"JOY_INPUT=", L"SCAN_DBL_CLICKS=0",
                                         L"USE_SYSTEM_DBL_CLICK_TIME=1", L"DBL_CLICK_TIME=250"}));
    EXPECT_TRUE(saved.GetChildNodes().empty());
}

// A plug-in's settings block with one key.
class CountParams final : public Engine::IInputParams {
public:
    // The name given here is also the name of the child node that the block is loaded from and
    // saved to.
    CountParams() : IInputParams(L"CountParams") {}
    bool Load(const Node& node) override { return node.GetAttribute(count, L"COUNT"); }
    void Save(Node& node) const override { node.AddAttribute(Attribute(L"COUNT", count)); }
    // Starts at 1, which differs from the loaded 7, 9 and 5, so a changed count proves that Load
    // ran.
    std::int32_t count = 1;
};

TEST(InputBaseParams, ABlockRegisteredLaterStillFindsItsSettings)
{
    Engine::InputBaseParams params;
    Node config(L"INPUT");
    config.AddAttribute(Attribute(L"SCAN_DBL_CLICKS", true));
    config.AddAttribute(Attribute(L"DBL_CLICK_TIME", 400u));
    // Refers to the node inside config, so the change of COUNT further down alters the tree that
    // is loaded the second time.
    Node& child = config.AddChild(Node(L"CountParams"));
    child.AddAttribute(Attribute(L"COUNT", 7));
    params.Load(config);
    EXPECT_TRUE(params.scanDoubleClicks);
    // The attribute is missing from the node, so the default remains.
    EXPECT_TRUE(params.useSystemDoubleClickTime);
    EXPECT_EQ(params.doubleClickTime, 400u);

    const auto block = std::make_shared<CountParams>();
    params.AddPluginParams(block);
    // The block did not exist when the settings were loaded. They keep the child node's content
    // and pass it to the block on registration, so plug-ins may be added before or after loading.
    EXPECT_EQ(block->count, 7);

    // Registered blocks load and save under their names.
    child.FindAttribute(L"COUNT")->SetText(L"9");
    params.Load(config);
    EXPECT_EQ(block->count, 9);
    Node saved(L"INPUT");
    params.Save(saved);
    ASSERT_EQ(saved.GetChildNodes().size(), 1u);
    EXPECT_EQ(AttributesOf(*saved.GetChild(L"CountParams")), (std::vector<std::wstring>{L"COUNT=9"}));

    // Blocks are removed by address, not by name. After that, saving writes no child node for it.
    params.RemovePluginParams(block.get());
    Node empty(L"INPUT");
    params.Save(empty);
    EXPECT_TRUE(empty.GetChildNodes().empty());
}

// A plug-in owns its block and may outlive the settings; a block that ended is no longer
// loaded or saved, and the settings never reach into it.
TEST(InputBaseParams, ABlockThatEndedLeavesTheSettings)
{
    Engine::InputBaseParams params;
    auto kept = std::make_shared<CountParams>();
    // Two blocks may share a name, and the child node of that name is loaded into the one that is
    // left.
    auto ended = std::make_shared<CountParams>();
    params.AddPluginParams(kept);
    params.AddPluginParams(ended);
    // This was the only owning pointer, as the settings do not keep a block alive, so the block
    // ends here while still registered.
    ended.reset();

    Node config(L"INPUT");
    config.AddChild(Node(L"CountParams")).AddAttribute(Attribute(L"COUNT", 5));
    params.Load(config);
    EXPECT_EQ(kept->count, 5);
    Node saved(L"INPUT");
    params.Save(saved);
    // One child and not two: the ended block is skipped when saving, without having been removed
    // first.
    EXPECT_EQ(saved.CountChildren(L"CountParams"), 1u);
}

TEST(NULLInputs, AnswerAsIfNothingWereEverPressed)
{
    Engine::InputManager manager;
    // The references point at plug-ins registered with the manager, so it has to live as long as
    // they are used.
    Engine::IMouseInput& mouse = *manager.GetMouseInput();
    Engine::IKeyInput& keys = *manager.GetKeyInput();
    Engine::IJoyInput& joy = *manager.GetJoyInput();
    EXPECT_TRUE(mouse.Init());
    EXPECT_TRUE(keys.Init());
    EXPECT_TRUE(joy.Init());
    EXPECT_EQ(&mouse.GetState(false), &mouse.GetState(true));
    EXPECT_EQ(&keys.GetState(false), &keys.GetState(true));
    EXPECT_EQ(joy.GetJoystickCount(), 0);
    // Any name and any index lead to the same state, even though the count is 0, so callers need
    // not check for a joystick first.
    EXPECT_EQ(&joy.GetState(L"any", false), &joy.GetStateByIndex(3, true));
    EXPECT_EQ(joy.GetState(L"any", false).GetName(), L"JoyState");
    EXPECT_FALSE(keys.IsVirtualKeyboard());
    // The request is accepted but has no effect: the null plug-in goes on reporting no virtual
    // keyboard.
    keys.SetVirtualKeyboard(true);
    EXPECT_FALSE(keys.IsVirtualKeyboard());

    EXPECT_EQ(mouse.GetDoubleClickTime(), 250u);
    manager.GetBaseParams().doubleClickTime = 600;
    // While the system time is in use, the configured 600 is ignored and the answer stays 250.
    // Once the flag is off, the plug-in reads the manager's settings at the time of the call, so
    // the change counts without another Init.
    EXPECT_EQ(mouse.GetDoubleClickTime(), 250u);
    manager.GetBaseParams().useSystemDoubleClickTime = false;
    EXPECT_EQ(mouse.GetDoubleClickTime(), 600u);
}

} // namespace
