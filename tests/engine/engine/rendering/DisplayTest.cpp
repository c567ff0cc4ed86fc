#include "engine/engine/rendering/Display.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"

namespace {

using Engine::DisplayMode;

// Remembers what the display asked of it.
class FakeWindow : public Engine::IWindow {
public:
    explicit FakeWindow(std::wstring name = L"FakeWindow", Engine::DisplayBaseParams* params = nullptr)
        : IWindow(name, params)
    {
    }

    bool Init() override
    {
        openedDuringModeChange = GetDisplayParams() != nullptr && GetDisplayParams()->modeChangeInProgress;
        opened = canOpen;
        return canOpen;
    }
    bool ApplySettings() override { return opened; }
    void Show(bool) override {}
    void SetTitle(const std::wstring& title) override { titles.push_back(title); }
    cml::vector2i& GetClientSize(cml::vector2i& size) override { return size = cml::vector2i(640, 480); }
    Handle GetHandle() override { return nullptr; }
    bool ProcessMessages(std::uint32_t&) override { return true; }
    void UpdateCursor(float step) override { steps.push_back(step); }

    bool canOpen = true;
    bool opened = false;
    bool openedDuringModeChange = false;
    std::vector<std::wstring> titles;
    std::vector<float> steps;
};

class FakeRenderer : public Engine::IRenderer {
public:
    explicit FakeRenderer(std::wstring name = L"FakeRenderer") : IRenderer(name) {}

    bool Init(Engine::IWindow&, const DisplayMode&) override
    {
        ++starts;
        started = canStart;
        return canStart;
    }
    bool IsInitialised() const override { return started; }
    void Update(float step) override { steps.push_back(step); }
    std::vector<DisplayMode> GetDisplayModes() const override { return modes; }

    bool canStart = true;
    bool started = false;
    int starts = 0;
    std::vector<DisplayMode> modes;
    std::vector<float> steps;
};

std::wstring ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Engine::error& e) {
        return e.message;
    }
    return L"(nothing thrown)";
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(Display, GettersAndInitNameTheMissingBackEnd)
{
    Engine::Display display;
    EXPECT_EQ(ErrorOf([&] { display.GetWindow(); }), L"No Window assigned");
    EXPECT_EQ(ErrorOf([&] { display.GetRenderer(); }), L"No Renderer assigned");
    EXPECT_EQ(ErrorOf([&] { display.Init(); }), L"No Window assigned");

    display.InstallWindow(std::make_shared<FakeWindow>());
    EXPECT_EQ(ErrorOf([&] { display.Init(); }), L"No Renderer assigned");
}

TEST(Display, InstallAndUninstallWriteTheirLogLinesAndDetachOnlyTheInstalledOne)
{
    Engine::LogCapture capture;
    Engine::Display display;
    const auto window = std::make_shared<FakeWindow>(L"Desk");
    const auto renderer = std::make_shared<FakeRenderer>(L"Paint");

    display.InstallWindow(window);
    display.InstallRenderer(renderer);
    EXPECT_EQ(display.GetWindow(), window.get());
    EXPECT_EQ(display.GetRenderer(), renderer.get());

    display.UninstallWindow(std::make_shared<FakeWindow>(L"Other"));
    EXPECT_EQ(display.GetWindow(), window.get());

    display.UninstallWindow(window);
    display.UninstallRenderer(renderer);
    EXPECT_EQ(ErrorOf([&] { display.GetWindow(); }), L"No Window assigned");
    EXPECT_EQ(ErrorOf([&] { display.GetRenderer(); }), L"No Renderer assigned");

    const std::vector<std::wstring> expectedEnds = {
        L"Engine::Display::InstallWindow Desk\n",
        L"Engine::Display::InstallRenderer Paint\n",
        L"Engine::Display::UninstallWindow \"Other\" is not the installed window\n",
        L"Engine::Display::UninstallWindow Desk\n",
        L"Engine::Display::UninstallRenderer Paint\n",
    };
    const std::vector<std::wstring> lines = capture.Lines();
    ASSERT_EQ(lines.size(), expectedEnds.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines[i].starts_with(L"DISPLAY")) << lines[i];
        EXPECT_TRUE(EndsWith(lines[i], expectedEnds[i])) << lines[i];
    }
}

