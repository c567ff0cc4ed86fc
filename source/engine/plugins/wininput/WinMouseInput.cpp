#include "engine/plugins/wininput/WinMouseInput.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/input/InputBaseParams.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "platform/window/WindowMessages.h"

namespace Input {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;
using Engine::MouseButton;
using Engine::ProcessedList;

constinit Engine::LogSource s_log(L"WinMouseInput", L"INPUT");

// The desktop's double-click time: SDL's, which matches Windows' default.
constexpr std::uint32_t kSystemDoubleClickTime = 500;

cml::vector2i PositionOf(std::int32_t lParam)
{
    return cml::vector2i(Platform::GET_X_LPARAM(lParam), Platform::GET_Y_LPARAM(lParam));
}

MouseButton::Enumeration ExtraButton(std::uint32_t wParam)
{
    return Platform::HIWORD(wParam) == Platform::XBUTTON2 ? MouseButton::MB_5 : MouseButton::MB_4;
}

} // namespace

WinMouseInput::WinMouseInput(Engine::MyEngine* engine, Engine::InputBaseParams& params)
    : IMouseInput(L"WinMouseInput", &params)
    , m_engine(engine)
{
}

WinMouseInput::~WinMouseInput() = default;

bool WinMouseInput::Init()
{
    if (IsInitialised())
        return true;
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "Input::WinMouseInput::Init" << " succeded!";
    SetInitialised(true);
    return true;
}

Engine::MouseState& WinMouseInput::GetState(const bool& bank)
{
    return m_states[bank ? 1 : 0];
}

std::uint32_t WinMouseInput::GetDoubleClickTime()
{
    const Engine::InputBaseParams* params = GetParams();
    if (params == nullptr || params->useSystemDoubleClickTime)
        return kSystemDoubleClickTime;
    return params->doubleClickTime;
}

void WinMouseInput::AttachWindow(Engine::IWindow& window)
{
    auto* desktop = dynamic_cast<WinDesktop::WinDesktopWindow*>(&window);
    if (desktop == nullptr || window.GetName() != L"WinDesktopWindow")
        throw Engine::error(L"Incompatible Window Plugin Used!");
    disconnect_all();
    desktop->SignalMessage.connect(this, &WinMouseInput::onWindowMessage);
}

int WinMouseInput::onWindowMessage(const Engine::IWindow::Handle&, const std::uint32_t& message,
                                   const std::uint32_t& wParam, const std::int32_t& lParam)
{
    const cml::vector2i position = PositionOf(lParam);
    switch (message) {
    case Platform::WM_MOUSEMOVE:
        SelectedState().BeginPass();
        MouseMoved(position);
        break;
    case Platform::WM_LBUTTONDOWN:
        ButtonPressed(MouseButton::LEFT, position);
        break;
    case Platform::WM_LBUTTONUP:
        ButtonReleased(MouseButton::LEFT, position);
        break;
    case Platform::WM_RBUTTONDOWN:
        ButtonPressed(MouseButton::RIGHT, position);
        break;
    case Platform::WM_RBUTTONUP:
        ButtonReleased(MouseButton::RIGHT, position);
        break;
    case Platform::WM_MBUTTONDOWN:
        ButtonPressed(MouseButton::MIDDLE, position);
        break;
    case Platform::WM_MBUTTONUP:
        ButtonReleased(MouseButton::MIDDLE, position);
        break;
    case Platform::WM_XBUTTONDOWN:
        ButtonPressed(ExtraButton(wParam), position);
        break;
    case Platform::WM_XBUTTONUP:
        ButtonReleased(ExtraButton(wParam), position);
        break;
    default:
        break;
    }
    return 0;
}

void WinMouseInput::MouseMoved(const cml::vector2i& position)
{
    WinMouseState& state = SelectedState();
    const cml::vector2i old = state.GetRenderPosition();
    if (old[0] == position[0] && old[1] == position[1])
        return;
    state.AddDeltas(Engine::MouseState::Deltas{position[0] - old[0], position[1] - old[1], 0});
    state.SetRenderPosition(position);
    state.SetClientPosition(position);
    ProcessedList processed(L"MOUSEMOVE");
    SelectedSignals().Move.emit(state, processed);
}

void WinMouseInput::ButtonPressed(MouseButton::Enumeration button, const cml::vector2i& position)
{
    WinMouseState& state = SelectedState();
    state.BeginPass();
    MouseMoved(position);
    if (state.IsButtonDown(button))
        return;
    state.SetLastDeltas(Engine::MouseState::Deltas{});
    state.SetWentDown(button, true);
    state.SetButtonDown(button, true);
    ProcessedList processed(L"MOUSEDOWN");
    SelectedSignals().ButtonDown.emit(state, button, processed);
}

void WinMouseInput::ButtonReleased(MouseButton::Enumeration button, const cml::vector2i& position)
{
    WinMouseState& state = SelectedState();
    state.BeginPass();
    MouseMoved(position);
    if (!state.IsButtonDown(button))
        return;
    state.SetLastDeltas(Engine::MouseState::Deltas{});
    state.SetWentDown(button, false);
    state.SetButtonDown(button, false);
    ProcessedList processed(L"MOUSEUP");
    SelectedSignals().ButtonUp.emit(state, button, processed);
}

} // namespace Input
