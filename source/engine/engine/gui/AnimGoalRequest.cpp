/*
 * Fills a request for a new look from a node or from explicit values. A field that neither an
 * argument nor an attribute sets keeps its in-class default, so a request read from a node without
 * DELAY_DEL_TYPE still removes all waiting requests.
 */
#include "engine/engine/gui/AnimGoalRequest.h"

#include "engine/engine/foundation/Node.h"

namespace Engine {

AnimGoalRequest::AnimGoalRequest(const XML::Node& node) { Load(node); }

AnimGoalRequest::AnimGoalRequest(const std::wstring& goal, const float& speed, const float& delay,
                                 const DelayDelType::Enumeration& delDelType, const bool& fastOnSet)
    : goal(goal)
    , speed(speed)
    , delay(delay)
    , fastOnSet(fastOnSet)
    , delayDelType(delDelType)
{
}

AnimGoalRequest::AnimGoalRequest(const std::int32_t& delta, const float& speed, std::vector<std::wstring> goals,
                                 bool fastOnSet)
    : speed(speed)
    , fastOnSet(fastOnSet)
    , delta(delta)
    , goals(std::move(goals))
{
}

void AnimGoalRequest::Load(const XML::Node& node)
{
    // Later reads win: ANIM_GOAL replaces GOAL when a node has both, and SPEED replaces
    // SPEED_MULTIPLIER, so the order of these lines matters.
    node.GetAttribute(goal, L"GOAL");
    node.GetAttribute(goal, L"ANIM_GOAL");
    node.GetAttribute(speed, L"SPEED_MULTIPLIER");
    node.GetAttribute(speed, L"SPEED");
    node.GetAttribute(blendPow, L"BLEND_POW");
    node.GetAttribute(delay, L"DELAY");
    node.GetAttribute(fastOnSet, L"FAST_ON_SET");
    node.GetAttribute(delta, L"DELTA");
    node.GetAttribute(stopAtPercent, L"STOP_AT_PERCENT");
    std::wstring type;
    if (node.GetAttribute(type, L"DELAY_DEL_TYPE"))
        delayDelType = DelayDelType::FromString(type);
    node.ForEachProperty(goals);
}

} // namespace Engine
