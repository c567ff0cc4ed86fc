#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Sensitivity.h"
#include "engine/engine/input/InputMode.h"
#include "engine/engine/input/MouseButton.h"

namespace Engine {

// Mouse buttons that must be down, have gone down or be up (InputMode).
struct MouseButtonKombo {
    // The defaults, with the default curve.
    MouseButtonKombo();

    std::int32_t mode = InputMode::DOWN;
    std::vector<MouseButton::Enumeration> buttons;
    bool onlyThese = true;
    Sensitivity<float> curve;

    // The defaults and the default curve, then the text values, "SENSITIVITY", "INPUT_MODE", "ONLY_THESE".
    void Load(const XML::Node& node);
    void Save(XML::Node& node) const;
};

} // namespace Engine
