/*
 * Keeps a window's state in plain fields and feeds its message queue from two sides: calls that
 * post, and a script whose lines fall due by the clock and by waits on the program's progress. No
 * thread or timer drives the script; PeekMessage, PostMessage and WarpCursor first move the due
 * lines into the queue. One mutex guards the state, and the private helpers expect their caller to
 * hold it. Scripted keys and resizes stay in their own form in the queue and are translated only
 * as they are taken.
 */
#include "platform/window/HeadlessWindow.h"

#include <algorithm>
#include <utility>

#include "platform/kernel/Clock.h"
#include "platform/kernel/LoopWake.h"
#include "platform/window/Keyboard.h"
#include "platform/kernel/ProgramStates.h"

namespace Platform {

HeadlessWindow::HeadlessWindow(const WindowDescription& description, std::vector<ScriptedMessage> script,
                               std::vector<ScriptWait> waits)
    : m_title(description.title)
    , m_size{description.width, description.height}
    , m_createdAt(GetTickCount())
    , m_script(std::move(script))
    , m_waits(std::move(waits))
    , m_scriptTimeBase(m_createdAt)
{
    // QueueDueScriptMessages stops at the first line that is not due, so an unsorted script would
    // hold back earlier lines.
    SortScript(m_script);
}

void HeadlessWindow::Show(bool visible)
{
    std::lock_guard guard(m_lock);
    m_visible = visible;
}

bool HeadlessWindow::IsVisible() const
{
    std::lock_guard guard(m_lock);
    return m_visible;
}

void HeadlessWindow::SetTitle(const std::wstring& title)
{
    std::lock_guard guard(m_lock);
    m_title = title;
}

std::wstring HeadlessWindow::GetTitle() const
{
    std::lock_guard guard(m_lock);
    return m_title;
}

ClientSize HeadlessWindow::GetClientSize() const
{
    std::lock_guard guard(m_lock);
    return m_size;
}

void HeadlessWindow::SetClientSize(ClientSize size)
{
    std::lock_guard guard(m_lock);
    m_size = size;
}

void HeadlessWindow::SetFullscreen(bool fullscreen)
{
    std::lock_guard guard(m_lock);
    m_fullscreen = fullscreen;
}

bool HeadlessWindow::IsFullscreen() const
{
    std::lock_guard guard(m_lock);
    return m_fullscreen;
}

ClientSize HeadlessWindow::GetDesktopWorkArea() const
{
    std::lock_guard guard(m_lock);
    return m_workArea;
}

ClientSize HeadlessWindow::GetDesktopSize() const
{
    std::lock_guard guard(m_lock);
    return m_desktopSize;
}

void HeadlessWindow::SetPosition(WindowPoint position)
{
    std::lock_guard guard(m_lock);
    m_position = position;
}

WindowPoint HeadlessWindow::GetPosition() const
{
    std::lock_guard guard(m_lock);
    return m_position;
}

WindowPoint HeadlessWindow::GetCursorPosition() const
{
    std::lock_guard guard(m_lock);
    return m_cursor;
}

void HeadlessWindow::SetArrowCursor()
{
    std::lock_guard guard(m_lock);
    ++m_arrowCursorCount;
}

void HeadlessWindow::SetDesktop(ClientSize workArea, ClientSize size)
{
    std::lock_guard guard(m_lock);
    m_workArea = workArea;
    m_desktopSize = size;
}

void HeadlessWindow::SetCursorPosition(WindowPoint position)
{
    std::lock_guard guard(m_lock);
    m_cursor = position;
}

void HeadlessWindow::WarpCursor(WindowPoint client)
{
    std::lock_guard guard(m_lock);
    m_cursor = client;
    // Script lines already due go in before the move, as in PostMessage. Calling PostMessage here
    // would lock m_lock a second time, which a std::mutex does not allow.
    QueueDueScriptMessages();
    Queue(WindowMessage{WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), GetTickCount()});
}

int HeadlessWindow::GetArrowCursorCount() const
{
    std::lock_guard guard(m_lock);
    return m_arrowCursorCount;
}

