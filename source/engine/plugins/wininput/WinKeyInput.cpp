#include "engine/plugins/wininput/WinKeyInput.h"

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/input/InputBaseParams.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowMessages.h"

namespace Input {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;
using Engine::ProcessedList;
using Engine::VirtualKeyCode;

constinit Engine::LogSource s_log(L"WinKeyInput", L"INPUT");

void LogMessage(const wchar_t* what, const std::wstring& text)
{
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(s_log, LogSeverity::DBG, LogLevel::L3).Get() << "Input::WinKeyInput::onWindowsMessage" << what << text;
}

std::wstring KeyName(std::uint32_t key)
{
    return key < VirtualKeyCode::kCount ? VirtualKeyCode::ToString(static_cast<std::int32_t>(key)) : std::wstring();
}

} // namespace

WinKeyInputParams::WinKeyInputParams()
    : IInputParams(L"WinKeyInputParams")
{
}

WinKeyInputParams::~WinKeyInputParams() = default;

bool WinKeyInputParams::Load(const Engine::XML::Node& node)
{
    node.GetAttribute(signalOnMessage, L"SIGNAL_ON_MSG");
    return true;
}

void WinKeyInputParams::Save(Engine::XML::Node& node) const
{
    node.AddAttribute(Engine::XML::Attribute(L"SIGNAL_ON_MSG", signalOnMessage));
}

WinKeyInput::WinKeyInput(Engine::MyEngine* engine, Engine::InputBaseParams& params)
    : IKeyInput(L"WinKeyInput", &params)
    , m_engine(engine)
    , m_pluginParams(std::make_shared<WinKeyInputParams>())
{
    params.AddPluginParams(m_pluginParams);
}

WinKeyInput::~WinKeyInput()
{
    // The settings block ends here and leaves the input settings by itself: the input manager
    // that holds them may have gone first.
    // The connection ends with the has_slots part.
}

bool WinKeyInput::Init()
{
    if (IsInitialised())
        return true;
    if (m_engine != nullptr)
        AttachWindow(*m_engine->GetDisplay()->GetWindow());
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "Input::WinKeyInput::Init" << " succeded!";
    SetInitialised(true);
    return true;
}

void WinKeyInput::Update(const float&)
{
    std::lock_guard guard(m_lock);
    WinKeyState& state = SelectedState();
    state.SetLastTypedCharacter(0);
    state.SetLastKey(Engine::KeyState::kNoKey);
    if (!m_pluginParams->signalOnMessage)
        ProcessQueue();
}

Engine::KeyState& WinKeyInput::GetState(const bool& bank)
{
    return m_states[bank ? 1 : 0];
}

bool WinKeyInput::IsVirtualKeyboard()
{
    return SelectedState().IsVirtualKeyboard();
}

void WinKeyInput::SetVirtualKeyboard(const bool& on)
{
    // Not under the message lock: the receivers of the key events, which run under it, ask for
    // text entry while they hold the input controller's lock, which those events take after it.
    {
        const std::lock_guard guard(m_virtualKeyboardLock);
        if (m_states[0].IsVirtualKeyboard() == on && m_states[1].IsVirtualKeyboard() == on)
            return;
        m_states[0].SetVirtualKeyboard(on);
        m_states[1].SetVirtualKeyboard(on);
    }
    SelectedSignals().VirtualKeyboard.emit(on);
}

void WinKeyInput::AttachWindow(Engine::IWindow& window)
{
    auto* desktop = dynamic_cast<WinDesktop::WinDesktopWindow*>(&window);
    if (desktop == nullptr || window.GetName() != L"WinDesktopWindow")
        throw Engine::error(L"Incompatible Window Plugin Used!");
    std::lock_guard guard(m_lock);
    disconnect_all();
    desktop->SignalMessage.connect(this, &WinKeyInput::onWindowsMessage, 2147483647u);
}

int WinKeyInput::onWindowsMessage(const Engine::IWindow::Handle& window, const std::uint32_t& message,
                                  const std::uint32_t& wParam, const std::int32_t& lParam)
{
    switch (message) {
    case Platform::WM_KEYDOWN:
        LogMessage(L" WM_KEYDOWN: ", KeyName(wParam));
        break;
    case Platform::WM_KEYUP:
        LogMessage(L" WM_KEYUP: ", KeyName(wParam));
        break;
    case Platform::WM_CHAR:
    case Platform::WM_DEADCHAR:
        LogMessage(L" WM_CHAR/WM_DEADCHAR: ", std::wstring(1, static_cast<wchar_t>(Platform::LOWORD(wParam))));
        break;
    default:
        return 0;
    }
    std::lock_guard guard(m_lock);
    m_queue.push_back(QueuedMessage{window, message, wParam, lParam});
    if (m_pluginParams->signalOnMessage)
        ProcessQueue();
    return 0;
}

