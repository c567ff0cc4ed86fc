/*
 * Builds actions from XML nodes and lets a node borrow from an action already in the manager's
 * pool. CreateAction picks the class by the node's text and hands the node to its constructor.
 * That constructor can call FindPrefab to take over a pooled action's fields before it reads its
 * own attributes.
 */
#include "mahjongg/tutorials/IAction.h"

#include <string>

#include "engine/engine/foundation/Node.h"
#include "mahjongg/tutorials/BlendToAnimGoalAction.h"
#include "mahjongg/tutorials/ChangeGuisystemUserFocusParamsAction.h"
#include "mahjongg/tutorials/SetAnimationToGuiAction.h"
#include "mahjongg/tutorials/TutorialManager.h"

namespace Tutorial {

IAction::IAction(TutorialManager* manager, const Engine::XML::Node& node)
    : Engine::NamedObject(node)
    , m_manager(manager)
{
}

template <class T>
const T* IAction::FindPrefab(const Engine::XML::Node& node) const
{
    std::wstring name;
    if (m_manager == nullptr || !node.GetAttribute(name, L"PREFAB"))
        return nullptr;
    // The pool's own reference keeps the action alive once this local one is gone, so callers copy
    // from the pointer at once and don't keep it.
    const std::shared_ptr<IAction> prefab = m_manager->GetActionPrefab(name);
    return dynamic_cast<const T*>(prefab.get());
}

// The template's body is in this file, so a class that calls it elsewhere needs its instantiation
// here to link.
template const BlendToAnimGoalAction* IAction::FindPrefab<BlendToAnimGoalAction>(const Engine::XML::Node&) const;
template const SetAnimationToGuiAction* IAction::FindPrefab<SetAnimationToGuiAction>(const Engine::XML::Node&) const;
template const ChangeGuisystemUserFocusParamsAction*
IAction::FindPrefab<ChangeGuisystemUserFocusParamsAction>(const Engine::XML::Node&) const;

std::shared_ptr<IAction> CreateAction(TutorialManager* manager, const Engine::XML::Node& node)
{
    std::wstring type;
    node.GetAttribute(type, L"TYPE");
    if (type == L"SET_ANIMATION")
        return std::make_shared<SetAnimationToGuiAction>(manager, node);
    if (type == L"CHANGE_FOCUS_PARAMS")
        return std::make_shared<ChangeGuisystemUserFocusParamsAction>(manager, node);
    return std::make_shared<BlendToAnimGoalAction>(manager, node);
}

} // namespace Tutorial
