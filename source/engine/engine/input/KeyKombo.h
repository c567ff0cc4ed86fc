#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Sensitivity.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/InputMode.h"

namespace Engine {

// Keys that must be down, pressed or up, or a typed character (InputMode).
struct KeyKombo {
    // The defaults, with the default curve.
    KeyKombo();

    std::int32_t mode = InputMode::DOWN;
    std::vector<VirtualKeyCode::Enumeration> keys;
    // The listed keys and no others.
    bool onlyThese = true;
    Sensitivity<float> curve;

    // The defaults and the default curve, then the text values, "SENSITIVITY", "INPUT_MODE", "ONLY_THESE".
    void Load(const XML::Node& node);
    void Save(XML::Node& node) const;
};

} // namespace Engine
