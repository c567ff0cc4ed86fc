#pragma once
// Key and mouse plug-ins for tests of what listens to input: keys are pressed, released and
// typed by call, on the selected bank, as a key back-end would, and the virtual keyboard stops
// key combinations as it does there.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/input/NULLMouseState.h"
#include "engine/engine/input/ProcessedList.h"

namespace TestSupport {

// Keys are down while pressed; the times are 1 ms for a key in the state it is asked about.
class TestKeyState final : public Engine::KeyState {
public:
    std::int32_t DownTime(std::uint32_t key) const override { return IsDown(key) ? 1 : 0; }
    bool IsAnyKeyDown() const override { return CountAll() > 0; }
    bool WasPressed(std::uint32_t key) const override { return IsDown(key); }
    bool AnyPressed() const override { return IsAnyKeyDown(); }
    std::int32_t UpTime(std::uint32_t key) const override { return IsDown(key) ? 0 : 1; }
    bool AreAllKeysUp() const override { return CountAll() == 0; }
    bool AreKeysDownOnePressed(Engine::KeyList keys, const bool& exact) const override
    {
        return AreKeysDown(keys, exact) && !keys.empty();
    }
    bool AreKeysDown(Engine::KeyList keys, const bool& exact) const override
    {
        return static_cast<std::size_t>(CountDown(keys)) == keys.size() && (!exact || CountAll() == keys.size());
    }
    bool AreKeysUp(Engine::KeyList keys, const bool& exact) const override
    {
        return CountDown(keys) == 0 && (!exact || m_down.size() - CountAll() == keys.size());
    }
    std::int32_t CountPressed(Engine::KeyList keys) const override { return CountDown(keys); }
    std::int32_t CountDown(Engine::KeyList keys) const override
    {
        return static_cast<std::int32_t>(
            std::count_if(keys.begin(), keys.end(), [&](auto key) { return IsDown(static_cast<std::uint32_t>(key)); }));
    }

    // False when the key was down already.
    bool Press(std::uint32_t key)
    {
        if (key >= m_down.size() || m_down[key])
            return false;
        m_down[key] = true;
        return true;
    }
    bool Release(std::uint32_t key)
    {
        if (!IsDown(key))
            return false;
        m_down[key] = false;
        return true;
    }
    void ReleaseAll() { m_down.fill(false); }

private:
    bool IsDown(std::uint32_t key) const { return key < m_down.size() && m_down[key]; }
    std::size_t CountAll() const { return static_cast<std::size_t>(std::count(m_down.begin(), m_down.end(), true)); }

    std::array<bool, 256> m_down{};
};

class TestKeyInput final : public Engine::IKeyInput {
public:
    TestKeyInput() : IKeyInput(L"TestKeyInput", nullptr) {}
    bool Init() override { return true; }
    Engine::KeyState& GetState(const bool& bank) override { return m_states[bank ? 1 : 0]; }
    bool IsVirtualKeyboard() override { return Selected().IsVirtualKeyboard(); }
    // Both banks, as the key back-end keeps it; told once per change.
    void SetVirtualKeyboard(const bool& on) override
    {
        if (m_states[0].IsVirtualKeyboard() == on && m_states[1].IsVirtualKeyboard() == on)
            return;
        m_states[0].SetVirtualKeyboard(on);
        m_states[1].SetVirtualKeyboard(on);
        SelectedSignals().VirtualKeyboard.emit(on);
    }

    // KeyDown on the first press, KeyHold on every press.
    void KeyPressed(std::uint32_t key)
    {
        const auto code = static_cast<Engine::VirtualKeyCode::Enumeration>(key);
        TestKeyState& state = Selected();
        if (state.Press(key)) {
            Engine::ProcessedList processed(L"KEYDOWN");
            SelectedSignals().KeyDown.emit(state, code, processed);
        }
        Engine::ProcessedList processed(L"KEYHOLD");
        SelectedSignals().KeyHold.emit(state, code, processed);
    }
    void KeyReleased(std::uint32_t key)
    {
        TestKeyState& state = Selected();
        if (!state.Release(key))
            return;
        Engine::ProcessedList processed(L"KEYUP");
        SelectedSignals().KeyUp.emit(state, static_cast<Engine::VirtualKeyCode::Enumeration>(key), processed);
    }
    void CharacterTyped(wchar_t character)
    {
        Engine::ProcessedList processed(L"KEYTYPED");
        SelectedSignals().KeyTyped.emit(Selected(), character, processed);
    }

private:
    TestKeyState& Selected() { return m_states[GetBank() ? 1 : 0]; }

    std::array<TestKeyState, 2> m_states;
};

class TestMouseInput final : public Engine::IMouseInput {
public:
    TestMouseInput() : IMouseInput(L"TestMouseInput", nullptr) {}
    bool Init() override { return true; }
    Engine::MouseState& GetState(const bool&) override { return m_state; }
    std::uint32_t GetDoubleClickTime() override { return 500; }

private:
    Engine::NULLMouseState m_state;
};

} // namespace TestSupport
