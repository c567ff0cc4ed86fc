/*
 * Fills a tutorial request from the attributes of one XML node, so loading a second node into the
 * same object overlays the first.
 */
#include "misc/TutorialStartParams.h"

#include "engine/engine/foundation/Node.h"

namespace Misc {

void TutorialStartParams::Load(const Engine::XML::Node& node)
{
    node.GetAttribute(NAME, L"NAME");
    node.GetAttribute(PRIORITY, L"PRIORITY");
    node.GetAttribute(PAUSE_ACTUAL_TUTORIAL, L"PAUSE_ACTUAL_TUTORIAL");
    node.GetAttribute(OVERRIDE_SHOWN, L"OVERRIDE_SHOWN");
    node.GetAttribute(OVERRIDE_CAN_SHOW, L"OVERRIDE_CAN_SHOW");
}

} // namespace Misc
