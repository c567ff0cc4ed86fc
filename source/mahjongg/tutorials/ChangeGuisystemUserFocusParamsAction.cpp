/*
 * Loads window searches from a prefab and from the node's "PARAMS" children, and hands them to the
 * GUI system as focus filters on Start. Stop can clear the filters again. Start passes on shared
 * pointers to the stored searches, so every copy of the action makes search objects of its own.
 * Without a manager or a GUI system, Start and Stop do nothing.
 */
#include "mahjongg/tutorials/ChangeGuisystemUserFocusParamsAction.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindowSearch.h"
#include "mahjongg/tutorials/internal/TutorialNodes.h"

namespace Tutorial {

ChangeGuisystemUserFocusParamsAction::ChangeGuisystemUserFocusParamsAction(TutorialManager* manager,
                                                                           const Engine::XML::Node& node)
    : IAction(manager, node)
{
    // The prefab comes first, so its flags act as defaults for the node's attributes and its
    // searches stand before the node's own in the list.
    if (const ChangeGuisystemUserFocusParamsAction* prefab = FindPrefab<ChangeGuisystemUserFocusParamsAction>(node)) {
        m_clear = prefab->m_clear;
        m_clearOnStop = prefab->m_clearOnStop;
        CopySearches(prefab->m_searches);
    }
    node.GetAttribute(m_clear, L"CLEAR");
    node.GetAttribute(m_clearOnStop, L"CLEAR_ONSTOP");
    for (const Engine::XML::Node* params : node.GetChildren(L"PARAMS")) {
        if (m_searches.size() >= Internal::kMaxListEntries)
            break;
        m_searches.push_back(std::make_shared<Engine::GUIWindowSearch>(Engine::GUIWindowSearch::FromNode(*params)));
    }
}

// Written out because a default copy would share the search objects between both actions. Clone
// and CloneAction rely on it, so a new member has to be added here too.
ChangeGuisystemUserFocusParamsAction::ChangeGuisystemUserFocusParamsAction(
    const ChangeGuisystemUserFocusParamsAction& other)
    : IAction(other)
    , m_clear(other.m_clear)
    , m_clearOnStop(other.m_clearOnStop)
{
    CopySearches(other.m_searches);
}

void ChangeGuisystemUserFocusParamsAction::CopySearches(const SearchList& searches)
{
    // Appends to what is already there and stops at the list limit, leaving the remaining searches
    // out.
    for (const std::shared_ptr<Engine::GUIWindowSearch>& search : searches) {
        if (m_searches.size() >= Internal::kMaxListEntries)
            return;
        m_searches.push_back(std::make_shared<Engine::GUIWindowSearch>(*search));
    }
}

std::unique_ptr<Engine::Object> ChangeGuisystemUserFocusParamsAction::Clone() const
{
    return std::make_unique<ChangeGuisystemUserFocusParamsAction>(*this);
}

std::shared_ptr<IAction> ChangeGuisystemUserFocusParamsAction::CloneAction() const
{
    return std::make_shared<ChangeGuisystemUserFocusParamsAction>(*this);
}

void ChangeGuisystemUserFocusParamsAction::Start()
{
    Engine::GUISystem* gui = m_manager != nullptr ? m_manager->GetGUISystem() : nullptr;
    if (gui == nullptr)
        return;
    // Clearing must come before adding, or the action would wipe its own filters.
    if (m_clear)
        gui->ClearUserFocusFilters();
    for (const std::shared_ptr<Engine::GUIWindowSearch>& search : m_searches)
        gui->AddUserFocusFilter(search);
}

void ChangeGuisystemUserFocusParamsAction::Stop()
{
    Engine::GUISystem* gui = m_manager != nullptr ? m_manager->GetGUISystem() : nullptr;
    // This clears the filters as a whole, not just the ones this action added.
    if (gui != nullptr && m_clearOnStop)
        gui->ClearUserFocusFilters();
}

} // namespace Tutorial
