#pragma once

#include <string>

#include "engine/engine/foundation/Cml.h"
#include "mahjongg/menus/ActionChildOf.h"

namespace Menues {

// Moves the GUI system's input window: a step to the next (or previous) candidate, or to the
// nearest candidate in a direction. With "INPUT_X"/"INPUT_Y" it waits, from its start to its
// stop, for either control to start and moves in the direction of the two controls' values.
// It can bring the new input window to the front and put the cursor on its centre.
class ChangeInputWindowActionChild final : public ActionChildOf<ChangeInputWindowActionChild> {
public:
    // How much of a candidate must be visible.
    static constexpr float kVisibleLimit = 0.66f;

    using ActionChildOf::ActionChildOf;
    ~ChangeInputWindowActionChild() override;

    // "PREFAB" and the base keys, then "REVERSE", "DIRECTION" (one value x gives (x, 0)),
    // "USE_DIRECTION", "BRING_TO_FRONT", "SET_CURSOR", "INPUT_X", "INPUT_Y" (each turns the
    // controls on) and "USE_INPUT".
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const ChangeInputWindowActionChild& other);

    // A start of either named control moves the input window; consumed, also when the other
    // control does not exist. Other controls are not consumed.
    bool onControlStart(Engine::InputControl& control, Engine::ProcessedList& processed) override;

    bool IsForward() const { return m_forward; }
    bool IsUsingDirection() const { return m_useDirection; }
    const cml::vector2f& GetDirection() const { return m_direction; }
    bool IsBringingToFront() const { return m_bringToFront; }
    bool IsSettingCursor() const { return m_setCursor; }
    bool IsUsingInput() const { return m_useInput; }
    const std::wstring& GetInputX() const { return m_inputX; }
    const std::wstring& GetInputY() const { return m_inputY; }

protected:
    void doStart() override;
    void doStop() override;

private:
    void PlaceCursor() const;
    void Unregister();

    bool m_forward = true;
    bool m_useDirection = false;
    cml::vector2f m_direction{0.0f, 1.0f};
    bool m_bringToFront = false;
    bool m_setCursor = false;
    bool m_useInput = false;
    std::wstring m_inputX;
    std::wstring m_inputY;
    bool m_registered = false;
};

} // namespace Menues
