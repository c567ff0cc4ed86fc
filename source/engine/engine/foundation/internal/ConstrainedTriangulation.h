#pragma once

#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/TRIANGLE.h"

namespace Engine::internal {

// Appends the triangles of a constrained Delaunay triangulation of the closed outline (the
// last point joins the first), corners counterclockwise. Only triangles inside the outline
// are kept, with even-odd filling where it crosses itself. Fewer than three distinct points,
// or points on one line, give none.
void TriangulateOutline(const std::vector<cml::vector2f>& outline, std::vector<TRIANGLE<float>>& triangles);

} // namespace Engine::internal
