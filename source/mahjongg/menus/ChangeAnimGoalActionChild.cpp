/*
 * Moves groups of windows through their own cycles of animation goals. Load builds the cycles,
 * doStart advances the index in each and blends its windows to the goal found there, and
 * SetInActive can rewind the indexes. The place is remembered here and not read from the windows.
 */
#include "mahjongg/menus/ChangeAnimGoalActionChild.h"

#include <algorithm>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

bool ChangeAnimGoalActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    if (Internal::IsSet(node, L"CLEAR_GOALS"))
        m_cycles.clear();
    for (const Engine::XML::Node* goal : node.GetChildren(L"GOAL")) {
        AnimGoalCycle cycle;
        Internal::FindNamedWindows(*goal, m_manager != nullptr ? m_manager->GetGUISystem() : nullptr, cycle.windows);
        for (const Engine::XML::Node* request : goal->GetChildren(L"ANIM_GOAL"))
            cycle.goals.emplace_back(*request);
        // doStart takes the index modulo the number of goals, so a cycle without goals must not
        // get in.
        if (!cycle.goals.empty() && !cycle.windows.empty())
            m_cycles.push_back(std::move(cycle));
    }
    node.GetAttribute(m_reset, L"RESET");
    if (const Engine::XML::Node* ids = node.GetChild(L"REVERSE_IDS"))
        ids->ForEachProperty(m_reverseIds);
    return true;
}

void ChangeAnimGoalActionChild::CopyFields(const ChangeAnimGoalActionChild& other)
{
    m_cycles = other.m_cycles;
    m_reset = other.m_reset;
    m_reverseIds = other.m_reverseIds;
}

void ChangeAnimGoalActionChild::SetInActive()
{
    IMenuActionChild::SetInActive();
    // Rewinds the index without blending, so the windows keep their look until the next start.
    if (m_reset) {
        for (AnimGoalCycle& cycle : m_cycles)
            cycle.index = 0;
    }
}

void ChangeAnimGoalActionChild::doStart()
{
    const bool reverse = std::find(m_reverseIds.begin(), m_reverseIds.end(), GetStartText()) != m_reverseIds.end();
    for (AnimGoalCycle& cycle : m_cycles) {
        const auto count = static_cast<std::uint32_t>(cycle.goals.size());
        // The index moves before it is used: from 0 with 3 goals, the first forward start shows
        // goal 1 and a reverse one (0 + 3 - 1) % 3 = 2. Adding count first keeps the unsigned
        // value from wrapping below zero.
        cycle.index = reverse ? (cycle.index + count - 1) % count : (cycle.index + 1) % count;
        for (const auto& window : cycle.windows) {
            Engine::AnimGoalRequest request = cycle.goals[cycle.index];
            window->BlendToAnimGoal(request);
        }
    }
}

void ChangeAnimGoalActionChild::doStop() {}

} // namespace Menues