TEST(Display, InitChoosesTheModeOpensTheWindowAndStartsTheRendererOnce)
{
    const struct {
        const char* name;
        std::vector<DisplayMode> offered;
        DisplayMode expected;
    } cases[] = {
        {"any size", {}, {1024, 768}},
        {"offered", {{800, 600}, {1024, 768}}, {1024, 768}},
        {"closest in area", {{640, 480}, {1280, 720}, {1920, 1080}}, {1280, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Display display;
        display.GetBaseParams().resolution = {1024, 768};
        const auto window = std::make_shared<FakeWindow>(L"FakeWindow", &display.GetBaseParams());
        const auto renderer = std::make_shared<FakeRenderer>();
        renderer->modes = c.offered;
        display.InstallWindow(window);
        display.InstallRenderer(renderer);

        EXPECT_EQ(display.GetDisplayMode(), (DisplayMode{1024, 768}));
        ASSERT_TRUE(display.Init());
        EXPECT_TRUE(display.Init());
        EXPECT_TRUE(display.IsInitialised());
        // The window is made while the mode change runs, so it leaves its own messages alone.
        EXPECT_TRUE(window->openedDuringModeChange);
        EXPECT_FALSE(display.GetBaseParams().modeChangeInProgress);
        EXPECT_EQ(display.GetDisplayMode(), c.expected);
        EXPECT_EQ(renderer->starts, 1);
    }
}

TEST(Display, InitFailsWhenTheWindowOrTheRendererFails)
{
    for (const bool windowOpens : {false, true}) {
        SCOPED_TRACE(windowOpens);
        Engine::Display display;
        const auto window = std::make_shared<FakeWindow>();
        const auto renderer = std::make_shared<FakeRenderer>();
        window->canOpen = windowOpens;
        renderer->canStart = false;
        display.InstallWindow(window);
        display.InstallRenderer(renderer);

        EXPECT_FALSE(display.Init());
        EXPECT_FALSE(display.IsInitialised());
        EXPECT_EQ(renderer->starts, windowOpens ? 1 : 0);
    }
}

TEST(Display, UpdateReachesTheBackEndsOnlyOnceInitialised)
{
    Engine::Display display;
    const auto window = std::make_shared<FakeWindow>();
    const auto renderer = std::make_shared<FakeRenderer>();
    display.InstallWindow(window);
    display.InstallRenderer(renderer);

    display.Update(0.5f);
    ASSERT_TRUE(display.Init());
    display.Update(0.25f);
    display.UninstallRenderer(renderer);
    display.Update(0.125f);

    EXPECT_EQ(window->steps, (std::vector<float>{0.25f}));
    EXPECT_EQ(renderer->steps, (std::vector<float>{0.25f}));
}

TEST(Display, TheTitleGoesToTheInstalledWindowAndToEveryNewOne)
{
    Engine::Display display;
    display.SetWindowTitle(L"$(PRODUCT_NAME)");
    const auto window = std::make_shared<FakeWindow>();
    display.InstallWindow(window);
    display.SetWindowTitle(L"Second");

    EXPECT_EQ(display.GetWindowTitle(), L"Second");
    EXPECT_EQ(window->titles, (std::vector<std::wstring>{L"$(PRODUCT_NAME)", L"Second"}));
}

TEST(Display, WindowSizeIsTheWindowsOrElseTheConfiguredOne)
{
    Engine::Display display;
    display.GetBaseParams().dimensions = {300, 200};
    EXPECT_EQ(display.GetWindowSize(), (DisplayMode{300, 200}));
    display.InstallWindow(std::make_shared<FakeWindow>());
    EXPECT_EQ(display.GetWindowSize(), (DisplayMode{640, 480}));
}

TEST(IRenderer, TextureManagerAndSpriteNameTheirAbsence)
{
    FakeRenderer renderer;
    EXPECT_EQ(ErrorOf([&] { renderer.GetTextureManager(); }), L"No Texturemanager assigned");
    EXPECT_EQ(ErrorOf([&] { renderer.GetSprite(); }), L"No Sprite assigned");
}

} // namespace
