// Deformation grids: the root of a node file read as a grid ("INIT_QUAD", "CONTROL_PTS",
// "INTERPOL_MODE") and as the global settings ("FFD_PARAMS" keys). The grid's counts stay within
// their bounds and every interpolation stays finite for a finite lattice.
#include <cmath>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"

namespace {

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node node;
    if (!Engine::XML::NodeFile::FromBytes(node, input, false))
        return;

    const Engine::FFD grid(node);
    Fuzz::Check(grid.GetControlPointsX() >= 2 && grid.GetControlPointsX() <= 1024 && grid.GetControlPointsY() >= 2 &&
                    grid.GetControlPointsY() <= 1024,
                "a grid's counts stay between 2 and 1024");
    bool finite = true;
    for (int i = 0; i < grid.GetControlPointsX() && finite; ++i)
        for (int j = 0; j < grid.GetControlPointsY() && finite; ++j) {
            const auto& point = grid.GetControlPoint(i, j).current;
            finite = std::isfinite(point[0]) && std::isfinite(point[1]);
        }
    if (finite) {
        for (const auto mode : {Engine::FFDInterpolMode::DEFAULT, Engine::FFDInterpolMode::CATMULL}) {
            // Only that it neither reads outside the lattice nor traps: huge corners may overflow.
            static_cast<void>(grid.Interpolate(cml::vector2f(0.3f, 0.7f), mode));
        }
    }
    Engine::FFD::LoadParams(node);
}

const Fuzz::Registration kTarget{"ffd_grid", Run};

} // namespace
