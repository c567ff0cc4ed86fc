/*
 * Reads an event name from a menu node and passes it to the menu manager each time the action
 * child starts; stopping does nothing.
 */
#include "mahjongg/menus/ThrowEventActionChild.h"

#include "engine/engine/foundation/Node.h"
#include "mahjongg/menus/MenuManager.h"

namespace Menues {

bool ThrowEventActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    node.GetAttribute(m_event, L"EVENT_NAME");
    return true;
}

void ThrowEventActionChild::CopyFields(const ThrowEventActionChild& other)
{
    m_event = other.m_event;
}

void ThrowEventActionChild::doStart()
{
    // A child without a manager starts without throwing.
    if (m_manager != nullptr)
        m_manager->ThrowEvent(m_event);
}

void ThrowEventActionChild::doStop() {}

} // namespace Menues
