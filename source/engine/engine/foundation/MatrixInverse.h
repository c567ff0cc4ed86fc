#pragma once

#include "engine/engine/foundation/Cml.h"

namespace Engine::MyMath {

// The inverse by cofactors over the determinant. False, with the inverse left alone, when
// the determinant is 0.
bool Invert3x3(const cml::matrix33f& matrix, cml::matrix33f& inverse);

} // namespace Engine::MyMath
