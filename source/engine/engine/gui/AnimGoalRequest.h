#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

class GUIAnim;
namespace XML {
class Node;
}

// Which waiting requests of a window a new request removes: none, those whose DELAY is at most
// the new one's, those whose DELAY is greater, or all.
struct DelayDelType : EnumNames<DelayDelType> {
    ENGINE_ENUM_MEMBERS(NONE, DEL_BEFORE = 1, DEL_AFTER = 2, DEL_ALL = 3);
};

// A window's request to change its look: to a named animation goal, to the goal DELTA steps
// away in its goal history (passing over the names of the goal list), or to an explicit target
// state; how fast, eased how, how far, after which delay.
struct AnimGoalRequest {
    AnimGoalRequest() = default;
    // The defaults, then Load.
    explicit AnimGoalRequest(const XML::Node& node);
    AnimGoalRequest(const std::wstring& goal, const float& speed, const float& delay,
                    const DelayDelType::Enumeration& delDelType, const bool& fastOnSet);
    AnimGoalRequest(const std::int32_t& delta, const float& speed, std::vector<std::wstring> goals, bool fastOnSet);

    // "GOAL", "ANIM_GOAL", "SPEED_MULTIPLIER", "SPEED", "BLEND_POW", "DELAY", "FAST_ON_SET",
    // "DELTA", "STOP_AT_PERCENT", "DELAY_DEL_TYPE"; an absent attribute leaves its field. The
    // node's text values are appended to the goal list.
    void Load(const XML::Node& node);

    std::wstring goal;
    // Shared, never copied, by a copy of the request.
    std::shared_ptr<GUIAnim> target;
    float speed = 1.0f;
    float blendPow = 1.0f;
    float stopAtPercent = 1.0f;
    float delay = 0.0f;
    bool fastOnSet = false;
    std::int32_t delayDelType = DelayDelType::DEL_ALL;
    std::int32_t delta = 0;
    std::vector<std::wstring> goals;
};

} // namespace Engine
