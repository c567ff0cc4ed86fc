/*
 * Decides whether a set of key, mouse, joystick and control combinations holds, and merges the
 * responses of those that do. Check needs one match among the set's own entries, if it has any,
 * and then one among its sub-sets, if it has any. The outputs are carried from entry to entry and
 * down into the sub-sets, so the caller provides their starting values. FetchStates gathers the
 * device states once for a whole tree of sets, and Load and Save exchange the same lists with XML
 * nodes.
 */
#include "engine/engine/input/InputKombo.h"

#include <cmath>
#include <span>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/input/IJoyInput.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/KomboNodes.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {
namespace {

// A key, mouse-button or joystick-button combination held: the response to a full press.
void ApplyButtonResponse(const Sensitivity<float>& curve, float& value, float& strength)
{
    const float y = curve.Evaluate(1.0f).value;
    // The negated comparison lets a tie go to the newer response, so -0.5 followed by 0.5 gives
    // 0.5. It also replaces a NaN, for which the comparison is false.
    if (!(std::fabs(value) > std::fabs(y)))
        value = y;
    strength = std::max(strength, y);
}

// An axis combination moved by `movement` (signed, largest magnitude) and `largest` (largest
// absolute movement).
void ApplyAxisResponse(const Sensitivity<float>& curve, float movement, float largest, float& value,
                       float& strength)
{
    // The curve sees only the magnitude and the sign is put back afterwards. If it gives 0.25 for
    // a movement of -0.5, y is -0.25, which replaces a value of 0.1 but not one of 0.4.
    float y = curve.Evaluate(std::fabs(movement)).value;
    if (movement < 0.0f)
        y = -y;
    if (!(std::fabs(value) > std::fabs(y)))
        value = y;
    strength = std::max(strength, curve.Evaluate(largest).value);
}

bool KeyKomboHolds(const KeyKombo& kombo, const KeyState& state)
{
    const std::span<const VirtualKeyCode::Enumeration> keys(kombo.keys);
    switch (kombo.mode) {
    case InputMode::DOWN:
        // An empty key list asks about the whole keyboard, and onlyThese then plays no part. DOWN
        // and PRESSED are content with any key, while UP needs all of them up.
        return keys.empty() ? state.IsAnyKeyDown() : state.AreKeysDown(keys, kombo.onlyThese);
    case InputMode::PRESSED:
        return keys.empty() ? state.AnyPressed() : state.AreKeysDownOnePressed(keys, kombo.onlyThese);
    case InputMode::UP:
        return keys.empty() ? state.AreAllKeysUp() : state.AreKeysUp(keys, kombo.onlyThese);
    case InputMode::TYPED:
        // The listed keys are not consulted here: any typed character satisfies the combination.
        return state.GetLastTypedCharacter() != 0;
    default:
        return false;
    }
}

// Mouse and joystick states answer the same questions on their own button types.
template <class State, class Kombo>
bool ButtonKomboHolds(const Kombo& kombo, const State& state)
{
    // The element type is taken from the combination itself, which lets one template serve both
    // mouse and joystick buttons.
    const std::span<const typename decltype(kombo.buttons)::value_type> buttons(kombo.buttons);
    switch (kombo.mode) {
    case InputMode::DOWN:
        return buttons.empty() ? state.IsAnyButtonDown() : state.AreButtonsDown(buttons, kombo.onlyThese);
    case InputMode::PRESSED:
    // Buttons type no characters, so TYPED is answered like PRESSED.
    case InputMode::TYPED:
        return buttons.empty() ? state.AnyWentDown() : state.AreButtonsDownOneWentDown(buttons, kombo.onlyThese);
    case InputMode::UP:
        return buttons.empty() ? state.AreAllButtonsUp() : state.AreButtonsUp(buttons, kombo.onlyThese);
    default:
        return false;
    }
}

} // namespace

InputKombo::InputKombo()
    : InputKombo(MyEngine::Instance())
{
}

