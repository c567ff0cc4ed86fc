#include "engine/plugins/wininput/WinMouseInput.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "platform/window/WindowMessages.h"

namespace Input {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;
using Engine::MouseButton;

constinit Engine::LogSource s_log(L"WinMouseInput", L"INPUT");

Engine::MouseState::Position PositionOf(std::int32_t lParam)
{
    return {Platform::GET_X_LPARAM(lParam), Platform::GET_Y_LPARAM(lParam)};
}

MouseButton::Enumeration ExtraButton(std::uint32_t wParam)
{
    return Platform::HIWORD(wParam) == Platform::XBUTTON2 ? MouseButton::MB_5 : MouseButton::MB_4;
}

} // namespace

WinMouseInput::WinMouseInput(Engine::MyEngine* engine, Engine::InputBaseParams& params)
    : IMouseInput(L"WinMouseInput")
    , m_engine(engine)
    , m_params(params)
{
}

WinMouseInput::~WinMouseInput() = default;

bool WinMouseInput::Init()
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "Input::WinMouseInput::Init";
    return true;
}

void WinMouseInput::AttachWindow(Engine::IWindow& window)
{
    // The plug-in listens to nothing but its window.
    disconnect_all();
    window.SignalMessage.connect(this, &WinMouseInput::onWindowMessage);
}

int WinMouseInput::onWindowMessage(const Engine::IWindow::Handle&, const std::uint32_t& message,
                                   const std::uint32_t& wParam, const std::int32_t& lParam)
{
    const Engine::MouseState::Position position = PositionOf(lParam);
    switch (message) {
    case Platform::WM_MOUSEMOVE:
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

} // namespace Input
