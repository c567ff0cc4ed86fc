/*
 * Checks how a window class, its procedure and the windows made from it pass messages, sizes and
 * destruction to one another. The fixture registers "TEST" with a recording procedure and swaps in
 * a window factory, so CreateWindowEx yields headless windows, or ones that also queue a size
 * report. Messages sent directly reach the procedure at once, while posted ones wait until Pump
 * takes and dispatches them. Both end up in one shared list, which tests clear after setup so that
 * they can compare exact sequences. Two tests need no fixture: the frame arithmetic and a window
 * without a procedure.
 */
#include "platform/window/WindowClass.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/ConsoleWindow.h"
#include "platform/kernel/LastError.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowStyle.h"

namespace {

using Platform::WindowMessage;

struct Sent {
    std::uint32_t message;
    std::uint32_t wParam;
    std::int32_t lParam;

    // Lets a test compare the whole list in one EXPECT_EQ, so a surplus, missing or misordered
    // message fails along with a wrong argument.
    friend bool operator==(const Sent&, const Sent&) = default;
};

// What reached the procedure; every message then goes on to the default handling.
std::vector<Sent> s_sent;

std::int32_t RecordingProcedure(Platform::Window& window, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    // Recorded before the default handling, because that may send further messages from inside
    // this call. WM_CLOSE therefore stands ahead of the WM_DESTROY it causes.
    s_sent.push_back({message, wParam, lParam});
    // Queues a WM_QUIT, which the pump then takes like any other message.
    if (message == Platform::WM_DESTROY)
        window.PostQuitMessage(0);
    return window.DefWindowProc(message, wParam, lParam);
}

std::unique_ptr<Platform::Window> MakeHeadless(const Platform::WindowDescription& description)
{
    return std::make_unique<Platform::HeadlessWindow>(description);
}

// A window that takes a new size a while after it is asked and then queues its report, as a real
// window does.
class EchoingWindow final : public Platform::Window {
public:
    // The first size goes straight to the inner window's constructor, so creating this window
    // queues no size report of its own.
    explicit EchoingWindow(const Platform::WindowDescription& description) : m_window(description) {}

    void Show(bool visible) override { m_window.Show(visible); }
    bool IsVisible() const override { return m_window.IsVisible(); }
    void SetTitle(const std::wstring& title) override { m_window.SetTitle(title); }
    std::wstring GetTitle() const override { return m_window.GetTitle(); }
    Platform::ClientSize GetClientSize() const override { return m_window.GetClientSize(); }
    void SetClientSize(Platform::ClientSize size) override
    {
        // The size changes first and the report only joins the queue, so it is dispatched after
        // SetWindowPos has already told the procedure.
        m_window.SetClientSize(size);
        m_window.PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED,
                             Platform::MAKELPARAM(static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)));
    }
    void SetFullscreen(bool fullscreen) override { m_window.SetFullscreen(fullscreen); }
    bool IsFullscreen() const override { return m_window.IsFullscreen(); }
    Platform::ClientSize GetDesktopWorkArea() const override { return m_window.GetDesktopWorkArea(); }
    Platform::ClientSize GetDesktopSize() const override { return m_window.GetDesktopSize(); }
    void* GetNativeWindow() const override { return nullptr; }
    // Taking and posting both use the inner window's queue. Size reports and messages posted by a
    // test thus keep one common order.
    bool PeekMessage(WindowMessage& message) override { return m_window.PeekMessage(message); }
    void PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override
    {
        m_window.PostMessage(message, wParam, lParam);
    }

private:
    Platform::HeadlessWindow m_window;
};

std::unique_ptr<Platform::Window> MakeEchoing(const Platform::WindowDescription& description)
{
    return std::make_unique<EchoingWindow>(description);
}

// A registered class "TEST" whose windows are headless.
class TestClass : public testing::Test {
protected:
    // The list outlives each test, so it is emptied here. The factory has to be in place before a
    // test creates its first window.
    TestClass()
    {
        s_sent.clear();
        m_previous = Platform::SetWindowFactory(&MakeHeadless);
        Platform::WindowClass windowClass;
        windowClass.name = L"TEST";
        windowClass.procedure = &RecordingProcedure;
        // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(Platform::RegisterClassEx(windowClass));
    }
    ~TestClass() override
    {
        // Frees the name for the next test, whose registration would otherwise fail as a
        // duplicate. The windows are locals of the test body and are gone by now.
        Platform::UnregisterClass(L"TEST");
        Platform::SetWindowFactory(m_previous);
    }

    // Takes and dispatches every queued message, as a pump does.
    std::vector<std::uint32_t> Pump(Platform::Window& window)
    {
        std::vector<std::uint32_t> taken;
        WindowMessage message;
        // Runs until the queue is empty, so messages posted during a dispatch are taken in the
        // same call. WM_QUIT does not end the loop; it is listed and dispatched too.
        while (window.PeekMessage(message)) {
            taken.push_back(message.message);
            window.DispatchMessage(message);
        }
        return taken;
    }

private:
    // The factory found at construction. A test may install another one midway without restoring
    // it, as the destructor puts this one back.
    Platform::WindowFactory m_previous = nullptr;
};

