#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// What a window is: a plain window or one of the widgets. Code that looks for a kind of widget
// among windows tests it.
struct GUIWindowType : EnumNames<GUIWindowType> {
    ENGINE_ENUM_MEMBERS(WINDOW, CHECKBOX, PROGRESSBAR, SLIDER, PANEL, CHOOSEPANEL, TOOLTIP);
};

} // namespace Engine
