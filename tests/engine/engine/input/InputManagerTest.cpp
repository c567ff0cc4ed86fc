#include "engine/engine/input/InputManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/error.h"

namespace {

using Calls = std::vector<std::wstring>;

// Records "<name>:<what>" into a list the test owns.
template <class Base>
class RecordingPlugin : public Base {
public:
    RecordingPlugin(std::wstring name, Calls& calls, bool starts = true)
        : Base(name), m_calls(&calls), m_starts(starts)
    {
    }
    bool Init() override
    {
        m_calls->push_back(this->GetName() + L":init");
        return m_starts;
    }
    void Update(const float&) override { m_calls->push_back(this->GetName() + L":update"); }

private:
    Calls* m_calls;
    bool m_starts;
};

using KeyPlugin = RecordingPlugin<Engine::IKeyInput>;
using MousePlugin = RecordingPlugin<Engine::IMouseInput>;
using JoyPlugin = RecordingPlugin<Engine::IJoyInput>;

std::wstring ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Engine::error& e) {
        return e.message;
    }
    return L"(nothing thrown)";
}

TEST(InputManager, GettersNameTheMissingPlugin)
{
    Engine::InputManager manager;
    EXPECT_EQ(ErrorOf([&] { manager.GetKeyInput(); }), L"No KeyInput assigned");
    EXPECT_EQ(ErrorOf([&] { manager.GetMouseInput(); }), L"No MouseInput assigned");
    EXPECT_EQ(manager.GetJoyInput()->GetName(), L"NullJoyInput");
}

TEST(InputManager, InitNamesTheFirstMissingPluginBeforeStartingAny)
{
    Calls calls;
    Engine::InputManager manager;
    EXPECT_EQ(ErrorOf([&] { manager.Init(); }), L"No MouseInput Plugin attached!");
    manager.AddMouseInput(std::make_shared<MousePlugin>(L"mouse", calls));
    EXPECT_EQ(ErrorOf([&] { manager.Init(); }), L"No KeyInput Plugin attached!");
    EXPECT_TRUE(calls.empty());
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

        EXPECT_EQ(manager.Init(), keyStarts);
        EXPECT_EQ(calls, (Calls{L"mouse:init", L"key:init", L"joy:init"}));
    }
}

TEST(InputManager, TheFirstPluginIsSelectedAndATakenNameThrows)
{
    Calls calls;
    Engine::InputManager manager;
    const auto first = std::make_shared<KeyPlugin>(L"first", calls);
    manager.AddKeyInput(first);
    manager.AddKeyInput(std::make_shared<KeyPlugin>(L"second", calls));
    EXPECT_EQ(manager.GetKeyInput(), first.get());

    EXPECT_EQ(ErrorOf([&] { manager.AddKeyInput(std::make_shared<KeyPlugin>(L"first", calls)); }),
              L"KeyInput \"first\" is already registered");
    EXPECT_EQ(manager.GetKeyInput(), first.get());
}

TEST(InputManager, AJoystickPluginReplacesTheNullOneAndGivesWayToItWhenRemoved)
{
    Calls calls;
    Engine::InputManager manager;
    const auto joy = std::make_shared<JoyPlugin>(L"joy", calls);
    manager.AddJoyInput(joy);
    EXPECT_EQ(manager.GetJoyInput(), joy.get());
    manager.RemoveJoyInput(joy);
    EXPECT_EQ(manager.GetJoyInput()->GetName(), L"NullJoyInput");
}

TEST(InputManager, RemovingTheSelectedPluginLeavesNoneAndFreesItsName)
{
    Calls calls;
    Engine::InputManager manager;
    const auto key = std::make_shared<KeyPlugin>(L"key", calls);
    const auto mouse = std::make_shared<MousePlugin>(L"mouse", calls);
    manager.AddKeyInput(key);
    manager.AddMouseInput(mouse);

    manager.RemoveMouseInput(mouse);
    manager.RemoveKeyInput(key);
    EXPECT_EQ(ErrorOf([&] { manager.GetKeyInput(); }), L"No KeyInput assigned");
    EXPECT_EQ(ErrorOf([&] { manager.GetMouseInput(); }), L"No MouseInput assigned");

    manager.AddKeyInput(std::make_shared<KeyPlugin>(L"key", calls));
    EXPECT_EQ(manager.GetKeyInput()->GetName(), L"key");
}

TEST(InputManager, UpdateReachesEveryRegisteredPlugin)
{
    Calls calls;
    Engine::InputManager manager;
    manager.AddKeyInput(std::make_shared<KeyPlugin>(L"keyB", calls));
    manager.AddKeyInput(std::make_shared<KeyPlugin>(L"keyA", calls));
    manager.AddMouseInput(std::make_shared<MousePlugin>(L"mouse", calls));
    manager.AddJoyInput(std::make_shared<JoyPlugin>(L"joy", calls));

    manager.Update(0.1f);
    EXPECT_EQ(calls, (Calls{L"mouse:update", L"keyA:update", L"keyB:update", L"joy:update"}));
}

} // namespace
