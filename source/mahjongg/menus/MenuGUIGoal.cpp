/*
 * Reads one goal description from a node and holds it as plain settings for a GUI to use. The
 * order inside Load matters: prefab, then clearing, then the node's own keys.
 */
#include "mahjongg/menus/MenuGUIGoal.h"

#include "engine/engine/foundation/Node.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

namespace {

constinit Engine::LogSource s_log(L"MenuGUI", L"MENU");

} // namespace

MenuGUIGoal::MenuGUIGoal(MenuManager* manager, const Engine::XML::Node& node)
    : m_manager(manager)
{
    Load(node);
    EnsureName();
}

std::unique_ptr<Engine::Object> MenuGUIGoal::Clone() const
{
    return std::make_unique<MenuGUIGoal>(*this);
}

bool MenuGUIGoal::Load(const Engine::XML::Node& node)
{
    Engine::Object::Load(node);
    std::wstring prefab;
    // Has to come first, since CopyFrom overwrites all settings, the aliases included, and would
    // undo anything read before it.
    if (m_manager != nullptr && node.GetAttribute(prefab, L"PREFAB")) {
        if (const std::shared_ptr<MenuGUIGoal> source = m_manager->GetGUIGoalPrefab(prefab))
            CopyFrom(*source);
    }
    // Drops the aliases that came with the prefab, so the copy is not found under them; it has to
    // run before the node's own aliases are added.
    if (Internal::IsSet(node, L"CLEAR_ALIASES"))
        m_aliases.clear();
    std::wstring alias;
    if (node.GetAttribute(alias, L"ALIAS"))
        m_aliases.push_back(alias);
    Internal::GetFiniteAttribute(node, m_speed, L"SPEED", s_log, L"Menues::MenuGUIGoal::Load");
    node.GetAttribute(m_animGoal, L"ANIM_GOAL");
    node.GetAttribute(m_bringToFront, L"BRING_TO_FRONT");
    Internal::GetFiniteAttribute(node, m_delay, L"DELAY", s_log, L"Menues::MenuGUIGoal::Load");
    std::wstring delayType;
    if (node.GetAttribute(delayType, L"DELAY_TYPE"))
        m_delayType = DelayType::FromString(delayType);
    node.GetAttribute(m_parentIgnoreDelay, L"PARENT_IGNORE_DELAY");
    // Adds to the aliases gathered so far, so a prefab's, ALIAS and this list can all name the
    // same goal.
    if (const Engine::XML::Node* aliases = node.GetChild(L"NAME_ALIASES"))
        aliases->ForEachProperty(m_aliases);
    return true;
}

void MenuGUIGoal::CopyFrom(const MenuGUIGoal& other)
{
    if (&other == this)
        return;
    m_aliases = other.m_aliases;
    m_speed = other.m_speed;
    m_animGoal = other.m_animGoal;
    m_bringToFront = other.m_bringToFront;
    m_delay = other.m_delay;
    m_delayType = other.m_delayType;
    m_parentIgnoreDelay = other.m_parentIgnoreDelay;
}

} // namespace Menues
