#pragma once

#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/NULLMouseState.h"

namespace Engine {

// Stands in, named "NULLMouseInput", while no mouse back-end is installed: starts, reports
// nothing and sends nothing. Both banks share its one null state.
class NULLMouseInput final : public IMouseInput {
public:
    explicit NULLMouseInput(InputBaseParams* params);
    ~NULLMouseInput() override;

    bool Init() override { return true; }
    MouseState& GetState(const bool&) override { return m_state; }
    // There is no system to ask: 250 while the settings ask for the system's time.
    std::uint32_t GetDoubleClickTime() override;

private:
    NULLMouseState m_state;
};

} // namespace Engine
