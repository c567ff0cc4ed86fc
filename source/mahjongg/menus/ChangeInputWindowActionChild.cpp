/*
 * Moves the GUI system's input window, either right at the start or in answer to input controls.
 * In the first case doStart does the move itself and is done. In the second it registers this
 * object with the input controller manager, and onControlStart makes a move for each matching
 * control until doStop or the destructor unregisters it. Both ways share the front, cursor and
 * visibility settings.
 */
#include "mahjongg/menus/ChangeInputWindowActionChild.h"

#include <optional>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"

namespace Menues {

// The input controller manager is given a bare this pointer, so the registration has to end before
// the object does.
ChangeInputWindowActionChild::~ChangeInputWindowActionChild()
{
    Unregister();
}

bool ChangeInputWindowActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    bool reverse = false;
    if (node.GetAttribute(reverse, L"REVERSE"))
        m_forward = !reverse;
    node.ReadVector2(L"DIRECTION", m_direction);
    node.GetAttribute(m_useDirection, L"USE_DIRECTION");
    node.GetAttribute(m_bringToFront, L"BRING_TO_FRONT");
    node.GetAttribute(m_setCursor, L"SET_CURSOR");
    if (node.GetAttribute(m_inputX, L"INPUT_X"))
        m_useInput = true;
    if (node.GetAttribute(m_inputY, L"INPUT_Y"))
        m_useInput = true;
    // Read after the two names, so an explicit value overrides the true they set.
    node.GetAttribute(m_useInput, L"USE_INPUT");
    return true;
}

// m_registered is left out: a registration belongs to the object whose address was handed over,
// not to its settings.
void ChangeInputWindowActionChild::CopyFields(const ChangeInputWindowActionChild& other)
{
    m_forward = other.m_forward;
    m_useDirection = other.m_useDirection;
    m_direction = other.m_direction;
    m_bringToFront = other.m_bringToFront;
    m_setCursor = other.m_setCursor;
    m_useInput = other.m_useInput;
    m_inputX = other.m_inputX;
    m_inputY = other.m_inputY;
}

// The flag makes this harmless to call twice, as happens when a stop is followed by destruction.
void ChangeInputWindowActionChild::Unregister()
{
    if (!m_registered)
        return;
    m_registered = false;
    Engine::MyEngine::Instance().GetInputControllerManager()->RemoveActiveInputElement(this);
}

// Callers must have checked the manager and its GUI system, as both are used here unchecked.
// Without an input window the cursor stays where it is.
void ChangeInputWindowActionChild::PlaceCursor() const
{
    Engine::GUISystem* gui = m_manager->GetGUISystem();
    const std::shared_ptr<Engine::GUIWindow> input = gui->GetInputWindow();
    if (!input)
        return;
    input->UpdateCachedValues();
    const cml::vector2f centre = input->GetQuad().GetRelPoint(cml::vector2f(0.5f, 0.5f));
    Engine::MyEngine::Instance().GetCursor()->SetPosition(centre);
}

void ChangeInputWindowActionChild::doStart()
{
    if (m_useInput) {
        // A second start without a stop between must not add this object again.
        if (!m_registered) {
            m_registered = true;
            Engine::MyEngine::Instance().GetInputControllerManager()->AddActiveInputElement(this);
        }
        return;
    }
    if (m_manager == nullptr || m_manager->GetGUISystem() == nullptr)
        return;
    Engine::GUISystem& gui = *m_manager->GetGUISystem();
    if (m_useDirection)
        gui.MoveInputWindow(m_direction, m_bringToFront, kVisibleLimit);
    else
        gui.StepInputWindow(m_forward, m_bringToFront, kVisibleLimit);
    if (m_setCursor)
        PlaceCursor();
}

void ChangeInputWindowActionChild::doStop()
{
    Unregister();
}

bool ChangeInputWindowActionChild::onControlStart(Engine::InputControl& control, Engine::ProcessedList&)
{
    if (!m_useInput)
        return false;
    const std::wstring& name = control.GetName();
    if (name != m_inputX && name != m_inputY)
        return false;
    if (m_manager == nullptr || m_manager->GetGUISystem() == nullptr)
        return true;
    Engine::InputControllerManager& controls = *Engine::MyEngine::Instance().GetInputControllerManager();
    const std::shared_ptr<Engine::InputControl> x = controls.GetInputControl(m_inputX);
    const std::shared_ptr<Engine::InputControl> y = controls.GetInputControl(m_inputY);
    if (!x || !y)
        return true;
    // Under the input lock the caller holds; the windows want the frame lock next.
    const Engine::GUISystem::FrameLock frame(*m_manager->GetGUISystem());
    // Both values are read whichever control started, so x = 1 and y = 1 give the diagonal (1, 1).
    const cml::vector2f direction(x->GetState().value, y->GetState().value);
    m_manager->GetGUISystem()->MoveInputWindow(direction, m_bringToFront, kVisibleLimit);
    if (m_setCursor)
        PlaceCursor();
    return true;
}

} // namespace Menues
