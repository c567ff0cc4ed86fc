// The input controls' check on every unconsumed device event: 50 controls of two combination
// sets each (keys; mouse buttons and an axis), checked for a key event that no element takes.
// Budget: 20 us per event, and no heap allocation in Engine::InputKombo::Check.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/input/NULLKeyState.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/AllocationCounter.h"

namespace {

// Sends the same key-hold signal over and over through a key plug-in of its own and times the
// whole path through the controls' check, then calls InputKombo::Check directly on the loaded sets
// to count its heap allocations. Both parts work on the process-wide engine: main selects the
// plug-in, loads and initialises the controls, measures, and takes it all down again. The exit
// code is 0 only if the time per event is within budget and the direct checks allocated nothing;
// the allocations per event are printed but decide nothing.
constexpr int kControls = 50;
constexpr int kWarmUpEvents = 1000;
constexpr int kEvents = 20000;
constexpr double kBudgetMicroseconds = 20.0;

// A key plug-in that only sends: its state is the null keyboard's.
class BenchKeyInput final : public Engine::IKeyInput {
public:
    BenchKeyInput() : IKeyInput(L"BenchKeyInput", nullptr) {}
    bool Init() override { return true; }
    // Whatever the flag, the caller gets the one state object that Hold also sends with the
    // signal.
    Engine::KeyState& GetState(const bool&) override { return m_state; }
    bool IsVirtualKeyboard() override { return false; }
    void SetVirtualKeyboard(const bool&) override {}
    void Hold(Engine::ProcessedList& processed)
    {
        GetSignals(false).KeyHold.emit(m_state, Engine::VirtualKeyCode::VKC_A, processed);
    }

private:
    Engine::NULLKeyState m_state;
};

Engine::XML::Node Controls()
{
    Engine::XML::Node root(L"INPUT");
    for (int i = 0; i < kControls; ++i) {
        Engine::XML::Node control(L"CONTROL");
        // main looks the controls up again by these names, CONTROL_0 to CONTROL_49, so both places
        // must build them alike.
        control.AddAttribute(Engine::XML::Attribute(L"NAME", L"CONTROL_" + std::to_wstring(i)));
        Engine::XML::Node keys(L"KOMBO");
        Engine::XML::Node key(L"KEYCOMBO");
        key.GetProperties().emplace_back(L"VKC_SHIFT");
        // The letters wrap after 26: controls 0 and 26 both wait for shift and A, and only Y and Z
        // belong to a single control.
        key.GetProperties().emplace_back(std::wstring(L"VKC_") + static_cast<wchar_t>(L'A' + i % 26));
        keys.AddChild(std::move(key));
        control.AddChild(std::move(keys));
        Engine::XML::Node mouse(L"KOMBO");
        Engine::XML::Node button(L"MOUSEBUTTON_KOMBO");
        button.AddAttribute(Engine::XML::Attribute(L"INPUT_MODE", std::wstring(L"PRESSED")));
        button.GetProperties().emplace_back(L"LEFT");
        mouse.AddChild(std::move(button));
        Engine::XML::Node axis(L"MOUSEAXIS_KOMBO");
        axis.GetProperties().emplace_back(L"X");
        axis.GetProperties().emplace_back(L"PLUS_MINUS");
        mouse.AddChild(std::move(axis));
        control.AddChild(std::move(mouse));
        root.AddChild(std::move(control));
    }
    return root;
}

} // namespace

int main()
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // Kept here as well as handed to the manager, because main sends through it and later needs
    // the same pointer to remove it.
    auto keys = std::make_shared<BenchKeyInput>();
    engine.GetInputManager()->AddKeyInput(keys);
    engine.GetInputManager()->SetKeyInput(keys->GetName(), false);
    Engine::InputControllerManager& manager = *engine.GetInputControllerManager();
    manager.Load(Controls());
    manager.Init();

    // One list serves the warm-up and the timed events, so building it is not part of the figures.
    Engine::ProcessedList processed(L"KEYHOLD");
    // One-time costs of the first events, such as cold caches, fall into these rounds and not into
    // the time or the allocation count.
    for (int i = 0; i < kWarmUpEvents; ++i)
        keys->Hold(processed);
    const std::uint64_t eventAllocationsBefore = Bench::Allocations();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEvents; ++i)
        keys->Hold(processed);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // 400 ms for the 20000 events is the most that still meets the budget of 20 us.
    const double perEvent = std::chrono::duration<double, std::micro>(elapsed).count() / kEvents;
    const double allocationsPerEvent =
        static_cast<double>(Bench::Allocations() - eventAllocationsBefore) / kEvents;

    // The sets alone, on the states the check reads.
    const Engine::InputKombo::States states = Engine::InputKombo::FetchStates(engine);
    std::uint64_t checkAllocations = 0;
    int sets = 0;
    for (int i = 0; i < kControls; ++i) {
        const auto control = manager.GetInputControl(L"CONTROL_" + std::to_wstring(i));
        for (const Engine::InputKombo& kombo : control->GetKombos()) {
            // Set afresh for each set, so that no check starts from what the one before it wrote.
            float value = 0.0f, strength = -10000.0f, position = 0.0f;
            wchar_t typed = 0;
            std::int32_t keyCode = 255;
            bool axisFired = false;
            // Read right before the call: the name and the lookup of the control above may
            // allocate and must stay out of the count.
            const std::uint64_t before = Bench::Allocations();
            kombo.Check(states, value, strength, position, typed, keyCode, axisFired);
            checkAllocations += Bench::Allocations() - before;
            ++sets;
        }
    }

    // The controls are disconnected before they are cleared, and the null plug-in is selected
    // before this one is removed, so that the engine is not left with a selected plug-in that is
    // gone.
    manager.Disconnect();
    manager.Clear();
    engine.GetInputManager()->SetKeyInput(L"NULLKeyInput", false);
    engine.GetInputManager()->RemoveKeyInput(keys);

    std::printf("Unconsumed key event, %d controls of 2 sets: %.3f us per event (budget %.0f us), %.2f heap "
                "allocations per event; InputKombo::Check: %llu allocations over %d sets\n",
                kControls, perEvent, kBudgetMicroseconds, allocationsPerEvent,
                static_cast<unsigned long long>(checkAllocations), sets);
    return perEvent <= kBudgetMicroseconds && checkAllocations == 0 ? 0 : 1;
}
