#include "engine/engine/input/InputControl.h"

#include <mutex>
#include <optional>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/Clock.h"

namespace Engine {

InputControl::InputControl(InputControllerManager* manager)
    : NamedObject(std::wstring(L"INPUTCONTROL"))
    , m_state(this, L"INPUTCONTROL")
    , m_manager(manager)
{
}

InputControl::~InputControl() = default;

void InputControl::Save(XML::Node& node) const
{
    NamedObject::Save(node);
    for (const InputKombo& kombo : m_kombos) {
        XML::Node child(L"KOMBO");
        kombo.Save(child);
        node.AddChild(std::move(child));
    }
}

bool InputControl::Load(const XML::Node& node)
{
    const bool named = NamedObject::Load(node);
    for (const XML::Node* child : node.GetChildren(L"KOMBO")) {
        InputKombo kombo;
        kombo.Load(*child);
        m_kombos.push_back(std::move(kombo));
    }
    return named;
}

void InputControl::Check(const bool& emit, ProcessedList* processed)
{
    // Events and the input step may run on two threads; the manager serialises them.
    std::unique_lock<std::recursive_mutex> guard;
    if (m_manager != nullptr)
        guard = std::unique_lock(m_manager->GetLock());
    if (InputFrameCounter.load() == m_checkedFrame)
        return;
    if (m_kombos.empty()) {
        Check(InputKombo::States{}, emit, processed);
        return;
    }
    Check(InputKombo::FetchStates(MyEngine::Instance()), emit, processed);
}

void InputControl::Check(const InputKombo::States& states, const bool& emit, ProcessedList* processed)
{
    const std::uint64_t frame = InputFrameCounter.load();
    if (frame == m_checkedFrame)
        return;
    m_checkedFrame = frame;
    m_axisFired = false;

    float value = 0.0f;
    float strength = -10000.0f;
    wchar_t typedCharacter = 0;
    std::int32_t keyCode = 255;
    bool holds = false;
    for (const InputKombo& kombo : m_kombos)
        holds = kombo.Check(states, value, strength, m_state.position, typedCharacter, keyCode, m_axisFired) || holds;

    // Only a change that is reported needs a list of its own; the check of an event brings one.
    std::optional<ProcessedList> own;
    const auto list = [&]() -> ProcessedList& {
        if (processed != nullptr)
            return *processed;
        if (!own)
            own.emplace(L"INPUT_CHECK");
        return *own;
    };

    if (holds && !m_state.active) {
        m_state.active = true;
        m_state.keyCode = keyCode;
        m_state.value = value;
        m_state.strength = strength;
        m_state.typedCharacter = typedCharacter;
        m_state.previousStartTime = m_state.startTime;
        m_state.previousStopTime = m_state.stopTime;
        m_state.startTime = Platform::GetTickCount();
        m_state.startFrame = frame;
        m_state.activeDuration = 0.0;
        m_state.processed.Clear();
        if (emit) {
            StartSignal.emit(*this, list());
            if (m_manager != nullptr)
                m_manager->NotifyControlStart(*this, list());
        }
    } else if (!holds && m_state.active) {
        m_state.active = false;
        m_state.value = 0.0f;
        m_state.strength = 0.0f;
        m_state.stopTime = Platform::GetTickCount();
        m_state.stopFrame = frame;
        m_state.inactiveDuration = 0.0;
        m_state.processed.Clear();
        if (emit) {
            StopSignal.emit(*this, list());
            if (m_manager != nullptr)
                m_manager->NotifyControlStop(*this, list());
        }
    } else if (holds) {
        m_state.keyCode = keyCode;
        m_state.typedCharacter = typedCharacter;
        m_state.value = value;
        m_state.strength = strength;
    }
}

bool InputControl::CountInactive(const double& elapsed)
{
    if (m_state.active)
        return false;
    m_state.inactiveDuration += static_cast<float>(elapsed);
    return true;
}

void InputControl::Update(const double& elapsed)
{
    if (CountInactive(elapsed))
        return;
    const double step = static_cast<float>(elapsed);
    m_state.activeDuration += step;
    m_state.processed.Clear();
    ProcessedList processed(L"INPUT_UPDATE");
    HoldSignal.emit(*this, processed);
    if (m_manager != nullptr)
        m_manager->NotifyControlHold(*this, processed);
    if (m_axisFired) {
        m_checkedFrame = 0;
        Check(true, nullptr);
    }
}

} // namespace Engine
