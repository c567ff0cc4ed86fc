#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Sensitivity.h"
#include "engine/engine/input/AxisPair.h"

namespace Engine {

// Mouse axes that must move in their listed directions.
struct MouseAxisKombo {
    // The defaults, with the default curve.
    MouseAxisKombo();

    std::vector<AxisPair> axes;
    Sensitivity<float> curve;

    // The defaults and the default curve, then the text values, "SENSITIVITY".
    void Load(const XML::Node& node);
    void Save(XML::Node& node) const;
};

} // namespace Engine
