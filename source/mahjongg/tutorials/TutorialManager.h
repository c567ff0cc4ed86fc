#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/SigSlot.h"
#include "mahjongg/tutorials/TutorialStrip.h"
#include "misc/BaseTutorialManager.h"
#include "misc/TutorialStartParams.h"

namespace Engine {
class GUISystem;
class LogSource;
namespace XML {
class Attribute;
class Node;
} // namespace XML
} // namespace Engine

namespace Misc {
class BaseMenuManager;
class BaseProfil;
class BaseProfilManager;
class Unlock;
class UnlockManager;
} // namespace Misc

namespace Tutorial {

class IAction;
class TutorialPage;
class TutorialPoint;
class TutorialPointTo;

// Owns the tutorials of the game: the prefab pools that the tutorial files fill and that
// pages, points, arrows, actions and strips copy through their "PREFAB" key, and the registry
// of strips (its base, also the receiver of its connections). Runs at most one strip; a strip
// asked for meanwhile waits in a queue ordered by priority, or displaces the active one when it
// may and is more important. Switches the tutorial menu on while a strip is on screen, starts
// strips on menu changes, menu events and unlock changes, and keeps per player which strips
// were shown.
//
// No lock of its own: its entry points run where the menu manager's and the profile manager's
// signals and the game's update step run. Switching the tutorial menu re-enters the menu
// manager, whose change signal may re-enter this manager: every operation sets or drops the
// active strip and changes the display count before it calls out.
class TutorialManager : public Misc::BaseTutorialManager, public Engine::BaseManagerSharedPtr<TutorialStrip> {
public:
    using PointToList = std::vector<std::shared_ptr<TutorialPointTo>>;

    // Elements one tutorial file may make: prefabs that copy each other would otherwise let a
    // small file grow without end.
    static constexpr std::size_t kMaxElementsPerLoad = 1024;
    // Requests that may wait: each refused one starts the next, so the queue bounds how deep
    // a start calls itself.
    static constexpr std::size_t kMaxQueued = 256;

    // The value and node names of the player's tutorial state ("SHOW_TUTORIALS",
    // "SHOWN_TUTORIALSTRIPS" in the game); the unlock manager may be empty. Windows are found
    // in the GUI system (not owned), the engine's when it is null.
    TutorialManager(const std::wstring& canShowValueName, const std::wstring& shownListName,
                    std::shared_ptr<Misc::UnlockManager> unlockManager, Engine::GUISystem* gui = nullptr);
    ~TutorialManager() override;
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;

    // "Logs\Tutorial.log", category "TUTORIAL".
    static const Engine::LogSource& Log();

    // Emitted by a page that asks for content arrows when it comes on screen: (page, its content
    // arrows to fill, arrow template, start template, goal template, user node, user attribute).
    SigSlot::signal7<TutorialPage&, PointToList&, std::wstring, std::wstring, std::wstring, const Engine::XML::Node&,
                     const Engine::XML::Attribute&>
        PageContentSignal;

    // One tutorial file's root: the settings it names, the "PREFAB" pools, in the order actions,
    // points, arrows, pages, strips, so that an element may copy one of a kind read before it
    // (an element replaces one of its name in the pool), then the "STRIP"s through AddStrip.
    void Load(const Engine::XML::Node& node);

    // The pool entry of exactly that name; empty when there is none.
    std::shared_ptr<TutorialPage> GetPagePrefab(const std::wstring& name) const;
    std::shared_ptr<TutorialPoint> GetPointPrefab(const std::wstring& name) const;
    std::shared_ptr<TutorialPointTo> GetPointToPrefab(const std::wstring& name) const;
    std::shared_ptr<IAction> GetActionPrefab(const std::wstring& name) const;
    std::shared_ptr<TutorialStrip> GetStripPrefab(const std::wstring& name) const;
    const std::map<std::wstring, std::shared_ptr<TutorialPage>>& GetPagePool() const { return m_pagePool; }

    // Registers the strip (refused: empty, or its name taken); a name the player's shown list
    // held before the strip existed marks it shown.
    bool AddStrip(const std::shared_ptr<TutorialStrip>& strip);
    // The first strip in name order whose name or one of whose aliases is that name.
    std::shared_ptr<TutorialStrip> FindStrip(const std::wstring& name) const;

    // Misc::BaseTutorialManager.
    void ResetTutorials() override;
    bool HasActiveStrip() const override { return m_activeStrip != nullptr; }
    std::wstring GetActiveStripName() const override;
    int StartTutorial(const Misc::TutorialStartParams& params) override;
    void StopTutorial(const bool& clearQueue) override;
    bool PauseTutorial() override;
    bool ResumeTutorial() override;
    bool RequestNextPage() override;
    bool RequestPrevPage() override;
    void SetProfil(std::shared_ptr<Misc::BaseProfil> profil) override;
    bool CanShowTutorials() override;
    void SetStripShowable(const std::wstring& name, const bool& showable) override;
    bool IsStripDue(const std::wstring& name) override;

