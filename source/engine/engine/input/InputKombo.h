#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Sensitivity.h"
#include "engine/engine/input/JoyAxisKombo.h"
#include "engine/engine/input/JoyButtonKombo.h"
#include "engine/engine/input/KeyKombo.h"
#include "engine/engine/input/MouseAxisKombo.h"
#include "engine/engine/input/MouseButtonKombo.h"

namespace Engine {

class IJoyInput;
class InputControl;
class KeyState;
class MouseState;
class MyEngine;

// A set of combinations: it holds when one of its own key, button or axis combinations or
// referenced controls holds and, if it has sub-sets, one of those holds too. A check reads the
// bank-0 states of the selected plug-ins and stores nothing: what it finds goes to the caller's
// variables.
//
// Node form: "IGNORE_VIRTUALKEYBOARD" (0 or 1), children "SUB_KOMBO" (a nested set), "KEYCOMBO",
// "MOUSEBUTTON_KOMBO", "MOUSEAXIS_KOMBO", "JOYBUTTON_KOMBO", "JOYAXIS_KOMBO", and the first
// "INPUTCONTROLKOMBOS" whose text values name controls loaded before.
class InputKombo {
public:
    // The states a check reads, fetched once for many sets.
    struct States {
        KeyState* keys = nullptr;
        MouseState* mouse = nullptr;
        IJoyInput* joysticks = nullptr;
    };

    // An empty set of the process's engine.
    InputKombo();
    explicit InputKombo(MyEngine& engine);

    // The curve every combination starts with: linear from (0, 0) to (65535, 65535).
    static Sensitivity<float> DefaultSensitivity();

    // Appends what the node holds; what is there stays.
    void Load(const XML::Node& node);
    void Save(XML::Node& node) const;

    // Whether the set holds. The six variables are the caller's, read and written (axisFired is
    // only ever set). Throws Engine::error as the engine's input getters do.
    bool Check(float& value, float& strength, float& position, wchar_t& typedCharacter, std::int32_t& keyCode,
               bool& axisFired) const;
    // The same on states the caller fetched: the bank-0 states of the selected plug-ins.
    bool Check(const States& states, float& value, float& strength, float& position, wchar_t& typedCharacter,
               std::int32_t& keyCode, bool& axisFired) const;
    // The bank-0 states of the engine's selected plug-ins.
    static States FetchStates(const MyEngine& engine);

    std::vector<KeyKombo> keyKombos;
    std::vector<MouseButtonKombo> mouseButtonKombos;
    std::vector<MouseAxisKombo> mouseAxisKombos;
    std::vector<JoyButtonKombo> joyButtonKombos;
    std::vector<JoyAxisKombo> joyAxisKombos;
    std::vector<InputKombo> subKombos;
    std::vector<std::shared_ptr<InputControl>> controlKombos;
    bool ignoreVirtualKeyboard = false;

private:
    bool HasOwnEntries() const;

    MyEngine* m_engine;
};

} // namespace Engine
