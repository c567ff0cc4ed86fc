/*
 * Runs one tutorial as a small state machine over its list of pages. Start, Resume and the page
 * steps first ask CanShow, and a refusal ends the run. NextPage and PrevPage drop the current
 * page, move m_pageIndex by one and leave the rest to ShowPageAtIndex, which shows that page or
 * ends the strip. Pause only hides the page and keeps the pointer, so Resume can show the same one
 * again. Stop actions run from ResetPages alone, and only while there is a current page.
 */
#include "mahjongg/tutorials/TutorialStrip.h"

#include "engine/engine/foundation/Node.h"
#include "mahjongg/tutorials/IAction.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "mahjongg/tutorials/TutorialPage.h"
#include "misc/UnlockManager.h"

namespace Tutorial {

TutorialStrip::TutorialStrip(TutorialManager* manager, const Engine::XML::Node& node)
    : Engine::NamedObject(node)
    , m_manager(manager)
{
    // The prefab is copied before the node is read, so attributes given here override its values
    // and pages listed here follow the copied ones. PREFAB wins over STRIP when both are present.
    std::wstring prefab;
    if (manager != nullptr && (node.GetAttribute(prefab, L"PREFAB") || node.GetAttribute(prefab, L"STRIP"))) {
        if (const std::shared_ptr<TutorialStrip> source = manager->GetStripPrefab(prefab))
            CopyFrom(*source);
    }
    node.GetAttribute(m_alwaysShow, L"ALLWAYS_SHOW");
    node.GetAttribute(m_priority, L"PRIORITY");
    node.GetAttribute(m_pauseRunningStrips, L"PAUSE_RUNNING_STRIPS");
    for (const Engine::XML::Node& child : node.GetChildNodes()) {
        if (child.GetName() != L"PAGE" && child.GetName() != L"TUTORIAL_PAGE")
            continue;
        // Copied pages count too: a prefab with 60 pages leaves room for 4 more here.
        if (m_pages.size() >= kMaxPages)
            break;
        if (child.IsReadable())
            m_pages.push_back(std::make_shared<TutorialPage>(manager, child));
    }
    if (const Engine::XML::Node* aliases = node.GetChild(L"NAME_ALIASES"))
        aliases->ForEachProperty(m_aliases);
    if (const Engine::XML::Node* needed = node.GetChild(L"NEEDED_UNLOCKS"))
        m_neededUnlocks.Load(*needed);
    if (const Engine::XML::Node* change = node.GetChild(L"UNLOCK_ON_START"))
        m_unlockOnStart.Load(*change);
    if (const Engine::XML::Node* change = node.GetChild(L"UNLOCK_ON_SHOWN"))
        m_unlockOnShown.Load(*change);
    if (const Engine::XML::Node* change = node.GetChild(L"UNLOCK_ON_RESET"))
        m_unlockOnReset.Load(*change);
    if (const Engine::XML::Node* params = node.GetChild(L"DEFAULT_START_PARAMS")) {
        // Emptied before loading, so parameters copied from a prefab do not show through where
        // this node leaves them out.
        m_defaultStartParams = Misc::TutorialStartParams{};
        m_defaultStartParams.Load(*params);
    }
    // Whatever a file or a prefab says, the default start asks for this strip.
    m_defaultStartParams.NAME = GetName();
    // A list given here replaces the prefab's menus, even when it is empty. Without one the own
    // name joins the copied set: a strip B built on a prefab with {A} ends up with {A, B}.
    if (const Engine::XML::Node* menus = node.GetChild(L"SHOW_IN_MENUES")) {
        m_showInMenus.clear();
        menus->ForEachProperty(m_showInMenus);
    } else {
        m_showInMenus.insert(GetName());
    }
}

TutorialStrip::TutorialStrip(const TutorialStrip& other)
    : Engine::NamedObject(other)
    , m_manager(other.m_manager)
    , m_defaultStartParams(other.m_defaultStartParams)
{
    CopyFrom(other);
}

TutorialStrip::~TutorialStrip() = default;

std::unique_ptr<Engine::Object> TutorialStrip::Clone() const
{
    return std::make_unique<TutorialStrip>(*this);
}

void TutorialStrip::CopyFrom(const TutorialStrip& other)
{
    // Without this check, m_pages.clear() below would empty the source before its pages are
    // copied.
    if (&other == this)
        return;
    m_alwaysShow = other.m_alwaysShow;
    m_priority = other.m_priority;
    m_neededUnlocks = other.m_neededUnlocks;
    m_showInMenus = other.m_showInMenus;
    m_defaultStartParams = other.m_defaultStartParams;
    m_unlockOnStart = other.m_unlockOnStart;
    m_unlockOnShown = other.m_unlockOnShown;
    m_unlockOnReset = other.m_unlockOnReset;
    m_state = other.m_state;
    m_shown = other.m_shown;
    m_pageIndex = other.m_pageIndex;
    m_pauseRunningStrips = other.m_pauseRunningStrips;
    m_aliases = other.m_aliases;
    m_pages.clear();
    for (const auto& page : other.m_pages)
        m_pages.push_back(std::make_shared<TutorialPage>(*page));
}

bool TutorialStrip::CanShow()
{
    return m_manager == nullptr || m_manager->CanShowStrip(*this);
}

void TutorialStrip::ApplyUnlockChange(const Misc::UnlockChange& change) const
{
    if (m_manager == nullptr)
        return;
    if (const std::shared_ptr<Misc::UnlockManager>& unlocks = m_manager->GetUnlockManager())
        unlocks->ApplyChange(change);
}

int TutorialStrip::Start()
{
    // Starting a running or paused strip changes nothing and reports its state.
    if (m_state != IDLE)
        return m_state;
    if (!CanShow())
        return kEnded;
    ResetPages();
    m_pageIndex = 0;
    // While the first page is shown and the start unlocks are applied, m_state is still IDLE; it
    // turns RUNNING only afterwards.
    const bool runs = !m_pages.empty();
    if (runs) {
        m_currentPage = m_pages.front();
        m_currentPage->Show();
    }
    ApplyUnlockChange(m_unlockOnStart);
    if (runs) {
        m_state = RUNNING;
        return m_state;
    }
    // A strip without pages counts as shown at once: both unlock changes are applied, the index
    // goes from 0 back to -1 and the state stays IDLE.
    ResetPages();
    ApplyUnlockChange(m_unlockOnShown);
    return kEnded;
}

int TutorialStrip::Pause()
{
    if (m_state == RUNNING) {
        if (m_currentPage != nullptr)
            m_currentPage->Hide();
        m_state = PAUSED;
    }
    return m_state;
}

int TutorialStrip::Refuse()
{
    // Unlike the regular end, the current page is still set here, so its stop actions run, and
    // they run before the state turns IDLE.
    ResetPages();
    m_state = IDLE;
    return kEnded;
}

int TutorialStrip::Resume()
{
    if (m_state != PAUSED)
        return m_state;
    if (!CanShow())
        return Refuse();
    m_state = RUNNING;
    if (m_currentPage != nullptr) {
        m_currentPage->Show();
        return m_state;
    }
    // The pages were reset while paused: on from the page after the index, the first one.
    ++m_pageIndex;
    return ShowPageAtIndex();
}

int TutorialStrip::ShowPageAtIndex()
{
    // With three pages, NextPage on the last one raises the index from 2 to 3; 3 < 3 fails and the
    // strip ends.
    if (m_pageIndex >= 0 && static_cast<std::size_t>(m_pageIndex) < m_pages.size()) {
        m_currentPage = m_pages[static_cast<std::size_t>(m_pageIndex)];
        m_currentPage->Show();
        return m_state;
    }
    // Shown to its end: there is no current page, so no stop action runs.
    ResetPages();
    m_state = IDLE;
    ApplyUnlockChange(m_unlockOnShown);
    return kEnded;
}

int TutorialStrip::NextPage()
{
    if (m_state != RUNNING)
        return m_state;
    if (!CanShow())
        return Refuse();
    // Dropping the page here rather than through ResetPages keeps an ordinary page turn from
    // running its stop actions.
    if (m_currentPage != nullptr) {
        m_currentPage->Hide();
        m_currentPage.reset();
    }
    ++m_pageIndex;
    return ShowPageAtIndex();
}

int TutorialStrip::PrevPage()
{
    if (m_state != RUNNING)
        return m_state;
    if (!CanShow())
        return Refuse();
    // On the first page the step does nothing and the page stays visible, but a strip that may no
    // longer be shown has already been ended above.
    if (m_pageIndex <= 0)
        return m_state;
    if (m_currentPage != nullptr) {
        m_currentPage->Hide();
        m_currentPage.reset();
    }
    --m_pageIndex;
    return ShowPageAtIndex();
}

void TutorialStrip::ResetPages()
{
    if (m_currentPage != nullptr) {
        // Held here: a stop action may reach the manager, which may reset this strip again.
        const std::shared_ptr<TutorialPage> page = std::move(m_currentPage);
        m_currentPage.reset();
        // The actions start once the page is hidden. A nested call finds no current page, so the
        // same actions are not started twice.
        page->Hide();
        for (const auto& action : page->GetStopActions())
            action->Start();
    }
    m_pageIndex = -1;
}

void TutorialStrip::CollectNames(std::set<std::wstring>& names) const
{
    names.insert(m_aliases.begin(), m_aliases.end());
    names.insert(GetName());
}

} // namespace Tutorial