    // The page on screen animates.
    void Update(const float& step);
    // What StartTutorial would answer, changing nothing.
    int CheckStartTutorial(const Misc::TutorialStartParams& params) const;
    // The active strip follows its start parameters' OVERRIDE_CAN_SHOW; any strip the player's
    // switch.
    bool CanShowStrip(const TutorialStrip& strip);

    // Turn the active strip's page; false while no strip is active.
    bool nextPage();
    bool prevPage();
    // Takes the most important waiting request (the first of equal ones) to StartTutorial.
    void startNextStripInQueue();
    // The tutorial menu goes on when the count rises above 0 and off when it falls back.
    void ChangeDisplayCount(bool up);

    // Once, after the tutorial files: follows the menus and the active player; either may be
    // empty.
    void AttachManagers(std::shared_ptr<Misc::BaseMenuManager> menus, std::shared_ptr<Misc::BaseProfilManager> profiles);
    // Every strip due in the current menu, by the priority of its default start parameters.
    void CheckAutoStart();
    // Writes the shown list into the bound profile's "VARIABLES".
    void UpdateProfil();

    // Slots; each returns 0 so the emission goes on.
    int onMenuChanged(const std::wstring& newMenu, const std::wstring& oldMenu);
    int onMenuEvent(const std::wstring& event);
    int onActiveProfilChanged(std::shared_ptr<Misc::BaseProfil> newProfil, std::shared_ptr<Misc::BaseProfil> oldProfil);
    int onProfilesSaving();
    int onLockChanged(Misc::Unlock& unlock, const bool& unlocked);

    Engine::GUISystem* GetGUISystem() const;
    const std::shared_ptr<Misc::UnlockManager>& GetUnlockManager() const { return m_unlockManager; }
    const std::wstring& GetCanShowValueName() const { return m_canShowValueName; }
    const std::wstring& GetShownListName() const { return m_shownListName; }
    const std::wstring& GetTutorialMenu() const { return m_tutorialMenu; }
    const std::wstring& GetCurrentMenu() const { return m_currentMenu; }
    std::int32_t GetDisplayCount() const { return m_displayCount; }
    const std::vector<Misc::TutorialStartParams>& GetQueue() const { return m_queue; }
    const Misc::TutorialStartParams& GetActiveStartParams() const { return m_activeParams; }
    const std::shared_ptr<TutorialStrip>& GetActiveStrip() const { return m_activeStrip; }
    const std::set<std::wstring>& GetUnmatchedShownNames() const { return m_unmatchedShownNames; }
    const std::shared_ptr<Misc::BaseProfil>& GetProfil() const { return m_profil; }

private:
    // The shown flag and the strips' needed unlocks together: whether it starts by itself now.
    bool IsDue(const TutorialStrip& strip) const;
    // After the active strip ended on its own: shown, gone, the next one started.
    void EndActiveStrip();
    // Drops the active strip; whether it was counted on screen.
    bool DropActiveStrip();
    void Disconnect();

    std::shared_ptr<Misc::BaseProfil> m_profil;
    std::shared_ptr<Misc::BaseMenuManager> m_menuManager;
    std::shared_ptr<Misc::BaseProfilManager> m_profilManager;
    Engine::GUISystem* m_gui;
    std::shared_ptr<Misc::UnlockManager> m_unlockManager;
    std::wstring m_canShowValueName;
    std::wstring m_shownListName;
    std::set<std::wstring> m_unmatchedShownNames;
    bool m_autoStartOnMenuChange = true;
    bool m_autoStartOnLockChange = true;
    std::wstring m_currentMenu;
    std::wstring m_tutorialMenu;
    std::wstring m_nextPageEvent;
    std::wstring m_prevPageEvent;
    std::wstring m_stopEvent;
    std::wstring m_stopAllEvent;
    std::wstring m_skipEvent;
    std::wstring m_skipAllEvent;
    std::int32_t m_displayCount = 0;
    std::shared_ptr<TutorialStrip> m_activeStrip;
    // Whether the active strip counts in the display count: only a running strip does, so a
    // repeated pause or resume, or the stop of a paused strip, leaves the count alone.
    bool m_activeCounted = false;
    Misc::TutorialStartParams m_activeParams;
    std::vector<Misc::TutorialStartParams> m_queue;
    std::map<std::wstring, std::shared_ptr<TutorialStrip>> m_stripPool;
    std::map<std::wstring, std::shared_ptr<TutorialPage>> m_pagePool;
    std::map<std::wstring, std::shared_ptr<TutorialPoint>> m_pointPool;
    std::map<std::wstring, std::shared_ptr<TutorialPointTo>> m_pointToPool;
    std::map<std::wstring, std::shared_ptr<IAction>> m_actionPool;
    std::set<std::wstring> m_displayedNames;
    // The strip FindStrip answers for each name and alias of the strips AddStrip registered.
    std::map<std::wstring, std::shared_ptr<TutorialStrip>> m_stripByName;
};

} // namespace Tutorial
