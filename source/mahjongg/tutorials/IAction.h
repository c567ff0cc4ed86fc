#pragma once

#include <memory>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine::XML {
class Node;
}

namespace Tutorial {

class TutorialManager;

// A change a tutorial page makes to the GUI around it while it is shown: started when the
// page is shown, hidden or stopped, and stopped when it is hidden. Read from "ACTION" nodes.
class IAction : public Engine::NamedObject {
public:
    // The manager (not owned; may be null) holds the action pool that "PREFAB" names.
    IAction(TutorialManager* manager, const Engine::XML::Node& node);
    IAction(const IAction& other) = default;
    IAction& operator=(const IAction&) = delete;

    virtual std::shared_ptr<IAction> CloneAction() const = 0;
    virtual void Start() = 0;
    virtual void Stop() {}

    TutorialManager* GetManager() const { return m_manager; }

protected:
    // The pool's action of the node's "PREFAB", when there is one of the class T.
    template <class T>
    const T* FindPrefab(const Engine::XML::Node& node) const;

    TutorialManager* m_manager;
};

// By the exact "TYPE": "SET_ANIMATION", "CHANGE_FOCUS_PARAMS", and for any other text or none
// "BLEND_TO_ANIMGOAL".
std::shared_ptr<IAction> CreateAction(TutorialManager* manager, const Engine::XML::Node& node);

} // namespace Tutorial