// Only the address is kept, so the engine must outlive the set.
InputKombo::InputKombo(MyEngine& engine)
    : m_engine(&engine)
{
}

Sensitivity<float> InputKombo::DefaultSensitivity()
{
    return KomboNodes::DefaultCurve();
}

// Entries are appended and nothing is cleared, so loading a second node adds to the first.
void InputKombo::Load(const XML::Node& node)
{
    node.GetAttribute(ignoreVirtualKeyboard, L"IGNORE_VIRTUALKEYBOARD");
    for (const XML::Node* child : node.GetChildren(L"SUB_KOMBO")) {
        InputKombo sub(*m_engine);
        sub.Load(*child);
        subKombos.push_back(std::move(sub));
    }
    const auto readAll = [&node](const wchar_t* name, auto& list) {
        for (const XML::Node* child : node.GetChildren(name)) {
            list.emplace_back();
            list.back().Load(*child);
        }
    };
    readAll(L"KEYCOMBO", keyKombos);
    readAll(L"MOUSEBUTTON_KOMBO", mouseButtonKombos);
    readAll(L"MOUSEAXIS_KOMBO", mouseAxisKombos);
    readAll(L"JOYBUTTON_KOMBO", joyButtonKombos);
    readAll(L"JOYAXIS_KOMBO", joyAxisKombos);
    if (const XML::Node* controls = node.GetChild(L"INPUTCONTROLKOMBOS")) {
        InputControllerManager* manager = m_engine->GetInputControllerManager();
        for (const XML::Property& name : controls->GetProperties()) {
            // A name that is not registered at this moment is dropped, so a referenced control has
            // to be in the manager before this set is loaded.
            if (std::shared_ptr<InputControl> control = manager->GetInputControl(name.GetText()))
                controlKombos.push_back(std::move(control));
        }
    }
}

void InputKombo::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"IGNORE_VIRTUALKEYBOARD", ignoreVirtualKeyboard));
    const auto writeAll = [&node](const wchar_t* name, const auto& list) {
        for (const auto& kombo : list) {
            XML::Node child(name);
            kombo.Save(child);
            node.AddChild(std::move(child));
        }
    };
    writeAll(L"KEYCOMBO", keyKombos);
    writeAll(L"MOUSEBUTTON_KOMBO", mouseButtonKombos);
    writeAll(L"MOUSEAXIS_KOMBO", mouseAxisKombos);
    writeAll(L"JOYBUTTON_KOMBO", joyButtonKombos);
    writeAll(L"JOYAXIS_KOMBO", joyAxisKombos);
    writeAll(L"SUB_KOMBO", subKombos);
    // Written even when there are no references; Load reads an empty node as none. Names that Load
    // dropped do not reappear.
    XML::Node controls(L"INPUTCONTROLKOMBOS");
    for (const auto& control : controlKombos)
        controls.GetProperties().emplace_back(control->GetName());
    node.AddChild(std::move(controls));
}

InputKombo::States InputKombo::FetchStates(const MyEngine& engine)
{
    States states;
    states.keys = &engine.GetKeyInput()->GetState(false);
    states.mouse = &engine.GetMouseInput()->GetState(false);
    // The plug-in is kept rather than one state, because each joystick combination names its own
    // joystick.
    states.joysticks = engine.GetJoyInput();
    return states;
}

// Sub-sets are left out on purpose: a set made only of them must pass the first stage of Check so
// that they can decide.
bool InputKombo::HasOwnEntries() const
{
    return !keyKombos.empty() || !mouseButtonKombos.empty() || !mouseAxisKombos.empty() ||
           !joyButtonKombos.empty() || !joyAxisKombos.empty() || !controlKombos.empty();
}

bool InputKombo::Check(float& value, float& strength, float& position, wchar_t& typedCharacter,
                       std::int32_t& keyCode, bool& axisFired) const
{
    return Check(FetchStates(*m_engine), value, strength, position, typedCharacter, keyCode, axisFired);
}

