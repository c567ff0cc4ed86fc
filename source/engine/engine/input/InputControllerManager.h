#pragma once

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

// Runs the input controls, which turn key and mouse signals into actions. Input controls are
// not part of the engine yet: starting succeeds and the step has nothing to run.
class InputControllerManager : public SigSlot::has_slots {
public:
    InputControllerManager();
    ~InputControllerManager() override;

    bool Init();
    // The input step.
    void Update(const float& step);
};

} // namespace Engine
