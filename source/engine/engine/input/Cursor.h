#pragma once

#include <atomic>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

// The cursor device: its position in pixels and the length of the last input step. Read by the
// text macros and the statistics overlay from any loop.
class Cursor : public SigSlot::has_slots {
public:
    Cursor();
    ~Cursor() override;

    bool Init();

    // Seconds; written by every input step.
    void SetTimeStep(float step) { m_timeStep.store(step); }
    float GetTimeStep() const { return m_timeStep.load(); }

    void SetPosition(const cml::vector2f& position);
    cml::vector2f GetPosition() const;

private:
    std::atomic<float> m_timeStep{0.0f};
    std::atomic<float> m_x{0.0f};
    std::atomic<float> m_y{0.0f};
};

} // namespace Engine
