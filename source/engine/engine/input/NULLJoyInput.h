#pragma once

#include "engine/engine/input/IJoyInput.h"
#include "engine/engine/input/NULLJoyState.h"

namespace Engine {

// The joystick plug-in, named "NULLJoyInput": there is no joystick back-end. It starts, counts
// no joystick and answers every joystick with its one null state.
class NULLJoyInput final : public IJoyInput {
public:
    explicit NULLJoyInput(InputBaseParams* params);
    ~NULLJoyInput() override;

    bool Init() override { return true; }
    int GetJoystickCount() override { return 0; }
    JoyState& GetState(const std::wstring&, const bool&) override { return m_state; }
    JoyState& GetStateByIndex(int, const bool&) override { return m_state; }

private:
    NULLJoyState m_state;
};

} // namespace Engine
