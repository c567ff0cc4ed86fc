#include "engine/plugins/wininput/WinKeyInput.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "platform/window/WindowMessages.h"

namespace Input {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;
using Engine::ProcessedList;
using Engine::VirtualKeyCode;

constinit Engine::LogSource s_log(L"WinKeyInput", L"INPUT");

} // namespace

WinKeyInput::WinKeyInput(Engine::MyEngine* engine, Engine::InputBaseParams& params)
    : IKeyInput(L"WinKeyInput", &params)
    , m_engine(engine)
{
}

WinKeyInput::~WinKeyInput() = default;

bool WinKeyInput::Init()
{
    if (IsInitialised())
        return true;
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "Input::WinKeyInput::Init" << " succeded!";
    SetInitialised(true);
    return true;
}

void WinKeyInput::Update(const float&)
{
    WinKeyState& state = SelectedState();
    state.SetLastTypedCharacter(0);
    state.SetLastKey(Engine::KeyState::kNoKey);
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
    if (m_states[0].IsVirtualKeyboard() == on && m_states[1].IsVirtualKeyboard() == on)
        return;
    m_states[0].SetVirtualKeyboard(on);
    m_states[1].SetVirtualKeyboard(on);
    SelectedSignals().VirtualKeyboard.emit(on);
}

void WinKeyInput::AttachWindow(Engine::IWindow& window)
{
    auto* desktop = dynamic_cast<WinDesktop::WinDesktopWindow*>(&window);
    if (desktop == nullptr || window.GetName() != L"WinDesktopWindow")
        throw Engine::error(L"Incompatible Window Plugin Used!");
    disconnect_all();
    desktop->SignalMessage.connect(this, &WinKeyInput::onWindowMessage);
}

int WinKeyInput::onWindowMessage(const Engine::IWindow::Handle&, const std::uint32_t& message,
                                 const std::uint32_t& wParam, const std::int32_t&)
{
    switch (message) {
    case Platform::WM_KEYDOWN:
        KeyPressed(wParam);
        break;
    case Platform::WM_KEYUP:
        KeyReleased(wParam);
        break;
    case Platform::WM_CHAR:
        CharacterTyped(static_cast<wchar_t>(Platform::LOWORD(wParam)));
        break;
    default:
        break;
    }
    return 0;
}

void WinKeyInput::KeyPressed(std::uint32_t key)
{
    if (key >= VirtualKeyCode::kCount)
        return;
    WinKeyState& state = SelectedState();
    Engine::KeySignalBank& signals = SelectedSignals();
    const auto code = static_cast<VirtualKeyCode::Enumeration>(key);
    // Every message is a pass of its own.
    state.ClearPressed();
    state.SetLastKey(key);
    if (!state.IsKeyDown(key)) {
        state.Press(key);
        // The hold of the same message sees what the receivers of the down marked.
        ProcessedList processed(L"KEYDOWN");
        signals.KeyDown.emit(state, code, processed);
        processed.SetName(L"KEYHOLD");
        signals.KeyHold.emit(state, code, processed);
        return;
    }
    state.SetPressed(key, false);
    ProcessedList processed(L"KEYHOLD");
    signals.KeyHold.emit(state, code, processed);
}

void WinKeyInput::KeyReleased(std::uint32_t key)
{
    WinKeyState& state = SelectedState();
    state.ClearPressed();
    state.SetLastKey(Engine::KeyState::kNoKey);
    state.SetLastTypedCharacter(0);
    // AltGr arrives as Ctrl and Alt: letting go of Alt lets go of the Ctrl it brought, silently.
    if (key == VirtualKeyCode::VKC_MENU && state.IsKeyDown(VirtualKeyCode::VKC_CONTROL))
        state.ClearDown(VirtualKeyCode::VKC_CONTROL);
    if (!state.IsKeyDown(key))
        return;
    state.Release(key);
    ProcessedList processed(L"KEYUP");
    SelectedSignals().KeyUp.emit(state, static_cast<VirtualKeyCode::Enumeration>(key), processed);
}

void WinKeyInput::CharacterTyped(wchar_t character)
{
    const auto c = static_cast<std::uint32_t>(character);
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (control || surrogate)
        return;
    WinKeyState& state = SelectedState();
    state.ClearPressed();
    state.SetLastTypedCharacter(character);
    ProcessedList processed(L"KEYTYPED");
    SelectedSignals().KeyTyped.emit(state, character, processed);
}

} // namespace Input
