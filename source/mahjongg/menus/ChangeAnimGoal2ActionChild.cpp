/*
 * Steps a set of windows through pages of animation goals. Load builds the pages and resolves
 * their window paths to shared pointers, so a start needs no further lookup. A start asks
 * FindShownPage for the current page, works out its neighbour and hands that to ApplyPage, which
 * sends the requests to the windows. No current index is stored: the place is read back from the
 * windows, so goal changes made elsewhere are taken into account. SetActive uses the same two
 * helpers to put up a page at speed 0.
 */
#include "mahjongg/menus/ChangeAnimGoal2ActionChild.h"

#include <algorithm>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

namespace {

// Adds the window at the path if there is one. A path that finds nothing is skipped, so a goal can
// end up with fewer windows than its node lists, or none.
void AppendFound(Engine::GUISystem* gui, const std::wstring& path, std::vector<std::shared_ptr<Engine::GUIWindow>>& windows)
{
    if (gui == nullptr)
        return;
    if (std::shared_ptr<Engine::GUIWindow> window = gui->FindWindow(path))
        windows.push_back(std::move(window));
}

} // namespace

bool ChangeAnimGoal2ActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    Engine::GUISystem* gui = m_manager != nullptr ? m_manager->GetGUISystem() : nullptr;
    // Pages already held stay in front of the ones read below unless this key is set. The check
    // comes after LoadBase, so it also drops pages present by then.
    if (Internal::IsSet(node, L"CLEAR_GOALS"))
        m_pages.clear();
    for (const Engine::XML::Node* pageNode : node.GetChildren(L"GOAL")) {
        AnimGoalPage page;
        for (const Engine::XML::Node* goalNode : pageNode->GetChildren(L"WINDOW_GOAL")) {
            WindowAnimGoal goal;
            std::wstring path;
            if (goalNode->GetAttribute(path, L"WINDOW"))
                AppendFound(gui, path, goal.windows);
            // The goal's keys stand in the node itself unless an "ANIM_GOAL" child holds them.
            const Engine::XML::Node* request = goalNode->GetChild(L"ANIM_GOAL");
            goal.request = Engine::AnimGoalRequest(request != nullptr ? *request : *goalNode);
            if (const Engine::XML::Node* list = goalNode->GetChild(L"WINDOWS")) {
                std::vector<std::wstring> paths;
                list->ForEachProperty(paths);
                for (const std::wstring& each : paths)
                    AppendFound(gui, each, goal.windows);
            }
            page.goals.push_back(std::move(goal));
        }
        m_pages.push_back(std::move(page));
    }
    std::wstring setOnActivate;
    if (node.GetAttribute(setOnActivate, L"SET_ON_ACTIVATE"))
        m_setOnActivate = Engine::TriState::FromString(setOnActivate);
    node.GetAttribute(m_pageOnActivate, L"SET_ON_ACTIVATE_PAGE");
    if (const Engine::XML::Node* ids = node.GetChild(L"REVERSE_IDS"))
        ids->ForEachProperty(m_reverseIds);
    return true;
}

void ChangeAnimGoal2ActionChild::CopyFields(const ChangeAnimGoal2ActionChild& other)
{
    m_pages = other.m_pages;
    m_reverseIds = other.m_reverseIds;
    m_setOnActivate = other.m_setOnActivate;
    m_pageOnActivate = other.m_pageOnActivate;
}

// Compares goal names alone; speed and delay play no part. The first window that differs settles
// the answer, and a page without windows counts as shown because nothing contradicts it.
bool ChangeAnimGoal2ActionChild::IsShown(const AnimGoalPage& page)
{
    for (const WindowAnimGoal& goal : page.goals) {
        for (const auto& window : goal.windows) {
            // A window names the goal it reached only at the end of a blend: while it blends, the
            // goal it blends to is the one it shows.
            const std::wstring& shown = window->IsBlending() ? window->GetActiveRequest().goal
                                                             : window->GetCurrentGoalName();
            if (shown != goal.request.goal)
                return false;
        }
    }
    return true;
}

// The lowest index wins when several pages match.
std::int32_t ChangeAnimGoal2ActionChild::FindShownPage() const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (IsShown(m_pages[i]))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

void ChangeAnimGoal2ActionChild::ApplyPage(const AnimGoalPage& page, float speed)
{
    for (const WindowAnimGoal& goal : page.goals) {
        Engine::AnimGoalRequest request = goal.request;
        // A negative speed leaves the configured speed and delay as they are. The change is made
        // on a local copy, so the stored page keeps its own values for later starts.
        if (speed >= 0.0f) {
            request.speed = speed;
            if (speed == 0.0f)
                request.delay = 0.0f;
        }
        for (const auto& window : goal.windows) {
            // The window may change what it is handed; each takes the request as configured.
            Engine::AnimGoalRequest copy = request;
            window->BlendToAnimGoal(copy);
        }
    }
}

void ChangeAnimGoal2ActionChild::doStart()
{
    if (m_pages.empty())
        return;
    const bool reverse = std::find(m_reverseIds.begin(), m_reverseIds.end(), GetStartText()) != m_reverseIds.end();
    const std::int32_t shown = FindShownPage();
    const auto count = static_cast<std::int32_t>(m_pages.size());
    std::int32_t target = 0;
    // With 3 pages, forward from page 2 gives (2 + 1) % 3 = 0, and reverse from page 0 gives (0 +
    // 3 - 1) % 3 = 2; adding count first keeps the left side from going negative. If no page is
    // shown, target stays 0 in both directions.
    if (shown >= 0)
        target = reverse ? (shown + count - 1) % count : (shown + 1) % count;
    ApplyPage(m_pages[static_cast<std::size_t>(target)], -1.0f);
}

void ChangeAnimGoal2ActionChild::doStop() {}

void ChangeAnimGoal2ActionChild::SetActive()
{
    IMenuActionChild::SetActive();
    if (m_pages.empty())
        return;
    // Settles the windows on the page they already show or blend to. When none matches, max turns
    // -1 into page 0. A value that is neither T_NONE nor T_TRUE leaves the windows alone.
    if (m_setOnActivate == Engine::TriState::T_NONE) {
        const std::int32_t shown = FindShownPage();
        ApplyPage(m_pages[static_cast<std::size_t>(std::max(shown, 0))], 0.0f);
    } else if (m_setOnActivate == Engine::TriState::T_TRUE) {
        // The page number comes from the file and may be too large: 5 with 3 pages becomes 2. The
        // subtraction relies on the empty check above, since size() - 1 would wrap round at zero.
        const std::size_t last = m_pages.size() - 1;
        ApplyPage(m_pages[std::min<std::size_t>(m_pageOnActivate, last)], 0.0f);
    }
}

} // namespace Menues
