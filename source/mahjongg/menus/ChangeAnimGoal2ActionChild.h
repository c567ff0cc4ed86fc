#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/gui/AnimGoalRequest.h"
#include "mahjongg/menus/ActionChildOf.h"

namespace Engine {
class GUIWindow;
}

namespace Menues {

// One "WINDOW_GOAL" of "CHANGE_ANIMGOAL2": windows and the goal they take on a page.
struct WindowAnimGoal {
    std::vector<std::shared_ptr<Engine::GUIWindow>> windows;
    Engine::AnimGoalRequest request;
};

// One "GOAL" of "CHANGE_ANIMGOAL2".
struct AnimGoalPage {
    std::vector<WindowAnimGoal> goals;
};

// Steps through pages: a start finds the page the windows show (or blend to) and blends to the
// next one, or to the one before when the start text is one of "REVERSE_IDS"; round the ends.
// It keeps no place of its own. Arming can show a page at once ("SET_ON_ACTIVATE").
class ChangeAnimGoal2ActionChild final : public ActionChildOf<ChangeAnimGoal2ActionChild> {
public:
    using ActionChildOf::ActionChildOf;

    // "PREFAB" and the base keys, then "CLEAR_GOALS", every "GOAL" with its "WINDOW_GOAL"s,
    // "SET_ON_ACTIVATE", "SET_ON_ACTIVATE_PAGE" and the first "REVERSE_IDS".
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const ChangeAnimGoal2ActionChild& other);
    void SetActive() override;

    // Whether the windows show the page or blend towards it.
    static bool IsShown(const AnimGoalPage& page);
    // The first page shown, or none (-1).
    std::int32_t FindShownPage() const;

    const std::vector<AnimGoalPage>& GetPages() const { return m_pages; }
    std::int32_t GetSetOnActivate() const { return m_setOnActivate; }
    std::uint32_t GetPageOnActivate() const { return m_pageOnActivate; }

protected:
    void doStart() override;
    void doStop() override;

private:
    // Every window goal's request, with the speed s when s >= 0 (and no delay when s is 0).
    static void ApplyPage(const AnimGoalPage& page, float speed);

    std::vector<AnimGoalPage> m_pages;
    std::vector<std::wstring> m_reverseIds;
    std::int32_t m_setOnActivate = -1;
    std::uint32_t m_pageOnActivate = 0;
};

} // namespace Menues
