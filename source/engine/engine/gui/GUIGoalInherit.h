#pragma once

#include <string>

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {
namespace XML {
class Node;
}

// Where a field of a goal takes its value from: the goal's own value, the previous goal of the
// window's goal history, the window's actual look, or another goal of the window by name.
struct GUIGoalSource : EnumNames<GUIGoalSource> {
    ENGINE_ENUM_MEMBERS(ORG, LAST, ACTUAL, NAME);
};

// The inherit record of one goal field. A goal node sets it in three steps, later ones winning:
// its "DEFAULT_INHERT" child for every field, a field's own key (source ORG), and the field's
// "<KEY>_INHERT" child.
struct GUIGoalInherit {
    GUIGoalSource::Enumeration source = GUIGoalSource::ORG;
    // Read only for the source NAME.
    std::wstring goalName;

    // "USE_FROM" makes the source NAME with the attribute's first word as the goal name; "USE"
    // then sets the source by its member name (an unknown text gives ORG), keeping the name. A
    // node with neither attribute leaves the record alone.
    void Load(const XML::Node& node);
    // Reads the first readable child of that name, when there is one.
    void LoadChild(const XML::Node& goal, const std::wstring& childName);
};

} // namespace Engine
