#pragma once
// What one thread is building from a file: the level of the window being loaded or copied, and
// the budget of one load. A window file can name templates whose copies name templates again,
// each copy holding the one before twice; the budget stops that from growing without end.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/gui/GUIWindowCounters.h"

namespace Engine::GUIWindowBuild {

// What one load may make: windows, and copies of goals (with their waypoint states), parameters
// and animators (with their sub-animators) taken from templates, one unit each. A game screen
// costs a few hundred units and a menu of many template buttons some thousands; the bound leaves
// room for that while a file whose templates double at every step stops within a second.
inline constexpr std::uint64_t kDefaultMaxCost = 1u << 13;
// The bound in force; the fuzz targets lower it so that a hostile file stays quick under the
// sanitizers.
inline std::atomic<std::uint64_t> g_maxCost{kDefaultMaxCost};

struct State {
    // The level of the window being built: 1 for the window a load starts with, 0 when nothing
    // is being built.
    std::uint32_t level = 0;
    // Loads open on this thread; the outermost one starts the budget.
    std::uint32_t loads = 0;
    std::uint64_t cost = 0;
    bool exhaustedReported = false;
};

inline thread_local State t_state;

// One load (a window's or a GUI file's); nested loads share the outermost one's budget.
class LoadScope {
public:
    LoadScope()
    {
        if (t_state.loads++ == 0) {
            t_state.cost = 0;
            t_state.exhaustedReported = false;
        }
    }
    ~LoadScope() { --t_state.loads; }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
};

// The level of the window being built, while it lives.
class LevelScope {
public:
    explicit LevelScope(std::uint32_t level)
        : m_saved(t_state.level)
    {
        t_state.level = level;
    }
    ~LevelScope() { t_state.level = m_saved; }
    LevelScope(const LevelScope&) = delete;
    LevelScope& operator=(const LevelScope&) = delete;

private:
    std::uint32_t m_saved;
};

// Copies made outside a load (a clone of a tree in memory) cost nothing.
inline bool Charging() { return t_state.loads > 0; }

inline void Charge(std::uint64_t cost)
{
    if (Charging())
        t_state.cost += cost;
}

inline bool Exhausted() { return Charging() && t_state.cost >= g_maxCost.load(std::memory_order_relaxed); }

// A window search the load makes (a scoped "PREFAB", "ADD_THIS_TO"): each window whose names it
// reads costs one unit, so that a file's lookups cannot grow with the square of its windows.
template <class Search>
auto ChargeSearch(Search search)
{
    const std::uint64_t before = GUIWindowCounters::searchedWindows;
    auto found = search();
    Charge(GUIWindowCounters::searchedWindows - before);
    return found;
}

// The units a copy of the block makes: a state with its waypoint states (nested at most
// GUIAnimGoal::kMaxWaypointNesting deep), an animator with its sub-animators (at most
// GUIWindowAnimator::kMaxNesting deep), anything else one.
inline std::uint64_t StateCost(const GUIAnim& state)
{
    std::uint64_t cost = 1;
    for (const GUIAnim::Waypoints* list : {&state.GetWaypointsToThis(), &state.GetWaypointsFromThis()}) {
        for (const auto& waypoint : *list) {
            if (waypoint && waypoint->state)
                cost += StateCost(*waypoint->state);
        }
    }
    return cost;
}

inline std::uint64_t AnimatorCost(const GUIWindowAnimator& animator)
{
    std::uint64_t cost = 1;
    for (const auto& sub : animator.GetSubAnimators()) {
        if (sub)
            cost += AnimatorCost(*sub);
    }
    return cost;
}

template <class Block>
std::uint64_t CopyCost(const Block& block)
{
    if constexpr (std::is_base_of_v<GUIAnim, Block>)
        return StateCost(block);
    else if constexpr (std::is_base_of_v<GUIWindowAnimator, Block>)
        return AnimatorCost(block);
    else
        return 1;
}

// True the first time in a load that the budget ran out: the caller logs it.
inline bool ReportExhausted()
{
    if (t_state.exhaustedReported)
        return false;
    t_state.exhaustedReported = true;
    return true;
}

} // namespace Engine::GUIWindowBuild
