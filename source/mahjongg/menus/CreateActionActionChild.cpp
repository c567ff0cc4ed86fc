/*
 * Sends simulated cursor clicks to a list of windows and, if wanted, to the GUI system's input
 * window. Load resolves the windows and limits the count; doStart focuses each target and passes
 * it to Click, which plays a press and a release through the window and its ancestors. The clicks
 * are sent directly to the windows, so the cursor's position does not choose the target.
 */
#include "mahjongg/menus/CreateActionActionChild.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/CursorAction.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

namespace {

constinit Engine::LogSource s_log(L"IMenuActionChild", L"MENU");

} // namespace

bool CreateActionActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    if (Internal::IsSet(node, L"CLEAR_GUIWINDOWS"))
        m_windows.clear();
    // The limit applies to a count read here: 100 becomes 64. Zero is accepted and makes a start
    // send no clicks.
    if (node.GetAttribute(m_count, L"COUNT") && m_count > kMaxCount) {
        Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
            << "Menues::CreateActionActionChild::Load" << " \"" << GetName() << "\" COUNT " << m_count
            << " is more than " << kMaxCount << ": " << kMaxCount << " taken";
        m_count = kMaxCount;
    }
    std::wstring action;
    if (node.GetAttribute(action, L"ACTION"))
        m_action = Engine::CursorAction::FromString(action);
    node.GetAttribute(m_toSendInput, L"TO_SEND_INPUT");
    Internal::FindNamedWindows(node, m_manager != nullptr ? m_manager->GetGUISystem() : nullptr, m_windows);
    return true;
}

void CreateActionActionChild::CopyFields(const CreateActionActionChild& other)
{
    m_windows = other.m_windows;
    m_count = other.m_count;
    m_action = other.m_action;
    m_toSendInput = other.m_toSendInput;
}

void CreateActionActionChild::Click(Engine::GUIWindow& window) const
{
    Engine::Cursor& cursor = *Engine::MyEngine::Instance().GetCursor();
    const auto action = static_cast<Engine::CursorAction::Enumeration>(m_action);
    // A list per event, as the GUI system routes a real click: a draggable ancestor that takes
    // the press must not keep the button inside it from taking the release as its click.
    Engine::GUICursorEventProcessed pressed;
    window.onCursorStart(cursor, action, pressed);
    // The ancestors get the same list as the window, so they can tell what it has already
    // processed. A window without a parent ends the press here.
    if (Engine::GUIWindow* parent = window.GetParent())
        parent->CursorStartToParents(cursor, action, pressed);
    Engine::GUICursorEventProcessed released;
    window.onCursorStop(cursor, action, released, true);
    if (Engine::GUIWindow* parent = window.GetParent())
        parent->CursorStopToParents(cursor, action, released, true);
}

void CreateActionActionChild::doStart()
{
    for (const auto& window : m_windows) {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            // Focus is set again before each click, since the click before may have moved it.
            window->SetFocus(true);
            Click(*window);
        }
    }
    Engine::GUISystem* gui = m_manager != nullptr ? m_manager->GetGUISystem() : nullptr;
    if (!m_toSendInput || gui == nullptr)
        return;
    // Fetched after the listed windows were clicked, so a change of input window caused by them is
    // respected. The pointer is then kept for the whole loop, and the clicks go to one window. A
    // window that is both listed and the input window gets both rounds: with a count of 2, four
    // clicks.
    if (const std::shared_ptr<Engine::GUIWindow> input = gui->GetInputWindow()) {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            input->SetFocus(true);
            Click(*input);
        }
    }
}

void CreateActionActionChild::doStop() {}

} // namespace Menues
