/*
 * Checks how the process-wide engine makes, hands out and releases its managers. The tests share
 * the one object behind MyEngine::Instance(), so windows, sounds, extra managers and input
 * plug-ins put in or taken out by a test are undone before it ends. Recording windows and sounds
 * stand at the far end of the calls and show what the engine passed on. Releasing the engine would
 * leave nothing for later tests, so that case runs in a death-test child and reports back through
 * stderr.
 */
#include "engine/engine/resources/MyEngine.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/NULLSound.h"
#include "engine/engine/sound/SoundManager.h"
#include "support/EngineReset.h"
#include "support/InertWindow.h"

namespace {

using Engine::MyEngine;

// Keeps the titles in call order instead of only the last one, so an empty list proves that
// SetTitle was not called at all.
class TitleRecordingWindow final : public TestSupport::InertWindow {
public:
    TitleRecordingWindow() : InertWindow(L"TitleRecordingWindow") {}
    void SetTitle(const std::wstring& title) override { titles.push_back(title); }

    std::vector<std::wstring> titles;
};

// Behaves as the null sound except for SetFocus, which stores each value and does not call the
// base class.
class FocusRecordingSound final : public NullS::NULLSound {
public:
    FocusRecordingSound() { SetName(L"FocusRecordingSound"); }
    void SetFocus(const bool& hasFocus) override { focus.push_back(hasFocus); }

