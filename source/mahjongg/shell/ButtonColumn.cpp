/*
 * Moves a button down its column by shifting its current shape and its shape goals by the same
 * rule.
 */
#include "mahjongg/shell/ButtonColumn.h"

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIShape.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Mahjongg {

void PlaceInColumn(Engine::GUIWindow& button, std::int32_t row)
{
    // Corners at y 0.10 and 0.15 with row 2 give a shift of 0.10; row 0 stays put. The shift adds
    // to the present position, so a second call moves the button again.
    const auto shift = [row](Engine::GUIShape& shape) {
        Engine::QUAD<float> quad = shape.GetRelativ(0);
        const float down = static_cast<float>(row) * (quad.c3[1] - quad.c0[1]);
        for (cml::vector2f* corner : {&quad.c0, &quad.c1, &quad.c2, &quad.c3})
            (*corner)[1] += down;
        shape.SetRelativ(quad);
    };
    shift(button.GetActualState().Shape());
    for (const auto& [name, goal] : button.GetShapeGoals()) {
        if (goal)
            shift(*goal);
    }
    button.SetDirty(true, true, true, true, false);
}

} // namespace Mahjongg
