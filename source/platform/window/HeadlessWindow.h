#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/InputScript.h"
#include "platform/window/Window.h"

namespace Platform {

// The desktop a window shows on when there is no display.
inline constexpr ClientSize kHeadlessDesktopSize{1024, 768};

// A window that shows nothing. Its messages are the ones posted to it (tests inject them with
// PostMessage) and the scripted ones, each delivered once the tick count has passed its time,
// counted from the window's creation or from the moment the waits before it were met (the
// program reports its states in ProgramStates.h; they are looked at whenever a message is
// peeked or posted).
class HeadlessWindow final : public Window {
public:
    explicit HeadlessWindow(const WindowDescription& description, std::vector<ScriptedMessage> script = {},
                            std::vector<ScriptWait> waits = {});

    void Show(bool visible) override;
    bool IsVisible() const override;
    void SetTitle(const std::wstring& title) override;
    std::wstring GetTitle() const override;
    ClientSize GetClientSize() const override;
    void SetClientSize(ClientSize size) override;
    void SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() const override;
    ClientSize GetDesktopWorkArea() const override;
    ClientSize GetDesktopSize() const override;
    void* GetNativeWindow() const override { return nullptr; }
    void SetPosition(WindowPoint position) override;
    WindowPoint GetPosition() const override;
    WindowPoint GetCursorPosition() const override;
    void SetArrowCursor() override;
    // Puts the pointer there and reports the move (WM_MOUSEMOVE).
    void WarpCursor(WindowPoint client) override;
    // Sizes are only ever reported as the messages posted to it.
    bool ReportsSetSizeLater() const override { return false; }

    // Tests give the desktop another work area and full size, and put the pointer somewhere.
    void SetDesktop(ClientSize workArea, ClientSize size);
    void SetCursorPosition(WindowPoint position);
    // How often the arrow pointer was set.
    int GetArrowCursorCount() const;
    // Leaves scripted key presses (kScriptedKeyPress) and resizes (kScriptedResize) in the queue
    // as they are, for a back-end that sends them its own way; otherwise they leave it as
    // WM_KEYDOWN, WM_KEYUP and WM_SIZE.
    void KeepScriptedKeyPresses() { m_keepScriptedKeys = true; }

    bool PeekMessage(WindowMessage& message) override;
    void PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override;
    // A back-end's report of what happened already (a size it took, a key SDL saw): queued
    // behind what is queued, without the scripted messages that fall due meanwhile going first,
    // so the reports keep their order with what the program did to the window.
    void PostReport(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);

private:
    void QueueDueScriptMessages();
    // Begins the wait when it has not begun; whether the program got there.
    bool WaitIsMet(const ScriptWait& wait);
    void Queue(const WindowMessage& message);

    mutable std::mutex m_lock;
    std::wstring m_title;
    ClientSize m_size;
    bool m_visible = false;
    bool m_fullscreen = false;
    ClientSize m_workArea = kHeadlessDesktopSize;
    ClientSize m_desktopSize = kHeadlessDesktopSize;
    WindowPoint m_position;
    WindowPoint m_cursor{-1, -1};
    int m_arrowCursorCount = 0;
    bool m_keepScriptedKeys = false;
    std::uint32_t m_createdAt;
    // Ordered by the waits before them, then by time; m_nextScripted is the first one not yet
    // queued.
    std::vector<ScriptedMessage> m_script;
    std::size_t m_nextScripted = 0;
    std::vector<ScriptWait> m_waits;
    // The waits met; the lines after as many waits are due counted from m_scriptTimeBase.
    std::uint32_t m_metWaits = 0;
    std::uint32_t m_scriptTimeBase;
    bool m_waitBegun = false;
    // The frame count when a FRAMES wait began.
    std::uint64_t m_framesAtWait = 0;
    std::deque<WindowMessage> m_queue;
    // Messages queued and taken in all, and the number queued with the last scripted one: a
    // wait begins once the program has taken every line above it.
    std::uint64_t m_queued = 0;
    std::uint64_t m_taken = 0;
    std::uint64_t m_lastScriptedQueued = 0;
};

} // namespace Platform