bool HeadlessWindow::PeekMessage(WindowMessage& message)
{
    std::lock_guard guard(m_lock);
    QueueDueScriptMessages();
    if (m_queue.empty()) {
        // A script's lines come due by the clock, with nothing to wake a loop resting in
        // between: while some remain, the loop keeps its full rate.
        if (m_nextScripted < m_script.size())
            LoopWake::Wake();
        return false;
    }
    message = m_queue.front();
    m_queue.pop_front();
    // Counts posted messages as well as scripted ones, to be comparable with m_queued.
    ++m_taken;
    const bool press = message.message == kScriptedKeyPress;
    if (!m_keepScriptedKeys && (press || message.message == kScriptedKeyRelease)) {
        // The low byte of wParam is the scan code and the flags above it tell extended and
        // repeated keys. In lParam, bit 0 is a repeat count of 1 and the scan code starts at bit
        // 16: a first press with key.scanCode 0x1E, not extended, gives 0x001E0001.
        const Internal::KeyCode key =
            Internal::KeyAtScanCode(message.wParam & 0xFF, (message.wParam & kScriptedKeyExtended) != 0);
        std::int32_t lParam = 1 | static_cast<std::int32_t>(key.scanCode << 16) | (key.extended ? kKeyExtended : 0);
        if (!press)
            lParam |= kKeyPreviouslyDown | kKeyReleased;
        else if ((message.wParam & kScriptedKeyRepeat) != 0)
            lParam |= kKeyPreviouslyDown;
        message.message = press ? WM_KEYDOWN : WM_KEYUP;
        message.wParam = key.virtualKey;
        message.lParam = lParam;
    }
    // Only the message number changes; wParam and lParam are already laid out as in WM_SIZE.
    // m_size is left alone.
    if (!m_keepScriptedKeys && message.message == kScriptedResize)
        message.message = WM_SIZE;
    return true;
}

void HeadlessWindow::PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    std::lock_guard guard(m_lock);
    // Scripted messages that are due were sent before this one.
    QueueDueScriptMessages();
    Queue(WindowMessage{message, wParam, lParam, GetTickCount()});
}

void HeadlessWindow::PostReport(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    std::lock_guard guard(m_lock);
    Queue(WindowMessage{message, wParam, lParam, GetTickCount()});
}

void HeadlessWindow::Queue(const WindowMessage& message)
{
    m_queue.push_back(message);
    ++m_queued;
}

// Each pass queues the due lines of the current group, those with as many waits before them as are
// met, then tries to meet the waits before the next group. It returns or raises m_metWaits, so the
// loop ends.
void HeadlessWindow::QueueDueScriptMessages()
{
    const std::uint32_t now = GetTickCount();
    for (;;) {
        // Unsigned difference: the tick count may wrap while the window lives.
        const std::uint32_t elapsed = now - m_scriptTimeBase;
        while (m_nextScripted < m_script.size() && m_script[m_nextScripted].afterWaits == m_metWaits &&
               m_script[m_nextScripted].atMilliseconds <= elapsed) {
            WindowMessage message = m_script[m_nextScripted++].message;
            // The script holds times relative to the group's start; the receiver gets a tick
            // count.
            message.time = m_scriptTimeBase + message.time;
            Queue(message);
            m_lastScriptedQueued = m_queued;
        }
        if (m_nextScripted == m_script.size() || m_script[m_nextScripted].afterWaits == m_metWaits)
            return;
        // The next line waits: for the program to take the lines above, then for its states.
        if (m_taken < m_lastScriptedQueued)
            return;
        // Several waits may stand before one line, and they are met strictly in order. No line's
        // afterWaits may exceed the number of waits, or this would index past the end of m_waits.
        while (m_metWaits < m_script[m_nextScripted].afterWaits) {
            if (!WaitIsMet(m_waits[m_metWaits]))
                return;
            ++m_metWaits;
            m_waitBegun = false;
        }
        // The next group's times count from here: a line at 100 after a wait met at tick 5000 is
        // due at 5100. The loop goes round again because a line at 0 is due at once.
        m_scriptTimeBase = now;
    }
}

bool HeadlessWindow::WaitIsMet(const ScriptWait& wait)
{
    const bool beginning = !m_waitBegun;
    m_waitBegun = true;
    switch (wait.kind) {
    // Nothing is subtracted from the count, so a state reached before the wait began satisfies it.
    case ScriptWait::Kind::State:
        return ProgramStates::Count(wait.name) >= wait.count;
    // With 10 frames counted at the beginning and a count of 3, the wait is met at 14.
    case ScriptWait::Kind::Frames: {
        const std::uint64_t frames = ProgramStates::Count(ProgramStates::kFramesState);
        if (beginning)
            m_framesAtWait = frames;
        // The first frame counted after the beginning may have begun before it.
        return frames >= m_framesAtWait + wait.count + 1;
    }
    case ScriptWait::Kind::Window: {
        // The question is asked once, when the wait begins; later calls only look for the answer.
        const std::string question = ProgramStates::kWindowQuestion + wait.name;
        if (beginning)
            ProgramStates::Ask(question);
        if (!ProgramStates::IsAnsweredYes(question))
            return false;
        ProgramStates::Ask("");
        return true;
    }
    }
    return false;
}

} // namespace Platform
