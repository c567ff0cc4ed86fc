/*
 * Turns window messages into mouse state changes and signals. onWindowsMessage queues the messages
 * it handles, and ProcessQueue, run from Append or from Update depending on signalOnMessage, works
 * through the queue in a pass: Handle changes the selected bank's state first and then emits, so
 * receivers find the state up to date. m_lock is let go around each emission, and m_passRunning
 * keeps a second pass out in the meantime. m_moving ties the messages together: the first movement
 * emits a start, and a later button message, wheel message or EndStep emits the stop.
 */
#include "engine/plugins/wininput/WinMouseInput.h"

#include <cmath>
#include <utility>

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
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

namespace Input {
namespace {

using Engine::AxisMode;
using Engine::AxisName;
using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;
using Engine::MouseButton;
using Engine::ProcessedList;

// constinit has the log source ready before any dynamic initialiser runs.
constinit Engine::LogSource s_log(L"WinMouseInput", L"INPUT");

using Guard = std::unique_lock<std::recursive_mutex>;

// Emits with the plug-in's lock let go: receivers take locks of their own (the input controls',
// the GUI's), which their holders keep while they call into the plug-in.
template <class Signal, class... Args>
void EmitUnlocked(Guard& lock, Signal& signal, Args&&... args)
{
    // The mutex is recursive and unlock gives back one level only, so the caller must hold it
    // exactly once or the receivers still run under it. Members may have changed when the lock is
    // back. If a receiver throws, the lock stays released.
    lock.unlock();
    signal.emit(std::forward<Args>(args)...);
    lock.lock();
}

// Truncated toward zero, as a conversion to int does.
std::int32_t Scale(float ratio, std::int32_t value)
{
    // Adding 0.5 before the cut rounds values from 0 up to the nearest pixel: a ratio of 1.5 and a
    // value of 3 give 4.5, then 5.
    return static_cast<std::int32_t>(ratio * static_cast<float>(value) + 0.5f);
}

// The current mode's scale: its window's client size and the render pixels per client pixel.
WinMouseInput::WindowScale ScaleOf(const Engine::DisplayMode& physical, const Engine::DisplayMode& render)
{
    WinMouseInput::WindowScale scale;
    scale.width = static_cast<std::int32_t>(physical.width);
    scale.height = static_cast<std::int32_t>(physical.height);
    // A 1280 pixel wide render mode in a 640 pixel wide window gives 2. A physical size of 0 is
    // not caught here: the division yields infinity or NaN, which SetWindowScale replaces.
    scale.ratioX = static_cast<float>(render.width) / static_cast<float>(physical.width);
    scale.ratioY = static_cast<float>(render.height) / static_cast<float>(physical.height);
    return scale;
}

struct ButtonMessage {
    MouseButton::Enumeration button;
    enum Kind { Down, Up, DoubleClick } kind;
};

// Returns false and leaves the result untouched for a message that is not a button's; Handle then
// ignores the message.
bool ButtonOf(std::uint32_t message, ButtonMessage& result)
{
    switch (message) {
    case Platform::WM_LBUTTONDOWN: result = {MouseButton::LEFT, ButtonMessage::Down}; return true;
    case Platform::WM_LBUTTONUP: result = {MouseButton::LEFT, ButtonMessage::Up}; return true;
    case Platform::WM_LBUTTONDBLCLK: result = {MouseButton::LEFT, ButtonMessage::DoubleClick}; return true;
    case Platform::WM_RBUTTONDOWN: result = {MouseButton::RIGHT, ButtonMessage::Down}; return true;
    case Platform::WM_RBUTTONUP: result = {MouseButton::RIGHT, ButtonMessage::Up}; return true;
    case Platform::WM_RBUTTONDBLCLK: result = {MouseButton::RIGHT, ButtonMessage::DoubleClick}; return true;
    case Platform::WM_MBUTTONDOWN: result = {MouseButton::MIDDLE, ButtonMessage::Down}; return true;
    case Platform::WM_MBUTTONUP: result = {MouseButton::MIDDLE, ButtonMessage::Up}; return true;
    case Platform::WM_MBUTTONDBLCLK: result = {MouseButton::MIDDLE, ButtonMessage::DoubleClick}; return true;
    default: return false;
    }
}

// The button messages a double click is taken apart into when double clicks are not asked for.
void SplitDoubleClick(std::uint32_t message, std::uint32_t& up, std::uint32_t& down)
{
    switch (message) {
    case Platform::WM_LBUTTONDBLCLK: up = Platform::WM_LBUTTONUP; down = Platform::WM_LBUTTONDOWN; break;
    case Platform::WM_RBUTTONDBLCLK: up = Platform::WM_RBUTTONUP; down = Platform::WM_RBUTTONDOWN; break;
    // The middle button is the default case, so the caller must pass one of the three double click
    // messages: anything else would come out as a middle click.
    default: up = Platform::WM_MBUTTONUP; down = Platform::WM_MBUTTONDOWN; break;
    }
}

} // namespace

WinMouseInputParams::WinMouseInputParams()
    : IInputParams(L"WinMouseInputParams")
{
}

WinMouseInputParams::~WinMouseInputParams() = default;

bool WinMouseInputParams::Load(const Engine::XML::Node& node)
{
    // The result of the lookup is not looked at, so Load reports success whether or not the
    // attribute is there.
    node.GetAttribute(signalOnMessage, L"SIGNAL_ON_MSG");
    return true;
}

void WinMouseInputParams::Save(Engine::XML::Node& node) const
{
    node.AddAttribute(Engine::XML::Attribute(L"SIGNAL_ON_MSG", signalOnMessage));
}

WinMouseInput::WinMouseInput(Engine::MyEngine* engine, Engine::InputBaseParams& params)
    : IMouseInput(L"WinMouseInput", &params)
    , m_engine(engine)
    , m_pluginParams(std::make_shared<WinMouseInputParams>())
{
    // Update and Append read signalOnMessage from this block each time, so a setting changed after
    // construction counts from the next message or step.
    params.AddPluginParams(m_pluginParams);
}

WinMouseInput::~WinMouseInput()
{
    // The settings block ends here and leaves the input settings by itself: the input manager
    // that holds them may have gone first.
    // The connections end with the has_slots part.
}

bool WinMouseInput::Init()
{
    if (IsInitialised())
        return true;
    if (m_engine != nullptr) {
        Engine::Display& display = *m_engine->GetDisplay();
        // The scale comes before the window, so that the first message to arrive is already
        // converted with the display's ratios.
        SetWindowScale(ScaleOf(display.GetWindowSize(), display.GetDisplayMode()));
        // Must come before the mode signal is connected: AttachWindow calls disconnect_all, which
        // would drop that connection too. If it throws, the plug-in stays uninitialised and Init
        // can be called again.
        AttachWindow(*display.GetWindow());
        display.ModeChangedSignal.connect(this, &WinMouseInput::onDisplayModeChanged, 0x7FFFFFFF);
    }
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "Input::WinMouseInput::Init" << " succeded!";
    SetInitialised(true);
    return true;
}

void WinMouseInput::Update(const float&)
{
    Guard lock(m_lock);
    if (!m_pluginParams->signalOnMessage) {
        // ProcessQueue takes the lock itself. Were it still held here, the recursive mutex would
        // be two levels deep, and EmitUnlocked would give back just one and emit under the lock.
        lock.unlock();
        ProcessQueue();
        return;
    }
    // A pass's receivers read the sums and flags its message set, while this step may run on
    // the input worker: clearing them now would lose the message for them (a move the cursor
    // never follows). The pass ends the step once its messages are told.
    if (m_passRunning) {
        // A flag, not a count: several steps that come before the pass gets round to it are ended
        // together.
        m_stepEndPending = true;
        return;
    }
    EndStep(lock);
}

void WinMouseInput::EndStep(Guard& lock)
{
    // Cleared before anything is emitted, so a step that comes while the stop signals run is noted
    // anew and not lost.
    m_stepEndPending = false;
    // Both banks are cleared here, while a pass clears only the selected one when it begins.
    for (WinMouseState& state : m_states)
        state.BeginPass();
    if (!m_moving)
        return;
    // Both banks hear that the move of the last step is over.
    m_moving = false;
    // The receivers of both banks get the selected bank's state, since that is where the movement
    // was recorded.
    WinMouseState& state = SelectedState();
    ProcessedList processed(L"MOUSEMOVESTOP");
    EmitUnlocked(lock, GetSignals(false).MoveStop, state, processed);
    EmitUnlocked(lock, GetSignals(true).MoveStop, state, processed);
}

Engine::MouseState& WinMouseInput::GetState(const bool& bank)
{
    // Both states are members, so the reference holds for the plug-in's life.
    return m_states[bank ? 1 : 0];
}

std::uint32_t WinMouseInput::GetDoubleClickTime()
{
    const Engine::InputBaseParams* params = GetParams();
    // Without settings the system's time is the fallback.
    if (params == nullptr || params->useSystemDoubleClickTime)
        return Platform::GetDoubleClickTime();
    return params->doubleClickTime;
}

void WinMouseInput::SetCursorPosition(const int& x, const int& y)
{
    Guard lock(m_lock);
    if (!IsInitialised())
        return;
    WinMouseState& state = SelectedState();
    const cml::vector2i old = state.GetRenderPosition();
    // Each coordinate is judged by itself: from (100, 50), a call with (-1, 200) goes to (100,
    // 200) and adds the deltas (0, 150).
    const cml::vector2i target(x < 0 ? old[0] : x, y < 0 ? old[1] : y);
    if (target[0] == old[0] && target[1] == old[1])
        return;
    state.AddDeltas(Engine::MouseState::Deltas{target[0] - old[0], target[1] - old[1], 0});
    state.SetRenderPosition(target);
    // The way back from render to client pixels, rounded to the nearest: with a ratio of 2, render
    // 300 becomes 150.5 and is cut to 150. SetWindowScale keeps the ratios above 0, so the
    // division is defined.
    const cml::vector2i client(static_cast<std::int32_t>(static_cast<float>(target[0]) / m_scale.ratioX + 0.5f),
                               static_cast<std::int32_t>(static_cast<float>(target[1]) / m_scale.ratioY + 0.5f));
    state.SetClientPosition(client);
    state.SetRelativePosition(cml::vector2f(static_cast<float>(client[0]) / static_cast<float>(m_scale.width),
                                            static_cast<float>(client[1]) / static_cast<float>(m_scale.height)));
    // The cast of a null m_window gives null, so without an attached window only the state moves.
    auto* desktop = dynamic_cast<WinDesktop::WinDesktopWindow*>(m_window);
    if (desktop == nullptr || desktop->GetNativeWindow() == nullptr)
        return;
    Platform::Window& native = *desktop->GetNativeWindow();
    // The system pointer moves without the lock: the window may send the move it makes at once.
    lock.unlock();
    // The state already holds the target, so if the resulting move message scales back to the same
    // render pixel, Moved finds no change and emits nothing. With a ratio of 2, client 150 returns
    // to render 300.
    native.SetCursorPos(native.ClientToScreen(Platform::WindowPoint{client[0], client[1]}));
}

void WinMouseInput::AttachWindow(Engine::IWindow& window)
{
    // Both checks come before disconnect_all, so a window that is refused leaves the present
    // connections and m_window as they were.
    auto* desktop = dynamic_cast<WinDesktop::WinDesktopWindow*>(&window);
    if (desktop == nullptr || window.GetName() != L"WinDesktopWindow")
        throw Engine::error(L"Incompatible Window Plugin Used!");
    std::lock_guard guard(m_lock);
    disconnect_all();
    desktop->SignalMessage.connect(this, &WinMouseInput::onWindowsMessage, 2147483647u);
    m_window = &window;
}

int WinMouseInput::onDisplayModeChanged(const Engine::DisplayModeFullscreen& mode)
{
    // The values must stand in the order of WindowScale's fields: width, height, then the two
    // ratios.
    SetWindowScale({mode.physicalWidth, mode.physicalHeight, mode.renderToPhysicalX, mode.renderToPhysicalY});
    return 0;
}

void WinMouseInput::SetWindowScale(const WindowScale& scale)
{
    std::lock_guard guard(m_lock);
    m_scale = scale;
    // A size of 0 would make the relative position infinite.
    if (m_scale.width <= 0)
        m_scale.width = 1;
    if (m_scale.height <= 0)
        m_scale.height = 1;
    // So would a ratio from a size of 0 (infinite, or not a number).
    if (!(m_scale.ratioX > 0.0f) || !std::isfinite(m_scale.ratioX))
        m_scale.ratioX = 1.0f;
    // The negated comparison catches NaN as well, since NaN > 0 is false. A ratio of 0 is refused
    // too, because SetCursorPosition divides by it.
    if (!(m_scale.ratioY > 0.0f) || !std::isfinite(m_scale.ratioY))
        m_scale.ratioY = 1.0f;
}

WinMouseInput::WindowScale WinMouseInput::GetWindowScale() const
{
    // The copy is made under the lock, so the four values belong to the same mode.
    std::lock_guard guard(m_lock);
    return m_scale;
}

int WinMouseInput::onWindowsMessage(const Engine::IWindow::Handle& window, const std::uint32_t& message,
                                    const std::uint32_t& wParam, const std::int32_t& lParam)
{
    switch (message) {
    case Platform::WM_MOUSEMOVE:
    case Platform::WM_MOUSEWHEEL:
    case Platform::WM_LBUTTONDOWN:
    case Platform::WM_LBUTTONUP:
    case Platform::WM_RBUTTONDOWN:
    case Platform::WM_RBUTTONUP:
    case Platform::WM_MBUTTONDOWN:
    case Platform::WM_MBUTTONUP:
        Append(QueuedMessage{window, message, wParam, lParam});
        break;
    case Platform::WM_LBUTTONDBLCLK:
    case Platform::WM_RBUTTONDBLCLK:
    case Platform::WM_MBUTTONDBLCLK: {
        const Engine::InputBaseParams* params = GetParams();
        if (params != nullptr && params->scanDoubleClicks) {
            Append(QueuedMessage{window, message, wParam, lParam});
            break;
        }
        // Windows sends the double click in place of the second down message, so down, up, double
        // click, up is told as down, up, up, down, up. The down must be queued last, or the button
        // would end as up while it is held.
        std::uint32_t up = 0;
        std::uint32_t down = 0;
        SplitDoubleClick(message, up, down);
        Append(QueuedMessage{window, up, wParam, lParam});
        Append(QueuedMessage{window, down, wParam, lParam});
        break;
    }
    default:
        break;
    }
    return 0;
}

void WinMouseInput::Append(const QueuedMessage& message)
{
    bool now = false;
    {
        // The guard ends with this block, before ProcessQueue, for the same reason as in Update: a
        // pass must hold the lock only once to be able to let go of it.
        std::lock_guard guard(m_lock);
        m_queue.push_back(message);
        now = m_pluginParams->signalOnMessage;
    }
    if (now)
        ProcessQueue();
}

void WinMouseInput::ProcessQueue()
{
    Guard lock(m_lock);
    // One pass at a time: a message that arrives meanwhile, sent by a receiver or on another
    // thread, joins the running pass.
    if (m_passRunning)
        return;
    // Set under the lock and kept while the lock is let go for receivers. A call that finds it set
    // returns at once and leaves its message in m_queue, where the loop below picks it up.
    m_passRunning = true;
    // The pass's list is its own while it runs; a receiver that throws ends the pass.
    struct PassEnd {
        WinMouseInput& input;
        ~PassEnd()
        {
            // On a normal exit the pass's lock is still held, so no message can slip in between
            // the last look at the queue and the clearing of the flag. After a throw from a
            // receiver it is not held, hence a lock of its own. The rest of m_pass is dropped
            // then, while m_queue waits for the next pass.
            std::lock_guard guard(input.m_lock);
            input.m_pass.clear();
            input.m_passRunning = false;
        }
    } end{*this};
    // The bank is read once, so all the messages of this pass go to the same state and signals.
    WinMouseState& state = SelectedState();
    Engine::MouseSignalBank& signals = SelectedSignals();
    // Sums and went-down flags start afresh here and not per message: messages that join the
    // running pass add to the same sums.
    state.BeginPass();
    while (true) {
        while (!m_queue.empty()) {
            // Receivers may append to m_queue while the lock is off, which could move its
            // elements. Walking a separate list keeps the iteration and the message reference
            // valid.
            m_pass.swap(m_queue);
            for (const QueuedMessage& message : m_pass)
                Handle(message, state, signals, lock);
            m_pass.clear();
        }
        // An input step came while the messages were told; messages its move stop brings
        // join this pass.
        if (!m_stepEndPending)
            break;
        // Runs inside the pass, so m_passRunning still holds off others while the stop is emitted.
        // The loop then looks at the queue again before it may end.
        EndStep(lock);
    }
}

void WinMouseInput::Handle(const QueuedMessage& message, WinMouseState& state, Engine::MouseSignalBank& signals,
                           Guard& lock)
{
    if (message.message == Platform::WM_MOUSEMOVE) {
        // A move message does not go through StopMove, so a run of moves shares one start.
        Moved(message.lParam, state, signals, lock);
        return;
    }
    // The stop is told before the button or wheel signal. A move followed by a wheel turn gives
    // start, move, stop, and then a new start for the wheel.
    StopMove(state, signals, lock);
    if (message.message == Platform::WM_MOUSEWHEEL) {
        // Only wParam is passed on: the lParam of a wheel message holds screen and not client
        // coordinates, so the position stays as it is.
        Wheel(message.wParam, state, signals, lock);
        return;
    }
    ButtonMessage button{};
    if (!ButtonOf(message.message, button))
        return;
    // A button message brings no movement of its own, so its receivers must not find the deltas of
    // an earlier move here.
    state.SetLastDeltas(Engine::MouseState::Deltas{});
    switch (button.kind) {
    case ButtonMessage::Down: {
        state.SetWentDown(button.button, true);
        state.SetButtonDown(button.button, true);
        ProcessedList processed(L"MOUSEDOWN");
        EmitUnlocked(lock, signals.ButtonDown, state, button.button, processed);
        break;
    }
    case ButtonMessage::Up: {
        state.SetWentDown(button.button, false);
        state.SetButtonDown(button.button, false);
        ProcessedList processed(L"MOUSEUP");
        EmitUnlocked(lock, signals.ButtonUp, state, button.button, processed);
        break;
    }
    case ButtonMessage::DoubleClick: {
        // The button counts as held until its up message, but the went-down flag is left alone:
        // WentDown does not report a double click.
        state.SetButtonDown(button.button, true);
        ProcessedList processed(L"DBLCLICK");
        EmitUnlocked(lock, signals.DoubleClick, state, button.button, processed);
        break;
    }
    }
}

void WinMouseInput::Moved(std::int32_t lParam, WinMouseState& state, Engine::MouseSignalBank& signals, Guard& lock)
{
    // The coordinates are signed: with the mouse captured they go negative left of or above the
    // client area.
    const std::int32_t clientX = Platform::GET_X_LPARAM(lParam);
    const std::int32_t clientY = Platform::GET_Y_LPARAM(lParam);
    const cml::vector2i render(Scale(m_scale.ratioX, clientX), Scale(m_scale.ratioY, clientY));
    const cml::vector2i old = state.GetRenderPosition();
    // Windows also sends move messages when the pointer has not moved. The comparison is in render
    // pixels, so with a ratio of 0.5 a step from client 101 to 102 is dropped, both being 51, and
    // the client and relative positions stay too.
    if (render[0] == old[0] && render[1] == old[1])
        return;
    // A local copy: a receiver that calls SetCursorPosition while the lock is off changes the
    // state, but not the axis values still to be told.
    const Engine::MouseState::Deltas delta{render[0] - old[0], render[1] - old[1], 0};
    state.AddDeltas(delta);
    state.SetRenderPosition(render);
    state.SetClientPosition(cml::vector2i(clientX, clientY));
    state.SetRelativePosition(cml::vector2f(static_cast<float>(clientX) / static_cast<float>(m_scale.width),
                                            static_cast<float>(clientY) / static_cast<float>(m_scale.height)));
    if (!m_moving) {
        m_moving = true;
        ProcessedList started(L"MOUSEMOVESTART");
        EmitUnlocked(lock, signals.MoveStart, state, started);
    }
    ProcessedList processed(L"MOUSEMOVE");
    // Each axis that moved is told twice, by its direction and as PLUS_MINUS. Deltas of (5, -2)
    // give X PLUS, X PLUS_MINUS, Y MINUS, Y PLUS_MINUS and then one Move; an axis at 0 is skipped.
    const auto axis = [&](AxisName::Enumeration name, std::int32_t value) {
        if (value > 0)
            EmitUnlocked(lock, signals.Axis, state, name, AxisMode::PLUS, processed);
        if (value < 0)
            EmitUnlocked(lock, signals.Axis, state, name, AxisMode::MINUS, processed);
        if (value != 0)
            EmitUnlocked(lock, signals.Axis, state, name, AxisMode::PLUS_MINUS, processed);
    };
    axis(AxisName::X, delta.x);
    axis(AxisName::Y, delta.y);
    EmitUnlocked(lock, signals.Move, state, processed);
}

void WinMouseInput::Wheel(std::uint32_t wParam, WinMouseState& state, Engine::MouseSignalBank& signals, Guard& lock)
{
    // Signed, in units where one notch is 120: a notch away from the user is 120 and goes out as
    // PLUS, one towards the user is -120 and goes out as MINUS.
    const std::int32_t wheel = Platform::GET_WHEEL_DELTA_WPARAM(wParam);
    if (wheel == 0)
        return;
    state.AddDeltas(Engine::MouseState::Deltas{0, 0, wheel});
    // A turn is a move of the wheel's axis: the step's end says it is over, so the controls on
    // the wheel stop and the next turn starts them again, also while the pointer stands still.
    if (!m_moving) {
        m_moving = true;
        ProcessedList started(L"MOUSEMOVESTART");
        EmitUnlocked(lock, signals.MoveStart, state, started);
    }
    ProcessedList processed(L"MOUSEMOVE");
    EmitUnlocked(lock, signals.Axis, state, AxisName::WHEEL, wheel > 0 ? AxisMode::PLUS : AxisMode::MINUS, processed);
    EmitUnlocked(lock, signals.Axis, state, AxisName::WHEEL, AxisMode::PLUS_MINUS, processed);
    EmitUnlocked(lock, signals.Move, state, processed);
}

// Ends a move within a pass and tells only the bank the pass works for, unlike EndStep, which
// tells both. Does nothing when no move is running, so a start gets no second stop.
void WinMouseInput::StopMove(WinMouseState& state, Engine::MouseSignalBank& signals, Guard& lock)
{
    if (!m_moving)
        return;
    m_moving = false;
    ProcessedList processed(L"MOUSEMOVESTOP");
    EmitUnlocked(lock, signals.MoveStop, state, processed);
}

} // namespace Input
