#include "engine/plugins/wininput/WinKeyInput.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "platform/window/WindowMessages.h"

namespace Input {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"WinKeyInput", L"INPUT");

} // namespace

WinKeyInput::WinKeyInput(Engine::MyEngine* engine, Engine::InputBaseParams& params)
    : IKeyInput(L"WinKeyInput")
    , m_engine(engine)
    , m_params(params)
{
}

WinKeyInput::~WinKeyInput() = default;

bool WinKeyInput::Init()
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "Input::WinKeyInput::Init";
    return true;
}

void WinKeyInput::AttachWindow(Engine::IWindow& window)
{
    // The plug-in listens to nothing but its window.
    disconnect_all();
    window.SignalMessage.connect(this, &WinKeyInput::onWindowMessage);
}

int WinKeyInput::onWindowMessage(const Engine::IWindow::Handle&, const std::uint32_t& message,
                                 const std::uint32_t& wParam, const std::int32_t&)
{
    switch (message) {
    case Platform::WM_KEYDOWN:
    case Platform::WM_SYSKEYDOWN:
        KeyPressed(wParam & 0xFF);
        break;
    case Platform::WM_KEYUP:
    case Platform::WM_SYSKEYUP:
        KeyReleased(wParam & 0xFF);
        break;
    case Platform::WM_CHAR:
        CharacterTyped(static_cast<wchar_t>(wParam));
        break;
    default:
        break;
    }
    return 0;
}

} // namespace Input
