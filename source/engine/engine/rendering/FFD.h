#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/EnumNames.h"
#include "engine/engine/resources/StartOptions.h"

namespace Engine {
namespace XML {
class Node;
}
template <typename T>
class QUAD;

struct FFDInterpolMode : EnumNames<FFDInterpolMode> {
    ENGINE_ENUM_MEMBERS(DEFAULT = 0, LINEAR = 1, CATMULL = 2);
};

// One lattice entry.
struct FFD_ControlPoint {
    // Where the point sits when the net is at rest; movers anchor springs here.
    cml::vector2f rest{0.0f, 0.0f};
    // The deformed position.
    cml::vector2f current{0.0f, 0.0f};
    // Place in the unit square of the undeformed lattice.
    cml::vector2f relative{0.0f, 0.0f};
};

// Free-form deformation: a lattice of control points placed on a quad, and the process-wide
// settings of the spring movers and of drawing through
// the deformation matrix texture. Set during start-up and by the console on whatever thread runs
// it, read by the loops: each value is an atomic of its own.
class FFD {
public:
    struct GlobalParams {
        // Fixed integration step of the spring movers, seconds.
        std::atomic<double> timeStep{1.0 / 60.0};
        std::atomic<float> maxAcceleration{100000.0f};
        std::atomic<float> maxVelocity{10000.0f};
        std::atomic<float> damping{5.0f};
        // Whether drawing through the matrix texture is allowed ("USE_FFD").
        std::atomic<bool> useFFD{true};

        GlobalParams() = default;
        // Value by value.
        GlobalParams(const GlobalParams& other) { *this = other; }
        GlobalParams& operator=(const GlobalParams& other);
    };

    static GlobalParams& GetGlobalParams();

    // A 3 x 3 lattice on the all-zero quad.
    FFD();
    // "INIT_QUAD" (first child), "CONTROL_PTS" (x and y, a missing y repeats x) and
    // "INTERPOL_MODE".
    explicit FFD(const XML::Node& node);
    FFD(int pointsX, int pointsY, const QUAD<float>& quad);

    int GetControlPointsX() const { return m_pointsX; }
    int GetControlPointsY() const { return m_pointsY; }
    int GetCellsX() const { return m_pointsX - 1; }
    int GetCellsY() const { return m_pointsY - 1; }
    FFDInterpolMode::Enumeration GetInterpolMode() const { return m_mode; }
    // Control point (i, j), 0 <= i < points x, 0 <= j < points y. The table is built once by
    // the constructor, so references into it stay valid for the grid's lifetime.
    FFD_ControlPoint& GetControlPoint(int i, int j) { return m_table[Index(i)][Index(j)]; }
    const FFD_ControlPoint& GetControlPoint(int i, int j) const { return m_table[Index(i)][Index(j)]; }

    // Set whenever a point moved; cleared once the lattice was published.
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    // "FFD_TIMESTEPS", "FFD_MAX_ACC", "FFD_MAX_VEL", "FFD_DAMPING" and "USE_FFD" (on unless the
    // value is exactly "0"); other keys are ignored.
    static void ApplyParams(const StartOptions& options);
    // The init file's "FFD_PARAMS" node; a missing key keeps its setting.
    static void LoadParams(const XML::Node& node);

private:
    // Two entries of margin on every side hold extrapolated border points.
    static constexpr int kMargin = 2;
    static std::size_t Index(int index) { return static_cast<std::size_t>(index + kMargin); }

    void SetCounts(int pointsX, int pointsY);
    void Place(const QUAD<float>& quad);

    std::vector<std::vector<FFD_ControlPoint>> m_table;
    int m_pointsX = 3;
    int m_pointsY = 3;
    FFDInterpolMode::Enumeration m_mode = FFDInterpolMode::CATMULL;
    bool m_changed = true;
};

} // namespace Engine
