/*
 * Switches the active menu through the menu manager, either to a named menu or by a number of
 * steps in the history.
 */
#include "mahjongg/menus/ChangeMenuActionChild.h"

#include "engine/engine/foundation/Node.h"
#include "mahjongg/menus/MenuManager.h"

namespace Menues {

bool ChangeMenuActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    // The order of these reads decides which key wins: with both "MENU" and "UNDO" the undo is
    // used, and "USE_UNDO", read last, overrides either. A node with none of the three keeps the
    // mode it had.
    if (node.GetAttribute(m_menu, L"MENU"))
        m_useUndo = false;
    if (node.GetAttribute(m_undoSteps, L"UNDO"))
        m_useUndo = true;
    node.GetAttribute(m_useUndo, L"USE_UNDO");
    node.GetAttribute(m_speed, L"SPEED");
    if (const Engine::XML::Node* ignore = node.GetChild(L"IGNORE_MENUES"))
        ignore->ForEachProperty(m_ignoreMenus);
    return true;
}

void ChangeMenuActionChild::CopyFields(const ChangeMenuActionChild& other)
{
    m_menu = other.m_menu;
    m_speed = other.m_speed;
    m_useUndo = other.m_useUndo;
    m_undoSteps = other.m_undoSteps;
    m_ignoreMenus = other.m_ignoreMenus;
}

void ChangeMenuActionChild::doStart()
{
    if (m_manager == nullptr)
        return;
    if (m_useUndo)
        m_manager->UndoLastActiveMenu(m_undoSteps, m_ignoreMenus, m_speed);
    else
        m_manager->SetActiveMenu(m_menu, m_speed);
}

void ChangeMenuActionChild::doStop() {}

} // namespace Menues
