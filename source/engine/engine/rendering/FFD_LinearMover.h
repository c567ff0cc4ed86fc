#pragma once

#include <memory>

#include "engine/engine/foundation/LinearInterpolation.h"
#include "engine/engine/rendering/FFD_Mover.h"

namespace Engine {

// Slides the whole lattice from the current quad to a new one along a straight interpolation,
// at a fixed speed or at pixels per second of the quad's centre, optionally in fixed steps. The
// control points keep the quad's shape at every moment.
class FFD_LinearMover : public FFD_Mover {
public:
    using Interpolator = LinearInterpolation<QUAD<float>, float>;

    // Rests on the grid's corner quad.
    FFD_LinearMover(std::shared_ptr<FFD> grid, float speed, bool speedByDistance, float timeStep);
    ~FFD_LinearMover() override;

    // "SPEED", "SPEED_BY_DISTANCE" and "TIMESTEP" (one value, or a and b for a / b).
    bool Load(const XML::Node& node) override;
    std::shared_ptr<FFD_Mover> CloneForGrid(std::shared_ptr<FFD> grid) const override;
    void Update(const double& elapsed) override;
    // A target equal to the current one changes nothing, so a window may set its quad every
    // frame. A speed of 0 makes every call a snap.
    void SetQuad(const QUAD<float>& quad, bool snap) override;
    QUAD<float> GetQuad() const override { return m_interpolator.GetValue(); }
    bool IsMoving() const override { return m_interpolator.position < 1.0f; }

    // Snaps onto the quad of the grid's corner rest positions.
    void InitFromGrid();

    const Interpolator& GetInterpolator() const { return m_interpolator; }
    float GetSpeed() const { return m_speed; }
    bool GetSpeedByDistance() const { return m_speedByDistance; }
    float GetTimeStep() const { return m_timeStep; }

private:
    Interpolator m_interpolator;
    bool m_speedByDistance;
    // Movements per second, or pixels per second with speed by distance.
    float m_speed;
    // Seconds; not positive: no fixed step.
    float m_timeStep;
    float m_accumulator = 0.0f;
};

} // namespace Engine
