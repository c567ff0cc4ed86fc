/*
 * Supplies the shared part of a menu manager: one switch read from the node, and an event path
 * that tells the menu slots first and the engine's listeners second, only while that switch is on.
 */
#include "misc/BaseMenuManager.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/MyEngine.h"

namespace Misc {

namespace {

const std::wstring kEventSender = L"MENU_MANAGER";

} // namespace

void BaseMenuManager::Load(const Engine::XML::Node& node)
{
    node.GetAttribute(m_globalEvents, L"THROW_GLOBAL_EVENTS");
}

void BaseMenuManager::Update(double) {}

void BaseMenuManager::ThrowEvent(const std::wstring& event)
{
    SignalMenuEvent.emit(event);
    if (m_globalEvents)
        Engine::MyEngine::Instance().SignalEvent.emit(kEventSender, event, nullptr);
}

} // namespace Misc
