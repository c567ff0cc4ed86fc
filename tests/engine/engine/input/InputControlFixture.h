/*
 * Puts the engine's input system under a test's control and feeds it device events by plain calls.
 * A test calls the scripted mouse, which updates its state and then raises the signal of the
 * current bank; the controller manager listens and checks its controls against that state. The
 * fixture installs the key and mouse inputs on the shared engine before each test and puts the
 * null inputs back afterwards. Since the engine and its manager outlive a test, the manager is
 * emptied at both ends. In every event the state has to be complete before the signal is raised,
 * because listeners read it during the call.
 */
#pragma once
// The engine's controller manager on test key and mouse plug-ins that the tests drive by call.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/input/MouseState.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/EngineReset.h"
#include "support/MakeNode.h"
#include "support/TestInputs.h"

namespace InputTests {

// Buttons go down and up by call; the axes move by the pass sums.
class ScriptedMouseState final : public Engine::MouseState {
public:
    using Button = Engine::MouseButton::Enumeration;

    bool IsButtonDown(Button b) const override { return Valid(b) && m_down[b]; }
    bool IsAnyButtonDown() const override { return Count() > 0; }
    bool IsButtonUp(Button b) const override { return !IsButtonDown(b); }
    bool AreAllButtonsUp() const override { return Count() == 0; }
    bool WentDown(Button b) const override { return Valid(b) && m_wentDown[b]; }
    bool AnyWentDown() const override
    {
        for (bool went : m_wentDown)
            if (went)
                return true;
        return false;
    }
    // With exact set, the number of buttons down must equal the length of the list, so one more
    // pressed button makes it fail. An empty list then matches only when nothing is down; without
    // exact it matches in any case.
    bool AreButtonsDown(Engine::MouseButtonList buttons, const bool& exact) const override
    {
        for (Button b : buttons)
            if (!IsButtonDown(b))
                return false;
        return !exact || Count() == buttons.size();
    }
    // One button of the list must have gone down in this pass, so a combination that is merely
    // held gives false, and so does an empty list.
    bool AreButtonsDownOneWentDown(Engine::MouseButtonList buttons, const bool& exact) const override
    {
        if (!AreButtonsDown(buttons, exact))
            return false;
        for (Button b : buttons)
            if (WentDown(b))
                return true;
        return false;
    }
    // The exact flag has no effect here: buttons outside the list may be down without changing the
    // answer.
    bool AreButtonsUp(Engine::MouseButtonList buttons, const bool&) const override
    {
        for (Button b : buttons)
            if (IsButtonDown(b))
                return false;
        return true;
    }
    bool GetAxisValues(Engine::AxisList axes, float* smallest, float* largest, float* smallestMagnitude,
                       float* largestMagnitude, float* position) const override
    {
        return ComputeAxisValues(axes, smallest, largest, smallestMagnitude, largestMagnitude, position);
    }
    bool IsAxisMoving(Engine::AxisList axes) const override { return ComputeAxisMoving(axes); }

    void Press(Button b)
    {
        m_down[b] = true;
        m_wentDown[b] = true;
    }
    void Release(Button b)
    {
        // Both flags are cleared, so a button released in the pass it was pressed in no longer
        // counts as having gone down.
        m_down[b] = false;
        m_wentDown[b] = false;
    }
    void NewPass()
    {
        // Only what belongs to a single pass is reset. Buttons that are down stay down until
        // Release.
        m_wentDown.fill(false);
        ClearDeltas();
    }

private:
    // Queries about a button outside 0 to 7 give false instead of reading past the arrays.
    static bool Valid(Button b) { return b >= 0 && b < 8; }
    std::size_t Count() const
    {
        std::size_t n = 0;
        for (bool down : m_down)
            n += down ? 1 : 0;
        return n;
    }

