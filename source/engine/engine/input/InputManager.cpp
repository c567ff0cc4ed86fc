/*
 * Keeps the input plug-ins of three kinds registered by name and picks one of each kind for the
 * getters. The public methods are thin: each takes m_lock and hands its kind, together with that
 * kind's KindTexts, to a shared template above. Init resets, selects and starts plug-ins with the
 * lock released between its short look-ups. Adding or removing replaces the list that Update
 * walks, and that list holds every registered plug-in, not just the selected ones. Load only fills
 * m_params, so newly loaded names select nothing until Init runs.
 */
#include "engine/engine/input/InputManager.h"

#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/input/NULLJoyInput.h"
#include "engine/engine/input/NULLKeyInput.h"
#include "engine/engine/input/NULLMouseInput.h"

namespace Engine {
namespace {

// constinit guarantees initialisation before any dynamic initialiser runs, so the log source is
// ready for code that executes during static start-up.
constinit LogSource s_log(L"Inputmanager", L"INPUT");

// The texts and the configured name of one kind of plug-in.
struct KindTexts {
    const char* addMethod;
    const char* removeMethod;
    const char* setMethod;
    const wchar_t* interfaceName;
    const wchar_t* noneAssigned;
    const wchar_t* notAttached;
    // A pointer to member, so that one template can reach the right name field through
    // params.*texts.configured.
    std::wstring InputBaseParams::*configured;
};

constexpr KindTexts kMouseTexts{"Engine::InputManager::AddMouseInput",
                                "Engine::InputManager::RemoveMouseInput",
                                "Engine::InputManager::SetMouseInput",
                                L"IMouseInput",
                                L"No MouseInput assigned",
                                L"No MouseInput Plugin attached!",
                                &InputBaseParams::mouseInput};
constexpr KindTexts kKeyTexts{"Engine::InputManager::AddKeyInput",
                              "Engine::InputManager::RemoveKeyInput",
                              "Engine::InputManager::SetKeyInput",
                              L"IKeyInput",
                              L"No KeyInput assigned",
                              L"No KeyInput Plugin attached!",
                              &InputBaseParams::keyInput};
// removeMethod is null because nothing calls Remove for joysticks; a removal method for them would
// need a text here first.
constexpr KindTexts kJoyTexts{"Engine::InputManager::AddJoyInput",
                              nullptr,
                              "Engine::InputManager::SetJoyInput",
                              L"IJoyInput",
                              L"No JoyInput assigned",
                              L"No JoyInput Plugin attached!",
                              &InputBaseParams::joyInput};

void Write(std::int32_t severity, std::int32_t detail, const char* method, const std::wstring& text)
{
    if (s_log.IsEnabled(severity, detail))
        Log(s_log, severity, detail).Get() << method << text;
}

// Switches the selection to a registered name without starting the plug-in. The caller holds the
// manager's lock. An unknown name leaves both the selection and the configured name as they were.
template <class T>
bool Select(InputManager::Kind<T>& kind, InputBaseParams& params, const KindTexts& texts, const std::wstring& name,
            bool store)
{
    const auto found = kind.inputs.find(name);
    if (found == kind.inputs.end()) {
        Write(LogSeverity::ERR, LogLevel::L1, texts.setMethod,
              L" " + std::wstring(texts.interfaceName) + L" " + name + L" does not exist!");
        return false;
    }
    kind.selected = found->second;
    if (store)
        params.*texts.configured = name;
    Write(LogSeverity::INFO, LogLevel::L1, texts.setMethod, L" " + name + L" set!");
    return true;
}

// Registers under the plug-in's own name and selects it when only the null plug-in, or nothing, is
// selected. With the null one selected, adding A selects A and configures its name; adding B
// afterwards only registers B, since A is neither null nor of type Null.
template <class Null, class T>
bool Add(InputManager::Kind<T>& kind, InputBaseParams& params, const KindTexts& texts, const std::shared_ptr<T>& input)
{
    if (!input)
        return false;
    const std::wstring name = input->GetName();
    // Tested before anything is changed, so the throw leaves the map, the selection and the update
    // list intact.
    if (kind.inputs.contains(name))
        throw error(std::wstring(texts.interfaceName) + L" " + name + L" already exists");
    kind.inputs.emplace(name, input);
    Write(LogSeverity::INFO, LogLevel::L1, texts.addMethod, L" " + name + L" added!");
    // With nothing selected the cast yields null and the second branch applies. That branch does
    // not store the name, so the null plug-ins added by the constructor leave the configured names
    // alone.
    if (dynamic_cast<Null*>(kind.selected.get()) != nullptr)
        Select(kind, params, texts, name, true);
    else if (!kind.selected)
        Select(kind, params, texts, name, false);
    return true;
}

// Returns the removed plug-in, so that it ends outside the manager's lock.
template <class T>
std::shared_ptr<T> Remove(InputManager::Kind<T>& kind, const KindTexts& texts, const std::shared_ptr<T>& input)
{
    if (!input)
        return nullptr;
    const std::wstring name = input->GetName();
    std::shared_ptr<T> removed;
    if (const auto found = kind.inputs.find(name); found != kind.inputs.end()) {
        // Moved out before the erase, so that erasing the map entry does not drop this reference
        // under the lock.
        removed = std::move(found->second);
        kind.inputs.erase(found);
    }
    Write(LogSeverity::INFO, LogLevel::L1, texts.removeMethod, L" " + name + L" removed!");
    if (kind.selected == input) {
        kind.selected.reset();
        Write(LogSeverity::WARN, LogLevel::L0, texts.removeMethod,
              L" " + name + L" removed! -> " + texts.noneAssigned);
    }
    return removed;
}

// Turns an empty selection into an exception, so callers of the getters never receive a null
// pointer.
template <class T>
T* Selected(const InputManager::Kind<T>& kind, const KindTexts& texts)
{
    if (!kind.selected)
        throw error(texts.noneAssigned);
    return kind.selected.get();
}

template <class T>
std::shared_ptr<T> Find(const InputManager::Kind<T>& kind, const std::wstring& name)
{
    const auto found = kind.inputs.find(name);
    return found != kind.inputs.end() ? found->second : nullptr;
}

// The plug-ins of one kind and the configured one, copied under the manager's lock so that they
// can be reset and started outside it.
template <class T>
struct KindSnapshot {
    std::vector<std::shared_ptr<T>> inputs;
    std::shared_ptr<T> configured;
};

// The caller holds the lock. The shared pointers copied here keep the plug-ins alive after it is
// released, even if one is unregistered meanwhile.
template <class T>
KindSnapshot<T> Snapshot(const InputManager::Kind<T>& kind, const InputBaseParams& params, const KindTexts& texts)
{
    KindSnapshot<T> snapshot;
    for (const auto& [name, input] : kind.inputs)
        snapshot.inputs.push_back(input);
    // Null when no plug-in has the configured name; ApplyConfigured then keeps the current
    // selection.
    snapshot.configured = Find(kind, params.*texts.configured);
    return snapshot;
}

// Init step 1 for one kind: every plug-in is reset, then the configured one, when registered,
// is selected (and started again once the manager has started). Only the look-ups and the
// selection hold the manager's lock.
template <class T>
void ApplyConfigured(std::recursive_mutex& lock, InputManager::Kind<T>& kind, InputBaseParams& params,
                     const KindTexts& texts, bool initialised)
{
    KindSnapshot<T> snapshot;
    {
        std::lock_guard guard(lock);
        snapshot = Snapshot(kind, params, texts);
    }
    for (const auto& input : snapshot.inputs)
        input->Reset();
    if (!snapshot.configured)
        return;
    // False during the first Init, which leaves the start to StartSelected. After a successful
    // Init, a further one starts the configured plug-in here and once more in StartSelected.
    if (initialised)
        snapshot.configured->Init();
    std::lock_guard guard(lock);
    // Looks the name up again, because the lock was free in between; if the plug-in has gone, the
    // selection stays. Nothing is stored, as the name came from the configuration.
    Select(kind, params, texts, snapshot.configured->GetName(), false);
}

template <class T>
bool StartSelected(const std::shared_ptr<T>& selected, const KindTexts& texts)
{
    if (!selected)
        throw error(texts.notAttached);
    return selected->Init();
}

} // namespace

InputManager::InputManager()
    : Object(L"INPUTMANAGER")
{
    // Each null plug-in becomes the selection because its kind is still empty. This also creates
    // m_updateOrder, which Update dereferences without a null check.
    AddMouseInput(std::make_shared<NULLMouseInput>(&m_params));
    AddKeyInput(std::make_shared<NULLKeyInput>(&m_params));
    AddJoyInput(std::make_shared<NULLJoyInput>(&m_params));
}

InputManager::~InputManager() = default;

bool InputManager::Load(const XML::Node& node)
{
    std::lock_guard guard(m_lock);
    m_params.Load(node);
    return true;
}

void InputManager::Save(XML::Node& node) const
{
    std::lock_guard guard(m_lock);
    m_params.Save(node);
}

// Runs on the main thread during start-up. The plug-ins are reset and started outside the lock:
// a key plug-in connects to the window's message signal there, whose emissions reach receivers
// that ask the manager for its plug-ins, so holding the lock across them would order it before
// the signal's lock on this thread and after it on the sending one.
bool InputManager::Init()
{
    // Read once, so that all three kinds are treated alike; m_initialised changes only at the end.
    const bool initialised = IsInitialised();
    ApplyConfigured(m_lock, m_mouse, m_params, kMouseTexts, initialised);
    ApplyConfigured(m_lock, m_key, m_params, kKeyTexts, initialised);
    ApplyConfigured(m_lock, m_joy, m_params, kJoyTexts, initialised);

    // Own references, so the plug-ins outlive a change of selection while their Init runs without
    // the lock.
    std::shared_ptr<IMouseInput> mouse;
    std::shared_ptr<IKeyInput> key;
    std::shared_ptr<IJoyInput> joy;
    {
        std::lock_guard guard(m_lock);
        mouse = m_mouse.selected;
        key = m_key.selected;
        joy = m_joy.selected;
    }
    // Separate statements instead of one && chain, which would skip the later plug-ins after a
    // failure. A missing selection still throws at once, leaving later kinds unstarted and
    // m_initialised unchanged.
    const bool mouseStarted = StartSelected(mouse, kMouseTexts);
    const bool keyStarted = StartSelected(key, kKeyTexts);
    const bool joyStarted = StartSelected(joy, kJoyTexts);
    const bool started = mouseStarted && keyStarted && joyStarted;

    std::lock_guard guard(m_lock);
    // Stores what really runs: if a configured name was not registered, the name of the plug-in
    // that stayed selected replaces it. After a failed start the configured names are kept.
    if (started) {
        m_params.mouseInput = mouse->GetName();
        m_params.keyInput = key->GetName();
        m_params.joyInput = joy->GetName();
    }
    // A failed repeat of Init also clears the flag set by an earlier success.
    m_initialised = started;
    return started;
}

void InputManager::Update(const float& elapsed)
{
    // Shares the current list instead of copying it. A plug-in removed during the walk is still
    // stepped and stays alive until the walk ends; one added appears in the next step.
    std::shared_ptr<const std::vector<std::shared_ptr<IInput>>> order;
    {
        std::lock_guard guard(m_lock);
        order = m_updateOrder;
    }
    // Outside the lock: a plug-in's step sends events whose receivers may ask for the plug-ins.
    for (const auto& input : *order)
        input->Update(elapsed);
}

// The caller holds m_lock. Builds a new list rather than editing the old one, which an Update on
// another thread may be walking without the lock.
void InputManager::RebuildUpdateOrder()
{
    auto order = std::make_shared<std::vector<std::shared_ptr<IInput>>>();
    for (const auto& [name, input] : m_mouse.inputs)
        order->push_back(input);
    for (const auto& [name, input] : m_key.inputs)
        order->push_back(input);
    for (const auto& [name, input] : m_joy.inputs)
        order->push_back(input);
    m_updateOrder = std::move(order);
}

bool InputManager::AddMouseInput(const std::shared_ptr<IMouseInput>& input)
{
    std::lock_guard guard(m_lock);
    const bool added = Add<NULLMouseInput>(m_mouse, m_params, kMouseTexts, input);
    RebuildUpdateOrder();
    return added;
}

bool InputManager::RemoveMouseInput(const std::shared_ptr<IMouseInput>& input)
{
    // Declared before the guard and therefore destroyed after it: if this is the last reference,
    // the plug-in's destructor runs with the lock released.
    std::shared_ptr<IMouseInput> removed;
    std::lock_guard guard(m_lock);
    if (!input)
        return false;
    removed = Remove(m_mouse, kMouseTexts, input);
    RebuildUpdateOrder();
    return true;
}

// The lock covers only the look-up. The raw pointer owns nothing, so it must not be kept beyond
// the plug-in's removal; FindMouseInput returns a shared reference instead.
IMouseInput* InputManager::GetMouseInput() const
{
    std::lock_guard guard(m_lock);
    return Selected(m_mouse, kMouseTexts);
}

std::shared_ptr<IMouseInput> InputManager::FindMouseInput(const std::wstring& name) const
{
    std::lock_guard guard(m_lock);
    return Find(m_mouse, name);
}

bool InputManager::SetMouseInput(const std::wstring& name, const bool& store)
{
    std::lock_guard guard(m_lock);
    return Select(m_mouse, m_params, kMouseTexts, name, store);
}

bool InputManager::AddKeyInput(const std::shared_ptr<IKeyInput>& input)
{
    std::lock_guard guard(m_lock);
    const bool added = Add<NULLKeyInput>(m_key, m_params, kKeyTexts, input);
    RebuildUpdateOrder();
    return added;
}

bool InputManager::RemoveKeyInput(const std::shared_ptr<IKeyInput>& input)
{
    // Must stay above the guard, as in RemoveMouseInput, so that the plug-in ends after the
    // unlock.
    std::shared_ptr<IKeyInput> removed;
    std::lock_guard guard(m_lock);
    if (!input)
        return false;
    removed = Remove(m_key, kKeyTexts, input);
    RebuildUpdateOrder();
    return true;
}

IKeyInput* InputManager::GetKeyInput() const
{
    std::lock_guard guard(m_lock);
    return Selected(m_key, kKeyTexts);
}

std::shared_ptr<IKeyInput> InputManager::FindKeyInput(const std::wstring& name) const
{
    std::lock_guard guard(m_lock);
    return Find(m_key, name);
}

bool InputManager::SetKeyInput(const std::wstring& name, const bool& store)
{
    std::lock_guard guard(m_lock);
    return Select(m_key, m_params, kKeyTexts, name, store);
}

bool InputManager::AddJoyInput(const std::shared_ptr<IJoyInput>& input)
{
    std::lock_guard guard(m_lock);
    const bool added = Add<NULLJoyInput>(m_joy, m_params, kJoyTexts, input);
    RebuildUpdateOrder();
    return added;
}

IJoyInput* InputManager::GetJoyInput() const
{
    std::lock_guard guard(m_lock);
    return Selected(m_joy, kJoyTexts);
}

std::shared_ptr<IJoyInput> InputManager::FindJoyInput(const std::wstring& name) const
{
    std::lock_guard guard(m_lock);
    return Find(m_joy, name);
}

bool InputManager::SetJoyInput(const std::wstring& name, const bool& store)
{
    std::lock_guard guard(m_lock);
    return Select(m_joy, m_params, kJoyTexts, name, store);
}

bool InputManager::IsInitialised() const
{
    std::lock_guard guard(m_lock);
    return m_initialised;
}

} // namespace Engine
