#pragma once
// Goal inheritance: where a goal field's value comes from (GUIGoalInherit), resolved through the
// owner window for one kind of block. Shared by the shape, texture and option goals.

#include <cstdint>
#include <string>

#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIGoalInherit.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine::GoalResolution {

// Goals that name each other (or themselves), directly or through LAST, would resolve without
// end: a resolution nested deeper than this answers the asking goal's own value. A real chain
// of LAST sources is as long as the goal history at most.
inline constexpr std::uint32_t kMaxDepth = 64;

// The nesting of resolutions running on this thread.
inline thread_local std::uint32_t t_depth = 0;

// For a kind K: K::Block, K::FromState(state) (the block of that look) and K::Named(window, name)
// (the window's goal of that name, or null).
template <class K>
struct Target {
    const typename K::Block* block = nullptr;
    std::uint32_t step = 0;
};

// LAST: the look of history entry (index - step), asked with step + 1; ACTUAL: the actual look;
// NAME: the named goal, else the actual look, both asked with 0. Null block: the own value.
template <class K>
Target<K> Find(const GUIWindow* window, const GUIGoalInherit& record, std::uint32_t step)
{
    if (window == nullptr)
        return {};
    switch (record.source) {
    case GUIGoalSource::LAST: {
        const std::int64_t index = std::int64_t{window->GetGoalHistoryIndex()} - std::int64_t{step};
        const GUIAnim* state = window->GetHistoryState(index);
        if (state == nullptr)
            return {};
        return {K::FromState(*state), step + 1};
    }
    case GUIGoalSource::ACTUAL:
        return {K::FromState(window->GetActualState()), 0};
    case GUIGoalSource::NAME: {
        const typename K::Block* named = K::Named(*window, record.goalName);
        return {named != nullptr ? named : K::FromState(window->GetActualState()), 0};
    }
    default:
        return {};
    }
}

// The value of one goal field: own() for ORG (and any value outside the enumeration), else
// read(block, step) on the block the record leads to.
template <class K, class Own, class Read>
decltype(auto) ResolveWith(const GUIWindow* window, const GUIGoalInherit& record, std::uint32_t step, Own&& own,
                           Read&& read, const wchar_t* method)
{
    if (record.source == GUIGoalSource::ORG)
        return own();
    const Target<K> target = Find<K>(window, record, step);
    if (target.block == nullptr)
        return own();
    if (t_depth >= kMaxDepth) {
        window->ReportGoalCycle(method, t_depth);
        return own();
    }
    ++t_depth;
    struct Leave {
        ~Leave() { --t_depth; }
    } leave;
    return read(*target.block, target.step);
}

// ResolveWith for a field with a getter of the block.
template <class K, class Value>
const Value& Resolve(const GUIWindow* window, const GUIGoalInherit& record, std::uint32_t step, const Value& own,
                     const Value& (K::Block::*getter)(std::uint32_t) const, const wchar_t* method)
{
    return ResolveWith<K>(
        window, record, step, [&own]() -> const Value& { return own; },
        [getter](const typename K::Block& block, std::uint32_t next) -> const Value& { return (block.*getter)(next); },
        method);
}

} // namespace Engine::GoalResolution
