#include "engine/engine/input/InputManager.h"

#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/input/NullJoyInput.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"Inputmanager", L"INPUT");

void LogInfo(const char* method, const std::wstring& text)
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << method << " " << text;
}

// Registers and selects as the manager's Add operations describe; the caller holds the lock.
template <class T>
void AddPlugin(Internal::PluginRegistry<T>& registry, std::shared_ptr<T>& selected, const std::shared_ptr<T>& plugin,
               const T* nullPlugin, const char* method, const wchar_t* kind)
{
    if (!plugin)
        return;
    if (!registry.Add(plugin))
        throw error(std::wstring(kind) + L" \"" + plugin->GetName() + L"\" is already registered");
    LogInfo(method, plugin->GetName());
    if (!selected || selected.get() == nullPlugin)
        selected = plugin;
}

// Returns the plug-in that was selected when it is removed, so it ends outside the lock.
template <class T>
std::shared_ptr<T> RemovePlugin(Internal::PluginRegistry<T>& registry, std::shared_ptr<T>& selected,
                                const std::shared_ptr<T>& plugin, std::shared_ptr<T> fallback, const char* method)
{
    if (!plugin || !registry.Remove(plugin))
        return nullptr;
    LogInfo(method, plugin->GetName());
    if (selected != plugin)
        return nullptr;
    return std::exchange(selected, std::move(fallback));
}

} // namespace

InputManager::InputManager()
    : m_nullJoyInput(std::make_shared<NullJoyInput>())
    , m_joyInput(m_nullJoyInput)
{
    m_joyInputs.Add(m_nullJoyInput);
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

bool InputManager::Init()
{
    std::shared_ptr<IMouseInput> mouse;
    std::shared_ptr<IKeyInput> key;
    std::shared_ptr<IJoyInput> joy;
    {
        std::lock_guard guard(m_lock);
        mouse = m_mouseInput;
        key = m_keyInput;
        joy = m_joyInput;
    }
    if (!mouse)
        throw error(L"No MouseInput Plugin attached!");
    if (!key)
        throw error(L"No KeyInput Plugin attached!");
    if (!joy)
        throw error(L"No JoyInput Plugin attached!");

    // Each plug-in starts even when one before it failed.
    const bool mouseStarted = mouse->Init();
    const bool keyStarted = key->Init();
    const bool joyStarted = joy->Init();
    return mouseStarted && keyStarted && joyStarted;
}

void InputManager::Update(const float& step)
{
    m_mouseInputs.ForEach([&](IMouseInput& plugin) { plugin.Update(step); });
    m_keyInputs.ForEach([&](IKeyInput& plugin) { plugin.Update(step); });
    m_joyInputs.ForEach([&](IJoyInput& plugin) { plugin.Update(step); });
}

void InputManager::AddKeyInput(const std::shared_ptr<IKeyInput>& plugin)
{
    std::lock_guard guard(m_lock);
    AddPlugin<IKeyInput>(m_keyInputs, m_keyInput, plugin, nullptr, "Engine::InputManager::AddKeyInput", L"KeyInput");
}

void InputManager::AddMouseInput(const std::shared_ptr<IMouseInput>& plugin)
{
    std::lock_guard guard(m_lock);
    AddPlugin<IMouseInput>(m_mouseInputs, m_mouseInput, plugin, nullptr, "Engine::InputManager::AddMouseInput",
                           L"MouseInput");
}

void InputManager::AddJoyInput(const std::shared_ptr<IJoyInput>& plugin)
{
    std::lock_guard guard(m_lock);
    AddPlugin<IJoyInput>(m_joyInputs, m_joyInput, plugin, m_nullJoyInput.get(), "Engine::InputManager::AddJoyInput",
                         L"JoyInput");
}

void InputManager::RemoveKeyInput(const std::shared_ptr<IKeyInput>& plugin)
{
    std::shared_ptr<IKeyInput> removed;
    std::lock_guard guard(m_lock);
    removed = RemovePlugin<IKeyInput>(m_keyInputs, m_keyInput, plugin, nullptr, "Engine::InputManager::RemoveKeyInput");
}

void InputManager::RemoveMouseInput(const std::shared_ptr<IMouseInput>& plugin)
{
    std::shared_ptr<IMouseInput> removed;
    std::lock_guard guard(m_lock);
    removed = RemovePlugin<IMouseInput>(m_mouseInputs, m_mouseInput, plugin, nullptr,
                                        "Engine::InputManager::RemoveMouseInput");
}

void InputManager::RemoveJoyInput(const std::shared_ptr<IJoyInput>& plugin)
{
    // The null plug-in is the fallback and stays.
    if (plugin == m_nullJoyInput)
        return;
    std::shared_ptr<IJoyInput> removed;
    std::lock_guard guard(m_lock);
    removed = RemovePlugin<IJoyInput>(m_joyInputs, m_joyInput, plugin, m_nullJoyInput,
                                      "Engine::InputManager::RemoveJoyInput");
}

IKeyInput* InputManager::GetKeyInput() const
{
    std::lock_guard guard(m_lock);
    if (!m_keyInput)
        throw error(L"No KeyInput assigned");
    return m_keyInput.get();
}

IMouseInput* InputManager::GetMouseInput() const
{
    std::lock_guard guard(m_lock);
    if (!m_mouseInput)
        throw error(L"No MouseInput assigned");
    return m_mouseInput.get();
}

IJoyInput* InputManager::GetJoyInput() const
{
    std::lock_guard guard(m_lock);
    if (!m_joyInput)
        throw error(L"No JoyInput assigned");
    return m_joyInput.get();
}

} // namespace Engine
