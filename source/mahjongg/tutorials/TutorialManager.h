#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class GUISystem;
class LogSource;
namespace XML {
class Attribute;
class Node;
} // namespace XML
} // namespace Engine

namespace Misc {
class UnlockManager;
}

namespace Tutorial {

class IAction;
class TutorialPage;
class TutorialPoint;
class TutorialPointTo;

// Owns the tutorials of the game: the prefab pools that the tutorial files fill and that
// pages, points, arrows and actions copy through their "PREFAB" key. Strips, the queue and
// the per-player state come with the strips.
//
// No lock of its own: it is read and changed where the game's update step runs.
class TutorialManager : public SigSlot::has_slots {
public:
    using PointToList = std::vector<std::shared_ptr<TutorialPointTo>>;

    // Elements one tutorial file may make: prefabs that copy each other would otherwise let a
    // small file grow without end.
    static constexpr std::size_t kMaxElementsPerLoad = 1024;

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

    // One tutorial file's root: the "PREFAB" pools, in the order actions, points, arrows, pages,
    // so that an element may copy one of a kind read before it. An element replaces one of its
    // name in the pool.
    void Load(const Engine::XML::Node& node);

    // The pool entry of exactly that name; empty when there is none.
    std::shared_ptr<TutorialPage> GetPagePrefab(const std::wstring& name) const;
    std::shared_ptr<TutorialPoint> GetPointPrefab(const std::wstring& name) const;
    std::shared_ptr<TutorialPointTo> GetPointToPrefab(const std::wstring& name) const;
    std::shared_ptr<IAction> GetActionPrefab(const std::wstring& name) const;
    const std::map<std::wstring, std::shared_ptr<TutorialPage>>& GetPagePool() const { return m_pagePool; }

    // Turn the active strip's page; false while no strip is active.
    bool nextPage();
    bool prevPage();

    Engine::GUISystem* GetGUISystem() const;
    const std::wstring& GetCanShowValueName() const { return m_canShowValueName; }
    const std::wstring& GetShownListName() const { return m_shownListName; }

private:
    Engine::GUISystem* m_gui;
    std::shared_ptr<Misc::UnlockManager> m_unlockManager;
    std::wstring m_canShowValueName;
    std::wstring m_shownListName;
    std::map<std::wstring, std::shared_ptr<TutorialPage>> m_pagePool;
    std::map<std::wstring, std::shared_ptr<TutorialPoint>> m_pointPool;
    std::map<std::wstring, std::shared_ptr<TutorialPointTo>> m_pointToPool;
    std::map<std::wstring, std::shared_ptr<IAction>> m_actionPool;
};

} // namespace Tutorial