void WinKeyInput::ProcessQueue()
{
    std::lock_guard guard(m_lock);
    // A receiver that makes the window send a key message adds it to the running pass.
    if (!m_pass.empty())
        return;
    WinKeyState& state = SelectedState();
    Engine::KeySignalBank& signals = SelectedSignals();
    state.ClearPressed();
    while (!m_queue.empty()) {
        m_pass.swap(m_queue);
        for (const QueuedMessage& message : m_pass)
            Handle(message, state, signals);
        m_pass.clear();
    }
}

void WinKeyInput::Handle(const QueuedMessage& message, WinKeyState& state, Engine::KeySignalBank& signals)
{
    switch (message.message) {
    case Platform::WM_KEYDOWN:
        KeyPressed(message.wParam, (message.lParam & Platform::kKeyPreviouslyDown) != 0, state, signals);
        break;
    case Platform::WM_KEYUP:
        KeyReleased(message.wParam, state, signals);
        break;
    case Platform::WM_CHAR:
        CharacterTyped(message.wParam, message.lParam, state, signals);
        break;
    default:
        // WM_DEADCHAR: the character follows with the next key.
        break;
    }
}

void WinKeyInput::KeyPressed(std::uint32_t key, bool repeat, WinKeyState& state, Engine::KeySignalBank& signals)
{
    // Virtual keys end at 255; a larger code is no key at all, not one of them masked.
    if (key >= VirtualKeyCode::kCount)
        return;
    const auto code = static_cast<VirtualKeyCode::Enumeration>(key);
    // The key that switched the bank repeats while it is held. The new bank's state never saw
    // it go down, and a press there would switch back at once.
    const bool switchKeyHeld = repeat && key == m_bankSwitchKey;
    if (!switchKeyHeld)
        m_bankSwitchKey = Engine::KeyState::kNoKey;
    state.SetLastKey(key);
    if (!state.IsKeyDown(key) && !switchKeyHeld) {
        state.Press(key);
        // The hold of the same message sees what the receivers of the down marked.
        ProcessedList processed(L"KEYDOWN");
        const bool bank = GetBank();
        signals.KeyDown.emit(state, code, processed);
        // The character the system makes of this press (the console's key: '`' or '^') is
        // typed into neither bank.
        if (GetBank() != bank)
            m_bankSwitchKey = key;
        processed.SetName(L"KEYHOLD");
        signals.KeyHold.emit(state, code, processed);
        return;
    }
    state.SetPressed(key, false);
    ProcessedList processed(L"KEYHOLD");
    signals.KeyHold.emit(state, code, processed);
}

void WinKeyInput::KeyReleased(std::uint32_t key, WinKeyState& state, Engine::KeySignalBank& signals)
{
    if (key >= VirtualKeyCode::kCount)
        return;
    state.SetLastKey(Engine::KeyState::kNoKey);
    state.SetLastTypedCharacter(0);
    if (key == m_bankSwitchKey)
        m_bankSwitchKey = Engine::KeyState::kNoKey;
    // AltGr arrives as Ctrl and Alt: letting go of Alt lets go of the Ctrl it brought, silently.
    if (key == VirtualKeyCode::VKC_MENU && state.IsKeyDown(VirtualKeyCode::VKC_CONTROL))
        state.ClearDown(VirtualKeyCode::VKC_CONTROL);
    if (!state.IsKeyDown(key))
        return;
    state.Release(key);
    ProcessedList processed(L"KEYUP");
    signals.KeyUp.emit(state, static_cast<VirtualKeyCode::Enumeration>(key), processed);
}

void WinKeyInput::CharacterTyped(std::uint32_t wParam, std::int32_t lParam, WinKeyState& state,
                                 Engine::KeySignalBank& signals)
{
    if (m_bankSwitchKey != Engine::KeyState::kNoKey)
        return;
    const std::uint32_t scanCode = (static_cast<std::uint32_t>(lParam) >> 16) & 0xFF;
    const std::uint32_t key = Platform::MapVirtualKey(scanCode, Platform::MAPVK_VSC_TO_VK);
    if (!(wParam > 32 || key == Platform::VK_SPACE))
        return;
    if (key == Platform::VK_RETURN || key == Platform::VK_BACK || key == Platform::VK_TAB)
        return;
    // Neither the delete character, the C1 controls nor half of a surrogate pair is a character
    // of its own.
    const std::uint32_t c = Platform::LOWORD(wParam);
    if ((c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF))
        return;
    const auto character = static_cast<wchar_t>(c);
    state.SetLastTypedCharacter(character);
    ProcessedList processed(L"KEYTYPED");
    signals.KeyTyped.emit(state, character, processed);
}

} // namespace Input
