#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/InputControlState.h"
#include "engine/engine/input/InputKombo.h"

namespace Engine {

class InputControllerManager;
class ProcessedList;

// A named action of the content, active while one of its combination sets holds. Starts and
// stops happen in Check; every input step an active control reports a hold. The manager that
// made it reports each start, hold and stop to its elements.
//
// Node form: "NAME" and one "KOMBO" child per combination set.
//
// The manager serialises checks and updates with its lock; a control takes no lock of its own.
class InputControl : public NamedObject {
public:
    using ControlSignal = SigSlot::signal2<InputControl&, ProcessedList&>;

    explicit InputControl(InputControllerManager* manager);
    ~InputControl() override;
    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;

    void Save(XML::Node& node) const override;
    // The name, then the "KOMBO" children appended to the sets there are.
    bool Load(const XML::Node& node) override;

    // Evaluates the sets once per input frame and moves the control between inactive and
    // active. With emit, a start or stop is signalled and reported to the manager with the
    // list (none: a list of its own, "INPUT_CHECK"); without, the change is silent.
    void Check(const bool& emit, ProcessedList* processed = nullptr);
    // The same on states fetched once for many controls.
    void Check(const InputKombo::States& states, const bool& emit, ProcessedList* processed);
    // The input step: durations, and the hold of an active control; one held by an axis is
    // checked again.
    void Update(const double& elapsed);
    // The step of an inactive control, which emits nothing: false, and nothing counted, while
    // the control is active.
    bool CountInactive(const double& elapsed);

    const InputControlState& GetState() const { return m_state; }
    // The receivers of a step take it through the state's processed list.
    InputControlState& GetState() { return m_state; }
    InputControllerManager* GetManager() const { return m_manager; }
    std::vector<InputKombo>& GetKombos() { return m_kombos; }
    bool GetAxisFired() const { return m_axisFired; }
    std::uint64_t GetCheckedFrame() const { return m_checkedFrame; }

    ControlSignal StartSignal;
    ControlSignal HoldSignal;
    ControlSignal StopSignal;

private:
    InputControlState m_state;
    InputControllerManager* m_manager;
    std::vector<InputKombo> m_kombos;
    bool m_axisFired = false;
    std::uint64_t m_checkedFrame = 0;
};

} // namespace Engine
