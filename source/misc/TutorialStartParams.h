#pragma once

#include <cstdint>
#include <string>

namespace Engine::XML {
class Node;
}

namespace Misc {

// How a tutorial strip is asked for: its name or one of its aliases; a priority (smaller is
// more important; 0 takes the strip's own); whether it may displace the strip on screen, and
// start although it was shown already or tutorials are switched off.
struct TutorialStartParams {
    std::wstring NAME;
    std::int32_t PRIORITY = 0;
    bool PAUSE_ACTUAL_TUTORIAL = false;
    bool OVERRIDE_SHOWN = false;
    bool OVERRIDE_CAN_SHOW = false;

    // The node's attributes of the same names; a missing one leaves its field.
    void Load(const Engine::XML::Node& node);
};

} // namespace Misc