bool InputKombo::Check(const States& states, float& value, float& strength, float& position,
                       wchar_t& typedCharacter, std::int32_t& keyCode, bool& axisFired) const
{
    // Referenced controls count as own entries: a set of references alone holds only while one
    // of them is active.
    bool result = !HasOwnEntries();

    const KeyState& keys = *states.keys;
    if (!keys.IsVirtualKeyboard() || ignoreVirtualKeyboard) {
        // The loop does not stop at the first match, since every combination that holds may raise
        // value and strength.
        for (const KeyKombo& kombo : keyKombos) {
            if (KeyKomboHolds(kombo, keys)) {
                result = true;
                ApplyButtonResponse(kombo.curve, value, strength);
            }
        }
    }
    // Set outside the virtual keyboard test and whether or not a combination holds, so both are
    // filled in even when Check returns false.
    typedCharacter = keys.GetLastTypedCharacter();
    keyCode = static_cast<std::int32_t>(keys.GetLastKey());

    for (const MouseButtonKombo& kombo : mouseButtonKombos) {
        if (ButtonKomboHolds(kombo, *states.mouse)) {
            result = true;
            ApplyButtonResponse(kombo.curve, value, strength);
        }
    }

    // The smallest movements the queries also report; nothing reads them.
    float smallest = 10000.0f;
    float smallestMagnitude = 10000.0f;
    for (const MouseAxisKombo& kombo : mouseAxisKombos) {
        // No axes means no match, unlike an empty button list, which stands for any button.
        if (kombo.axes.empty())
            continue;
        // Fresh for each combination, so one movement does not leak into the next, while position
        // is shared by all mouse axis combinations.
        float movement = 0.0f;
        float largest = -65535.0f;
        if (states.mouse->GetAxisValues(kombo.axes, &smallest, &movement, &smallestMagnitude, &largest, &position)) {
            result = true;
            axisFired = true;
            ApplyAxisResponse(kombo.curve, movement, largest, value, strength);
        }
    }

    for (const JoyButtonKombo& kombo : joyButtonKombos) {
        if (ButtonKomboHolds(kombo, states.joysticks->GetState(kombo.joystick, false))) {
            result = true;
            ApplyButtonResponse(kombo.curve, value, strength);
        }
    }

    for (const JoyAxisKombo& kombo : joyAxisKombos) {
        if (kombo.axes.empty())
            continue;
        float movement = 0.0f;
        float largest = -65535.0f;
        const JoyState& joystick = states.joysticks->GetState(kombo.joystick, false);
        // Unlike the mouse query this one gets no position, so joystick axes leave it as it was.
        if (joystick.GetAxisValues(kombo.axes, &smallest, &movement, &smallestMagnitude, &largest)) {
            result = true;
            axisFired = true;
            ApplyAxisResponse(kombo.curve, movement, largest, value, strength);
        }
    }

    for (const auto& control : controlKombos) {
        // The referenced control is read, not checked. In a walk by name, a set in "A" that refers
        // to "B" therefore sees the state "B" had before its own turn.
        const InputControlState& state = control->GetState();
        if (!state.active)
            continue;
        result = true;
        value = std::max(value, state.value);
        strength = std::max(strength, state.strength);
        position = std::max(position, state.position);
        // Replaces what the keyboard gave above; with several active controls the last in the list
        // decides.
        typedCharacter = state.typedCharacter;
        keyCode = state.keyCode;
    }

    // A set whose own entries all fail ends here, without asking its sub-sets.
    if (!result)
        return false;
    if (subKombos.empty())
        return true;
    result = false;
    for (const InputKombo& sub : subKombos)
        result = sub.Check(states, value, strength, position, typedCharacter, keyCode, axisFired) || result;
    // When no sub-set holds this is false, although the outputs may already carry responses of the
    // set's own entries.
    return result;
}

} // namespace Engine
