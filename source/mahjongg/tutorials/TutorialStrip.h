#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "misc/TutorialStartParams.h"
#include "misc/UnlockChange.h"
#include "misc/UnlockCondition.h"

namespace Engine::XML {
class Node;
}

namespace Tutorial {

class TutorialManager;
class TutorialPage;

// One tutorial: pages shown one at a time, and what the manager needs to schedule it (its
// priority, whether it may displace the strip on screen, the menus it starts in by itself, its
// aliases, its default start parameters, the unlocks it needs and changes). Read from "STRIP"
// nodes; the manager owns every strip and drives it through Start, Pause, Resume and the page
// steps, which answer the state reached or kEnded.
//
// No lock of its own: used where the manager runs.
class TutorialStrip : public Engine::NamedObject {
public:
    using PageList = std::vector<std::shared_ptr<TutorialPage>>;

    enum State : std::int32_t { IDLE = 0, RUNNING = 1, PAUSED = 2 };
    // Back to idle after the last page, without pages, or because it may not be shown now.
    static constexpr int kEnded = 3;
    // Pages one strip may hold, prefab copies included: strips that copy each other would
    // otherwise grow without end.
    static constexpr std::size_t kMaxPages = 64;

    // The manager (not owned; may be null: every strip may show then, no unlock is applied)
    // holds the strip pool and the unlock manager.
    TutorialStrip(TutorialManager* manager, const Engine::XML::Node& node);
    // Same name, manager and default start parameters, then CopyFrom.
    TutorialStrip(const TutorialStrip& other);
    ~TutorialStrip() override;
    TutorialStrip& operator=(const TutorialStrip&) = delete;

    std::unique_ptr<Engine::Object> Clone() const override;
    // Every setting, the state, the shown flag and the page index; the pages are copied, the
    // current page is not.
    void CopyFrom(const TutorialStrip& other);

    int Start();
    int Pause();
    int Resume();
    int NextPage();
    int PrevPage();
    // Hides the current page and runs its stop actions; no current page, index -1. The state
    // stays.
    void ResetPages();
    // The aliases and the name.
    void CollectNames(std::set<std::wstring>& names) const;

    // Shown for the bound player; an "ALLWAYS_SHOW" strip never counts as shown.
    void SetShown(bool shown) { m_shown = shown && !m_alwaysShow; }
    void MarkShown() { SetShown(true); }
    bool IsShown() const { return m_shown; }
    State GetState() const { return m_state; }
    // For the manager's stop: the pages reset first.
    void SetIdle() { m_state = IDLE; }
    const PageList& GetPages() const { return m_pages; }
    std::int32_t GetPageIndex() const { return m_pageIndex; }
    const std::shared_ptr<TutorialPage>& GetCurrentPage() const { return m_currentPage; }
    std::int32_t GetPriority() const { return m_priority; }
    bool PausesRunningStrips() const { return m_pauseRunningStrips; }
    bool IsAlwaysShown() const { return m_alwaysShow; }
    const std::set<std::wstring>& GetAliases() const { return m_aliases; }
    const Misc::UnlockCondition& GetNeededUnlocks() const { return m_neededUnlocks; }
    const std::set<std::wstring>& GetShowInMenus() const { return m_showInMenus; }
    const Misc::UnlockChange& GetUnlockOnStart() const { return m_unlockOnStart; }
    const Misc::UnlockChange& GetUnlockOnShown() const { return m_unlockOnShown; }
    const Misc::UnlockChange& GetUnlockOnReset() const { return m_unlockOnReset; }
    const Misc::TutorialStartParams& GetDefaultStartParams() const { return m_defaultStartParams; }

    // Applies the change through the manager's unlock manager, when there is one.
    void ApplyUnlockChange(const Misc::UnlockChange& change) const;

private:
    bool CanShow();
    // Shows the page at the index, or ends the strip past the last one.
    int ShowPageAtIndex();
    // As the steps answer while the strip may not be shown: back to idle, nothing applied.
    int Refuse();

    bool m_shown = false;
    PageList m_pages;
    State m_state = IDLE;
    std::int32_t m_pageIndex = -1;
    std::shared_ptr<TutorialPage> m_currentPage;
    TutorialManager* m_manager;
    std::int32_t m_priority = 0;
    bool m_pauseRunningStrips = false;
    bool m_alwaysShow = false;
    std::set<std::wstring> m_aliases;
    Misc::UnlockCondition m_neededUnlocks;
    std::set<std::wstring> m_showInMenus;
    Misc::UnlockChange m_unlockOnStart;
    Misc::UnlockChange m_unlockOnShown;
    Misc::UnlockChange m_unlockOnReset;
    Misc::TutorialStartParams m_defaultStartParams;
};

} // namespace Tutorial
