#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Sensitivity.h"
#include "engine/engine/input/InputMode.h"
#include "engine/engine/input/JoyButton.h"

namespace Engine {

// Buttons of the named joystick that must be down, have gone down or be up (InputMode).
struct JoyButtonKombo {
    // The defaults, with the default curve.
    JoyButtonKombo();

    std::wstring joystick;
    std::int32_t mode = InputMode::DOWN;
    std::vector<JoyButton::Enumeration> buttons;
    bool onlyThese = true;
    Sensitivity<float> curve;

    // The defaults and the default curve, then the text values, "SENSITIVITY", "JOYSTICK", "INPUT_MODE", "ONLY_THESE".
    void Load(const XML::Node& node);
    void Save(XML::Node& node) const;
};

} // namespace Engine
