#pragma once

#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/NULLKeyState.h"

namespace Engine {

// Stands in, named "NULLKeyInput", while no key back-end is installed: starts, reports nothing
// and sends nothing. Both banks share its one null state.
class NULLKeyInput final : public IKeyInput {
public:
    explicit NULLKeyInput(InputBaseParams* params);
    ~NULLKeyInput() override;

    bool Init() override { return true; }
    KeyState& GetState(const bool&) override { return m_state; }
    bool IsVirtualKeyboard() override { return false; }
    void SetVirtualKeyboard(const bool&) override {}

private:
    NULLKeyState m_state;
};

} // namespace Engine
