#pragma once

#include <cstdint>

namespace Engine {
class GUIWindow;
}

namespace Mahjongg {

// Buttons cloned from one prefab into a panel all sit where the prefab sits: the row'th goes
// its own height further down, in its look and in every shape it blends to.
void PlaceInColumn(Engine::GUIWindow& button, std::int32_t row);

} // namespace Mahjongg