    std::vector<bool> focus;
};

TEST(MyEngine, MakesItsManagersInDependencyOrder)
{
    MyEngine& engine = MyEngine::Instance();
    // Object ids count up from one process-wide counter, so they show the order of making.
    EXPECT_LT(engine.GetApplicationParams()->GetID(), engine.GetInputManager()->GetID());
    EXPECT_LT(engine.GetInputManager()->GetID(), engine.GetSoundManager()->GetID());
    // The display hands back the title with its macro unexpanded.
    EXPECT_EQ(engine.GetDisplay()->GetWindowTitle(), L"$(PRODUCT_NAME)");
}

TEST(MyEngine, AdditionalGUISystemsFollowTheDefaultOne)
{
    MyEngine& engine = MyEngine::Instance();
    // A GUI system left over from an earlier test would upset the exact lists compared below, so
    // stop here if there is one.
    ASSERT_EQ(engine.GetGUISystems(), std::vector<Engine::GUISystem*>{engine.GetGUISystem()});

    // The engine owns the new systems and hands out weak pointers; the test locks them only for
    // the length of a comparison, so it does not prolong their lives.
    const std::weak_ptr<Engine::GUISystem> first = engine.CreateGUISystem();
    const std::weak_ptr<Engine::GUISystem> second = engine.CreateGUISystem();
    EXPECT_EQ(engine.GetGUISystems(),
              (std::vector<Engine::GUISystem*>{engine.GetGUISystem(), first.lock().get(), second.lock().get()}));

    engine.RemoveGUISystem(first);
    EXPECT_TRUE(first.expired()); // the engine held the only reference
    // Removing through an expired pointer must do nothing; above all it must not take out the
    // second system, which the next check still expects.
    engine.RemoveGUISystem(first);
    EXPECT_EQ(engine.GetGUISystems(),
              (std::vector<Engine::GUISystem*>{engine.GetGUISystem(), second.lock().get()}));
    engine.RemoveGUISystem(second);
    EXPECT_EQ(engine.GetGUISystems().size(), 1u);
}

TEST(MyEngine, AdditionalManagersLiveUntilRemoved)
{
    MyEngine& engine = MyEngine::Instance();
    const auto animations = engine.CreateAnimationManager();
    const auto meshes = engine.CreateAnimatedMeshManager();
    ASSERT_FALSE(animations.expired());
    ASSERT_FALSE(meshes.expired());
    // The test holds no strong reference, so the handles expire only if the engine lets go of its
    // own.
    engine.RemoveAnimationManager(animations);
    engine.RemoveAnimatedMeshManager(meshes);
    EXPECT_TRUE(animations.expired());
    EXPECT_TRUE(meshes.expired());
}

TEST(MyEngine, AProductNameChangeShowsATitleThatStartsWithTheName)
{
    MyEngine& engine = MyEngine::Instance();
    Engine::Display& display = *engine.GetDisplay();
    const auto window = std::make_shared<TitleRecordingWindow>();
    display.InstallWindow(window);
    struct {
        const wchar_t* title;
        // True where the macro stands at the very start of the title. In "Mahjong $(PRODUCT_NAME)"
        // it begins at index 8, so a name change brings no SetTitle call.
        bool shownAgain;
    } cases[] = {
        {L"$(PRODUCT_NAME)", true},
        {L"$(PRODUCT_NAME_UPPER)", true},
        {L"Mahjong $(PRODUCT_NAME)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.title));
        display.SetWindowTitle(c.title);
        // Cleared after SetWindowTitle, so that a title the window got from that call is not taken
        // for a reaction to the signal.
        window->titles.clear();
        engine.GetApplicationParams()->SignalProductNameChanged.emit(L"Other Name");
        // The window gets the raw title with its macro, not "Other Name"; an empty list means no
        // call.
        EXPECT_EQ(window->titles, c.shownAgain ? std::vector<std::wstring>{c.title} : std::vector<std::wstring>{});
    }
    // Puts back the title that the first test expects of the shared engine.
    display.SetWindowTitle(L"$(PRODUCT_NAME)");
    display.UninstallWindow(window);
}

TEST(MyEngine, FocusChangesReachTheSoundUnlessDisabled)
{
    MyEngine& engine = MyEngine::Instance();
    const auto sound = std::make_shared<FocusRecordingSound>();
    engine.GetSoundManager()->InstallSound(sound);
    std::vector<bool> announced;
    // Being declared after announced, the listener is destroyed first, so its pointer does not
    // outlive the vector.
    struct Listener : SigSlot::has_slots {
        std::vector<bool>* seen;
        int onFocus(const bool& focus)
        {
            seen->push_back(focus);
            return 0;
        }
    } listener;
    listener.seen = &announced;
    engine.SignalFocusChanged.connect(&listener, &Listener::onFocus);

    engine.onFocusChanged(false);
    EXPECT_FALSE(engine.HasFocus());
    // While changes are disabled, the call with true must leave HasFocus at false and reach
    // neither the sound nor the signal.
    engine.SetFocusChangesDisabled(true);
    engine.onFocusChanged(true);
    EXPECT_FALSE(engine.HasFocus());
    engine.SetFocusChangesDisabled(false);
    engine.onFocusChanged(true);
    EXPECT_TRUE(engine.HasFocus());

    // Three calls were made and two arrive: the middle one, made while disabled, is missing from
    // both lists.
    EXPECT_EQ(announced, (std::vector<bool>{false, true}));
    EXPECT_EQ(sound->focus, (std::vector<bool>{false, true}));
    engine.GetSoundManager()->UninstallSound(sound);
}

// Releases the process's engine twice and writes what each getter threw, then ends the process.
[[noreturn]] void ReleaseAndReportGetters()
{
    MyEngine& engine = MyEngine::Instance();
    // The second call checks that releasing an engine that is already empty does no harm.
    engine.Release();
    engine.Release();
    // The order here is the order of the messages in the report, so it must match the expected
    // pattern of the test below.
    const std::function<void()> getters[] = {
        [&] { engine.GetInputManager(); },
        [&] { engine.GetKeyInput(); },
        [&] { engine.GetMouseInput(); },
        [&] { engine.GetJoyInput(); },
        [&] { engine.GetKeyState(); },
        [&] { engine.GetMouseState(); },
        [&] { engine.GetInputControllerManager(); },
        [&] { engine.GetCursor(); },
        [&] { engine.GetApplicationParams(); },
        [&] { engine.GetEnvironment(); },
        [&] { engine.GetFontManager(); },
        [&] { engine.GetTextManager(); },
        [&] { engine.GetLanguageManager(); },
        [&] { engine.GetAnimationManager(); },
        [&] { engine.GetAnimatedMeshManager(); },
        [&] { engine.GetGUISystem(); },
        [&] { engine.GetSoundManager(); },
        [&] { engine.GetSound(); },
        [&] { engine.GetDisplay(); },
        [&] { engine.GetRenderer(); },
        [&] { engine.GetTextureManager(); },
    };
    std::wstring messages;
    for (const auto& getter : getters) {
        // Each getter has its own try, so one throw does not keep the later getters from running.
        // A getter that returns normally adds "no error", which the pattern does not allow.
        try {
            getter();
            messages += L"no error|";
        } catch (const Engine::error& e) {
            messages += e.message + L'|';
        }
    }
    // A death test matches its pattern against the child's stderr; the brackets set the report
    // apart from other output there.
    std::fputs(("report[" + Engine::ToNarrowString(messages) + "]").c_str(), stderr);
    std::exit(0);
}

// Release leaves the process's engine empty, so it runs in a child process.
TEST(MyEngineDeathTest, EveryGetterThrowsItsMessageOnceReleased)
{
    // Getters that go through a manager report the missing manager, not the part asked for: the
    // first six all name the input manager, GetSound names the sound manager, and the renderer and
    // texture manager getters name the display. Brackets and bars are escaped because the text is
    // a regular expression.
    EXPECT_EXIT(ReleaseAndReportGetters(), testing::ExitedWithCode(0),
                "report\\[No InputManger created!\\|No InputManger created!\\|No InputManger created!\\|"
                "No InputManger created!\\|No InputManger created!\\|No InputManger created!\\|"
                "No InputControllerManager created!\\|No Cursor created!\\|No ApplicationParams created!\\|"
                "No Environment created!\\|No Default FontManager created!\\|No Default TextManager created!\\|"
                "No Default LanguageManager created!\\|No Default AnimationManager created!\\|"
                "No Default AnimatedMeshManager created!\\|No Default GUISystem created!\\|"
                "No Default SoundManager created!\\|No Default SoundManager created!\\|No DisplayClass created!\\|"
                "No DisplayClass created!\\|No DisplayClass created!\\|\\]");
}

// The engine holds the manager but the manager lacks the back-end: the manager's own error.
TEST(MyEngine, ForwardingGettersPassOnTheManagersError)
{
    MyEngine& engine = MyEngine::Instance();
    // Without even the null plug-ins; they come back at the end.
    Engine::InputManager& inputs = *engine.GetInputManager();
    // These references keep the null plug-ins alive while they are out of the manager, so the same
    // objects can go back in.
    const std::shared_ptr<Engine::IKeyInput> nullKeys = inputs.FindKeyInput(L"NULLKeyInput");
    const std::shared_ptr<Engine::IMouseInput> nullMouse = inputs.FindMouseInput(L"NULLMouseInput");
    ASSERT_TRUE(inputs.RemoveKeyInput(nullKeys));
    ASSERT_TRUE(inputs.RemoveMouseInput(nullMouse));
    struct {
        const char* name;
        std::function<void()> getter;
        const wchar_t* message;
    } cases[] = {
        {"key input", [&] { engine.GetKeyInput(); }, L"No KeyInput assigned"},
        {"mouse state", [&] { engine.GetMouseState(); }, L"No MouseInput assigned"},
        {"renderer", [&] { engine.GetRenderer(); }, L"No Renderer assigned"},
        // The manager starts with the null back-end; once a back-end is uninstalled there is none.
        {"sound",
         [&] {
             // Installing and uninstalling happens inside the getter, so the sound manager loses
             // its back-end only when this case runs.
             const auto sound = std::make_shared<FocusRecordingSound>();
             engine.GetSoundManager()->InstallSound(sound);
             engine.GetSoundManager()->UninstallSound(sound);
             engine.GetSound();
         },
         L"No Sound assigned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.getter();
            // This failure and the check below do not end the test, so the loop always goes on to
            // the lines that restore the plug-ins.
            ADD_FAILURE() << "no error";
        } catch (const Engine::error& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    inputs.AddKeyInput(nullKeys);
    inputs.AddMouseInput(nullMouse);
}

} // namespace
