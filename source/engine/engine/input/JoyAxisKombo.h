#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Sensitivity.h"
#include "engine/engine/input/AxisPair.h"

namespace Engine {

// Axes of the named joystick that must move in their listed directions.
struct JoyAxisKombo {
    // The defaults, with the default curve.
    JoyAxisKombo();

    std::wstring joystick;
    std::vector<AxisPair> axes;
    Sensitivity<float> curve;

    // The defaults and the default curve, then the text values, "SENSITIVITY", "JOYSTICK".
    void Load(const XML::Node& node);
    void Save(XML::Node& node) const;
};

} // namespace Engine
