/*
 * Holds one activation rule as plain data: which menus it selects, and what to do to their
 * activation, goals and action state. Load fills it from a prefab first and then from the node's
 * keys, and changes no menu itself. The flags changeActivation and overrideActions record that a
 * key was present, which its value alone cannot tell.
 */
#include "mahjongg/menus/MenuActivateAction.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/foundation/ValueText.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

MenuActivateAction::MenuActivateAction(MenuManager* manager)
    : m_manager(manager)
{
    EnsureName();
}

MenuActivateAction::MenuActivateAction(MenuManager* manager, const Engine::XML::Node& node)
    : m_manager(manager)
{
    // Loaded before EnsureName, so a name from the node is in place when the fallback is
    // considered.
    Load(node);
    EnsureName();
}

std::unique_ptr<Engine::Object> MenuActivateAction::Clone() const
{
    return std::make_unique<MenuActivateAction>(*this);
}

bool MenuActivateAction::Load(const Engine::XML::Node& node)
{
    Engine::Object::Load(node);
    std::wstring text;
    // Copied before the other keys are read, so these override or extend what the prefab gives.
    if (m_manager != nullptr && node.GetAttribute(text, L"PREFAB")) {
        if (const std::shared_ptr<MenuActivateAction> source = m_manager->GetActivateActionPrefab(text))
            CopyFrom(*source);
    }
    // Without the CLEAR keys, the node's names and ids are added to those of the prefab.
    if (Internal::IsSet(node, L"CLEAR_NAMES"))
        names.clear();
    if (Internal::IsSet(node, L"CLEAR_IDS"))
        ids.clear();
    if (const Engine::XML::Node* menuNames = node.GetChild(L"MENU_NAMES"))
        menuNames->ForEachProperty(names);
    if (const Engine::XML::Node* menuIds = node.GetChild(L"MENU_IDS")) {
        std::vector<std::wstring> texts;
        menuIds->ForEachProperty(texts);
        for (const std::wstring& id : texts) {
            // Declared inside the loop, so no id starts from the number of the one before.
            std::uint32_t value = 0;
            Engine::XML::FromText(id, value);
            ids.push_back(value);
        }
    }
    if (node.GetAttribute(text, L"ACTIVATE")) {
        // Set even if the value is neutral. Such a rule still takes part and keeps its menus out
        // of both change lists, while a rule without the key leaves activation alone.
        changeActivation = true;
        activation = Engine::TriState::FromString(text);
    }
    node.GetAttribute(invert, L"INVERT");
    // Of the three goal-target keys the last one present wins.
    for (const Engine::XML::Attribute& attribute : node.GetAttributes()) {
        const std::wstring& key = attribute.GetName();
        bool on = false;
        if (key == L"SET_ACTIVATE_GOAL") {
            attribute.GetValue(on);
            // A false value resets the target, so SET_ACTIVATE_GOAL true followed by
            // SET_DEACTIVATE_GOAL false ends at 0 and no goal is set.
            goalTarget = on ? 1 : 0;
        } else if (key == L"SET_DEACTIVATE_GOAL") {
            attribute.GetValue(on);
            goalTarget = on ? -1 : 0;
        } else if (key == L"SET_ACTIVATE_DEACTIVATE_GOAL") {
            std::wstring value;
            attribute.GetValue(value);
            goalTarget = Engine::TriState::FromString(value);
        }
    }
    if (node.GetAttribute(text, L"TAKE_DEFAULT_IF_NF"))
        notFoundRule = Engine::TriState::FromString(text);
    node.GetAttribute(goalName, L"ACTIVATE_DEACTIVATE_GOAL");
    if (node.GetAttribute(text, L"SET_GOAL_TYPE"))
        goalTime = ActivateTime::FromString(text);
    if (node.GetAttribute(text, L"OVERRIDE_ACTIONS")) {
        // Needed beside the value because 0 is a valid request: the menu's actions then follow its
        // own state.
        overrideActions = true;
        actionsValue = Engine::TriState::FromString(text);
    }
    return true;
}

// Replaces all settings, lists included, and leaves the manager and the name as they are.
void MenuActivateAction::CopyFrom(const MenuActivateAction& other)
{
    if (&other == this)
        return;
    ids = other.ids;
    names = other.names;
    changeActivation = other.changeActivation;
    invert = other.invert;
    activation = other.activation;
    goalTarget = other.goalTarget;
    goalName = other.goalName;
    notFoundRule = other.notFoundRule;
    goalTime = other.goalTime;
    overrideActions = other.overrideActions;
    actionsValue = other.actionsValue;
}

} // namespace Menues
