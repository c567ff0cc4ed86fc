#include "engine/plugins/wininput/StaticInitClass.h"

#include <memory>

#include "engine/engine/foundation/error.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/wininput/WinKeyInput.h"
#include "engine/plugins/wininput/WinMouseInput.h"

namespace Input {

StaticInitClass::StaticInitClass(Engine::MyEngine& engine)
    : m_engine(engine)
{
    Engine::InputManager& input = *engine.GetInputManager();
    m_keyInput = std::make_shared<WinKeyInput>(&engine, input.GetBaseParams());
    m_mouseInput = std::make_shared<WinMouseInput>(&engine, input.GetBaseParams());
    input.AddKeyInput(m_keyInput);
    input.AddMouseInput(m_mouseInput);
}

StaticInitClass::~StaticInitClass()
{
    // A manager the engine has already dropped took the back-end with it.
    try {
        Engine::InputManager& input = *m_engine.GetInputManager();
        input.RemoveMouseInput(m_mouseInput);
        input.RemoveKeyInput(m_keyInput);
    } catch (const Engine::error&) {
    }
}

} // namespace Input