TEST(AdjustWindowRect, AddsTheFrameOfTheStyle)
{
    // The frame grows outwards from a client area at 0,0, so left and top turn negative. A sizing
    // frame takes 8 on each side and a caption 23 more on top, giving -31; without sizing it is 3
    // and 3 + 23 = 26. A menu adds 20 on top: -51.
    const struct {
        const char* name;
        std::uint32_t style;
        bool menu;
        Platform::WindowRect outer;
    } cases[] = {
        {"no frame", 0, false, {0, 0, 800, 600}},
        {"overlapped window", Platform::WS_OVERLAPPEDWINDOW, false, {-8, -31, 808, 608}},
        {"caption without sizing", Platform::WS_CAPTION | Platform::WS_SYSMENU, false, {-3, -26, 803, 603}},
        {"thin border", Platform::WS_BORDER, false, {-1, -1, 801, 601}},
        {"with a menu", Platform::WS_OVERLAPPEDWINDOW, true, {-8, -51, 808, 608}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::WindowRect rect{0, 0, 800, 600};
        Platform::AdjustWindowRect(rect, c.style, c.menu);
        EXPECT_EQ(rect, c.outer);
    }
}

TEST_F(TestClass, ClassesAreRegisteredOnceByName)
{
    Platform::WindowClass again;
    again.name = L"TEST";
    again.procedure = &RecordingProcedure;
    // The second registration is refused and leaves the first in place, as the last check of this
    // test confirms. Each error code is read right after its own failure, before the next one
    // replaces it.
    EXPECT_FALSE(Platform::RegisterClassEx(again));
    EXPECT_EQ(Platform::GetLastError(), Platform::ERROR_CLASS_ALREADY_EXISTS);
    again.name = L"";
    EXPECT_FALSE(Platform::RegisterClassEx(again));
    EXPECT_EQ(Platform::GetLastError(), Platform::ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Platform::UnregisterClass(L"NONE"));
    EXPECT_EQ(Platform::GetLastError(), Platform::ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_EQ(Platform::CreateWindowEx(0, L"NONE", L"", 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(Platform::GetLastError(), Platform::ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_TRUE(Platform::IsClassRegistered(L"TEST"));
}

TEST_F(TestClass, AWindowIsMadeWithTheClientSizeOfItsOuterRectangleAndHearsOfItsCreation)
{
    const auto window = Platform::CreateWindowEx(0, L"TEST", L"title", Platform::WS_OVERLAPPEDWINDOW, 5, 6, 256, 256);
    ASSERT_NE(window, nullptr);
    // The 256 x 256 asked for is the outer size. The frame takes 8 + 8 across and 31 + 8 down,
    // leaving 240 x 217.
    EXPECT_EQ(window->GetClientSize(), (Platform::ClientSize{240, 217}));
    EXPECT_EQ(window->GetStyle(), Platform::WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(window->GetPosition(), (Platform::WindowPoint{5, 6}));
    EXPECT_EQ(window->GetTitle(), L"title");
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(s_sent, (std::vector<Sent>{{Platform::WM_CREATE, 0, 0}}));
}

TEST_F(TestClass, SetWindowPosSendsTheNewSizeOnceAtOnce)
{
    const auto window = Platform::CreateWindowEx(0, L"TEST", L"", 0, 0, 0, 100, 100);
    s_sent.clear();
    window->SetWindowPos(10, 20, 300, 200, Platform::SWP_SHOWWINDOW);
    // No pump has run yet, so the message was sent from within SetWindowPos. Style 0 has no frame,
    // so outer and client size are both 300 x 200.
    EXPECT_EQ(s_sent, (std::vector<Sent>{{Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(300, 200)}}));
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetPosition(), (Platform::WindowPoint{10, 20}));

    // The same size again sends nothing.
    window->SetWindowPos(0, 0, 300, 200, 0);
    EXPECT_EQ(s_sent.size(), 1u);

    // The headless window reports no size by itself, so every queued size is the user's.
    window->PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(300, 200));
    Pump(*window);
    EXPECT_EQ(s_sent.size(), 2u);

    // A framed style keeps its frame out of the client area.
    window->SetStyle(Platform::WS_OVERLAPPEDWINDOW);
    // 316 - 16 = 300 and 239 - 39 = 200.
    window->SetWindowPos(0, 0, 316, 239, 0);
    EXPECT_EQ(window->GetClientSize(), (Platform::ClientSize{300, 200}));
    // Smaller than the frame itself: 4 - 16 and 4 - 39 are negative, and the client size stops at
    // zero.
    window->SetWindowPos(0, 0, 4, 4, 0);
    EXPECT_EQ(window->GetClientSize(), (Platform::ClientSize{0, 0}));
}

TEST_F(TestClass, ABackEndsLaterReportOfASetSizeIsDropped)
{
    Platform::SetWindowFactory(&MakeEchoing);
    const auto window = Platform::CreateWindowEx(0, L"TEST", L"", 0, 0, 0, 100, 100);
    // Empties the queue of anything left from creation, so that what follows comes from
    // SetWindowPos alone.
    Pump(*window);
    s_sent.clear();
    window->SetWindowPos(0, 0, 300, 200, 0);
    // The report is still taken from the queue, but its dispatch does not reach the procedure. The
    // one recorded message is the one SetWindowPos sent.
    EXPECT_EQ(Pump(*window), (std::vector<std::uint32_t>{Platform::WM_SIZE}));
    EXPECT_EQ(s_sent.size(), 1u);

    // Two sizes set, reported in order: both dropped; then the user's size passes.
    window->SetWindowPos(0, 0, 310, 210, 0);
    window->SetWindowPos(0, 0, 320, 220, 0);
    window->PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(500, 400));
    Pump(*window);
    // One from before, two sent at once by the two calls, and the user's 500 x 400, which is
    // therefore at index 3.
    ASSERT_EQ(s_sent.size(), 4u);
    EXPECT_EQ(s_sent[3].lParam, Platform::MAKELPARAM(500, 400));

    // Reports out of turn: the last size first, earlier ones late, one twice and one never.
    // All are the back-end's; the user's size passes and makes the sizes set before it history.
    window->SetWindowPos(0, 0, 330, 230, 0);
    window->SetWindowPos(0, 0, 340, 240, 0);
    window->SetWindowPos(0, 0, 350, 250, 0);
    window->SetWindowPos(0, 0, 360, 260, 0);
    WindowMessage message;
    // Throws away the four queued reports without dispatching them, so the window still expects
    // them and the test can post its own order.
    while (window->PeekMessage(message)) {
    }
    // Taken after the four immediate messages, so only what passes during the pump is compared.
    const std::size_t sentBefore = s_sent.size();
    // The first four are dropped, the repeated 360 x 260 included, and 350 x 250 never comes.
    // After 500 x 400 has passed, 330 x 230 is no longer expected and counts as the user's.
    const std::int32_t reports[][2] = {{360, 260}, {330, 230}, {340, 240}, {360, 260},
                                       {500, 400}, {330, 230}};
    for (const auto& size : reports)
        window->PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(size[0], size[1]));
    window->PostMessage(Platform::WM_SIZE, Platform::SIZE_MAXIMIZED, Platform::MAKELPARAM(360, 260));
    Pump(*window);
    std::vector<Sent> passed(s_sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), s_sent.end());
    EXPECT_EQ(passed, (std::vector<Sent>{
                          {Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(500, 400)},
                          {Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(330, 230)},
                          {Platform::WM_SIZE, Platform::SIZE_MAXIMIZED, Platform::MAKELPARAM(360, 260)},
                      }));
}

TEST_F(TestClass, ClosingDestroysTheWindowAndAltF4Closes)
{
    const auto window = Platform::CreateWindowEx(0, L"TEST", L"", 0, 0, 0, 100, 100);
    window->Show(true);
    s_sent.clear();
    // F4 without Alt, and Alt alone, do nothing by default.
    window->PostMessage(Platform::WM_SYSKEYDOWN, Platform::VK_F4, 0);
    window->PostMessage(Platform::WM_SYSKEYDOWN, Platform::VK_MENU, Platform::kKeyAltDown);
    window->PostMessage(Platform::WM_SYSKEYDOWN, Platform::VK_F4, Platform::kKeyAltDown);
    EXPECT_EQ(Pump(*window), (std::vector<std::uint32_t>{Platform::WM_SYSKEYDOWN, Platform::WM_SYSKEYDOWN,
                                                         Platform::WM_SYSKEYDOWN, Platform::WM_QUIT}));
    // Three key messages, then WM_CLOSE and WM_DESTROY, sent from inside the third one's default
    // handling and so absent from the pumped list, and last the queued WM_QUIT.
    EXPECT_EQ(s_sent.size(), 6u);
    EXPECT_EQ(s_sent[3].message, Platform::WM_CLOSE);
    EXPECT_EQ(s_sent[4].message, Platform::WM_DESTROY);
    EXPECT_TRUE(window->IsDestroyed());
    EXPECT_FALSE(window->IsVisible());

    // Destroyed once only.
    window->DestroyWindow();
    window->SendMessage(Platform::WM_CLOSE, 0, 0);
    // Only the WM_CLOSE just sent is added; neither call brings a second WM_DESTROY.
    EXPECT_EQ(s_sent.size(), 7u);
    EXPECT_EQ(s_sent.back().message, Platform::WM_CLOSE);
}

TEST(Window, WithoutAProcedureEverythingTakesTheDefaultHandling)
{
    // Built directly instead of through a registered class, so no procedure is attached.
    Platform::HeadlessWindow window({L"", 10, 10});
    window.Show(true);
    EXPECT_EQ(window.SendMessage(Platform::WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(window.IsDestroyed());
    EXPECT_FALSE(window.IsVisible());
}

} // namespace