    std::array<bool, 8> m_down{};
    std::array<bool, 8> m_wentDown{};
};

// Double-click time 250 ms, as the null mouse has; records where the system pointer was put.
class ScriptedMouseInput final : public Engine::IMouseInput {
public:
    ScriptedMouseInput() : IMouseInput(L"ScriptedMouseInput", nullptr) {}
    bool Init() override { return true; }
    // Both banks share the one state, so the flag is ignored.
    Engine::MouseState& GetState(const bool&) override { return state; }
    std::uint32_t GetDoubleClickTime() override { return 250; }
    // The request is only noted down. The scripted state keeps its position, so a cursor moving
    // the pointer does not cause new mouse input.
    void SetCursorPosition(const int& x, const int& y) override { pointerMoves.emplace_back(x, y); }

    // The events as a mouse back-end sends them.
    void ButtonDown(Engine::MouseButton::Enumeration button)
    {
        // The new pass must begin before the press, or it would wipe the went-down flag just set.
        // It also clears the last movement, so a press ends any axis movement.
        state.NewPass();
        state.Press(button);
        Engine::ProcessedList processed(L"BUTTONDOWN");
        GetSignals(GetBank()).ButtonDown.emit(state, button, processed);
    }
    void ButtonUp(Engine::MouseButton::Enumeration button)
    {
        state.NewPass();
        state.Release(button);
        Engine::ProcessedList processed(L"BUTTONUP");
        GetSignals(GetBank()).ButtonUp.emit(state, button, processed);
    }
    void Move(int dx, int dy)
    {
        state.NewPass();
        // Deltas add up within a pass, so without the new pass above, two moves of 4 would read as
        // 8.
        state.AddDeltas({dx, dy, 0});
        Engine::ProcessedList processed(L"MOVE");
        GetSignals(GetBank()).Move.emit(state, processed);
    }

    ScriptedMouseState state;
    std::vector<std::pair<int, int>> pointerMoves;
};

// A node tree from node-file text.
using TestSupport::ParseNode;

class InputControlTest : public ::testing::Test {
protected:
    InputControlTest()
        : engine(Engine::MyEngine::Instance())
        , manager(*engine.GetInputControllerManager())
        , keys(std::make_shared<TestSupport::TestKeyInput>())
        , mouse(std::make_shared<ScriptedMouseInput>())
    {
        Engine::InputManager& inputs = *engine.GetInputManager();
        // Inputs are selected by name, so both must be added before they can be chosen.
        inputs.AddKeyInput(keys);
        inputs.AddMouseInput(mouse);
        inputs.SetKeyInput(keys->GetName(), false);
        inputs.SetMouseInput(mouse->GetName(), false);
        manager.Clear();
        // A test may have switched this off on the shared manager, so it is set again for every
        // test. With it on, controls are checked while the event is being delivered.
        manager.SetCheckOnEvent(true);
        manager.Init();
    }
    ~InputControlTest() override
    {
        // The manager lets go of the inputs' signals before the inputs are removed and the null
        // ones take over.
        manager.Disconnect();
        manager.Clear();
        Engine::InputManager& inputs = *engine.GetInputManager();
        inputs.RemoveKeyInput(keys);
        inputs.RemoveMouseInput(mouse);
        inputs.SetKeyInput(L"NULLKeyInput", false);
        inputs.SetMouseInput(L"NULLMouseInput", false);
    }

    // Loads "<INPUT>...controls...</INPUT>".
    void LoadControls(const std::wstring& controls)
    {
        // Controls are added to those already loaded. A second call keeps the earlier ones, and a
        // name already in use is not replaced.
        manager.Load(ParseNode(L"<INPUT>" + controls + L"</INPUT>"));
    }
    Engine::InputControl& Control(const std::wstring& name)
    {
        auto control = manager.GetInputControl(name);
        EXPECT_TRUE(control) << "no control " << std::string(name.begin(), name.end());
        return *control;
    }
    Engine::KeyState& KeyState() { return keys->GetState(false); }

    Engine::MyEngine& engine;
    Engine::InputControllerManager& manager;
    std::shared_ptr<TestSupport::TestKeyInput> keys;
    std::shared_ptr<ScriptedMouseInput> mouse;
};

} // namespace InputTests
