// The bundled GUI test screen (content/gui/testscreen.gui) read as the game reads it, on a
// renderer without a device whose textures are decoded into memory.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIContentScreenFixture.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/RecordingSprite.h"
#include "support/ReportingLevels.h"

namespace GUITestScreenTest {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

class GUITestScreen : public ContentScreenTest::ContentScreen {};

std::vector<std::wstring> Names(const std::vector<Ptr>& windows)
{
    std::vector<std::wstring> names;
    for (const Ptr& window : windows)
        names.push_back(window->GetName());
    return names;
}

bool HasPicture(const GUIWindow& window, Engine::GUIAnimKind::Enumeration layer)
{
    return window.GetActualState().Layer(layer).GetAnimations(0)[0] != nullptr;
}

Engine::RECTANGLE<float> Bounds(const GUIWindow& window)
{
    return window.GetQuad().GetBoundingRect();
}

TEST_F(GUITestScreen, LoadsEveryWindowWithItsLookAndNoErrorOrWarning)
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    ASSERT_NO_FATAL_FAILURE(LoadTexts());

    CapturedScreen captured;
    Engine::GUISystem& system = captured.system;
    const Engine::LogCapture& capture = captured.capture;
    Engine::XML::Node file;
    ASSERT_TRUE(Engine::XML::NodeFile::Load(file, L"gui\\testscreen.gui"));
    system.Load(file);

    ExpectNoErrorOrWarning(capture);
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    const auto logged = [&messages](const std::wstring& text) {
        for (const std::wstring& message : messages) {
            if (message.find(text) != std::wstring::npos)
                return true;
        }
        return false;
    };
    // The second button is a root window put into the panel; the template comes from
    // gui\templates.gui.
    EXPECT_TRUE(logged(L"Engine::GUISystem::Load 5 Windows loaded!"));
    EXPECT_TRUE(logged(L": using PREFAB ROUND_BUTTON"));

    // Every picture of the list is a texture with its one-frame animation.
    for (const wchar_t* name : {L"GUI_BACKGROUND", L"GUI_PANEL", L"GUI_BUTTON", L"GUI_BUTTON_MARK", L"GUI_ROUND",
                                L"GUI_RING", L"GUI_BAR", L"GUI_STRIP"}) {
        SCOPED_TRACE(Engine::ToNarrowString(name));
        const auto texture = renderer->Textures().Find(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_GT(texture->GetUsedSize()[0], 0);
        EXPECT_NE(engine.GetAnimationManager()->Get(name), nullptr);
    }

    const std::vector<Ptr> windows = system.GetWindows();
    ASSERT_EQ(Names(windows), (std::vector<std::wstring>{L"TEST_BACKGROUND", L"TEST_PANEL", L"TEST_CLIP", L"TEST_PULSE"}));
    const Ptr panel = windows[1];
    ASSERT_EQ(Names(panel->GetSubWindows()), (std::vector<std::wstring>{L"TEST_TITLE", L"TEST_BUTTON", L"TEST_BUTTON_2"}));
    const Ptr clip = windows[2];
    ASSERT_EQ(Names(clip->GetSubWindows()), std::vector<std::wstring>{L"TEST_CUT"});
    for (const Ptr& window : {windows[0], panel, clip, windows[3], panel->FindSubWindow(L"TEST_TITLE"),
                              panel->FindSubWindow(L"TEST_BUTTON"), panel->FindSubWindow(L"TEST_BUTTON_2"),
                              clip->FindSubWindow(L"TEST_CUT")}) {
        SCOPED_TRACE(Engine::ToNarrowString(window->GetName()));
        EXPECT_EQ(window->GetCurrentGoalName(), L"DEFAULT");
        EXPECT_FALSE(window->HasNoActualGoal());
        if (window->GetName() != L"TEST_TITLE") {
            EXPECT_TRUE(HasPicture(*window, Engine::GUIAnimKind::NORMAL));
        }
    }

    // The background covers the screen; the panel lies inside it.
    const Engine::RECTANGLE<float> screen = Bounds(*windows[0]);
    EXPECT_EQ(screen.GetWidth(), 1024.0f);
    EXPECT_EQ(screen.GetHeight(), 768.0f);
    const Engine::RECTANGLE<float> panelRect = Bounds(*panel);
    EXPECT_NEAR(panelRect.L, 0.06f * 1024, 0.01f);
    EXPECT_NEAR(panelRect.B, 0.72f * 768, 0.01f);

    // The title: its text from the game's texts, drawn in the default font with its shadow.
    const Ptr title = panel->FindSubWindow(L"TEST_TITLE");
    EXPECT_TRUE(title->GetActualState().Options().GetDrawText(0));
    EXPECT_FALSE(title->GetText().GetText().empty());
    EXPECT_EQ(title->GetText().GetText().find(L"TITLE"), std::wstring::npos);

    // The buttons are round: square by their ratio, hit on their SHAPE picture, a MARK look.
    const Ptr button = panel->FindSubWindow(L"TEST_BUTTON");
    const Ptr second = panel->FindSubWindow(L"TEST_BUTTON_2");
    for (const Ptr& window : {button, second}) {
        SCOPED_TRACE(Engine::ToNarrowString(window->GetName()));
        const Engine::RECTANGLE<float> rect = Bounds(*window);
        EXPECT_NEAR(rect.GetWidth(), rect.GetHeight(), 0.01f);
        EXPECT_GT(rect.GetWidth(), 100.0f);
        EXPECT_TRUE(window->GetActualState().Options().GetCheckPixels(0));
        EXPECT_EQ(window->GetActualState().Options().GetInputFlags(0), Engine::GUIEventPropagation::NORMAL);
        EXPECT_TRUE(HasPicture(*window, Engine::GUIAnimKind::MARK));
        EXPECT_TRUE(HasPicture(*window, Engine::GUIAnimKind::SHAPE));
    }
    // A click on a button's transparent corner reaches the panel below it.
    const auto at = [&panel](float x, float y) {
        const Ptr hit = panel->GetWindowAt(cml::vector2i(static_cast<int>(x), static_cast<int>(y)), 0);
        return hit ? hit->GetName() : std::wstring(L"none");
    };
    const Engine::RECTANGLE<float> round = Bounds(*button);
    EXPECT_EQ(at(round.L + round.GetWidth() / 2, round.T + round.GetHeight() / 2), L"TEST_BUTTON");
    EXPECT_EQ(at(round.L + 4, round.T + 4), L"TEST_PANEL");
    // The copy kept the template's top and bottom and moved to the right of it.
    EXPECT_NEAR(Bounds(*second).T, Bounds(*button).T, 0.01f);
    EXPECT_NEAR(Bounds(*second).B, Bounds(*button).B, 0.01f);
    EXPECT_GT(Bounds(*second).L, Bounds(*button).R);

    // The clipping window is round and the bar crosses its right edge.
    EXPECT_TRUE(clip->GetActualState().Options().GetDrawInClientAreaOnly(0));
    EXPECT_TRUE(HasPicture(*clip, Engine::GUIAnimKind::SHAPE));
    const Engine::RECTANGLE<float> clipRect = Bounds(*clip);
    EXPECT_NEAR(clipRect.GetWidth(), clipRect.GetHeight(), 0.01f);
    const Engine::RECTANGLE<float> cut = Bounds(*clip->FindSubWindow(L"TEST_CUT"));
    EXPECT_LT(cut.L, clipRect.R);
    EXPECT_GT(cut.R, clipRect.R);

    // The strip's colour moves.
    EXPECT_EQ(windows[3]->GetAnimators().size(), 1u);

    // The settings and the templates of gui\templates.gui; its temporary ones are gone.
    EXPECT_EQ(system.GetParams().GetCachingMode(), Engine::GUICachingMode::CACHE_TEXTURE);
    EXPECT_EQ(system.GetParams().GetCachingDelay(), 100u);
    EXPECT_FLOAT_EQ(system.GetClickTimer(), 0.4f);
    EXPECT_TRUE(system.GetPrefab(L"ROUND_BUTTON"));
    EXPECT_TRUE(system.GetTextureGoalPrefab(L"BUTTON_FACE"));
    EXPECT_TRUE(system.GetShapeGoalPrefab(L"BUTTON_PLACE"));
    EXPECT_TRUE(system.GetOptionGoalPrefab(L"BUTTON_OPTIONS"));
    EXPECT_TRUE(system.GetToolTipParamPrefab(L"BUTTON_TIP"));
    EXPECT_FALSE(system.GetShapeGoalPrefab(L"LEFT_HALF"));
}

TEST_F(GUITestScreen, TheStripComesToRestSoTheStillScreenCanBeCached)
{
    Engine::GUISystem system;
    TestSupport::RecordingSprite sprite;
    system.SetSprite(&sprite);
    system.SetAnimationManager(std::make_shared<Engine::AnimationManager>());
    system.SetScreenQuad(GUITest::Rect(0, 0, 1024, 768));
    Engine::XML::Node file;
    ASSERT_TRUE(Engine::XML::NodeFile::Load(file, L"gui\\testscreen.gui"));
    system.Load(file);
    // Drawn without a cache, so that only the windows and the blink phase set the changed flag.
    system.GetParams().SetCachingMode(Engine::GUICachingMode::OFF);
    GUITest::SteppedTimer timer;
    // Whether the frame's update changed the GUI, other than by the blink phase.
    const auto step = [&](double seconds) {
        const bool phase = system.GetBlinkPhase();
        system.SetGUIChanged(false);
        timer.Step(seconds);
        system.Update(timer);
        const bool changed = system.IsGUIChanged() && phase == system.GetBlinkPhase();
        system.Draw();
        return changed;
    };
    double lastChange = -1.0;
    for (int frame = 0; frame < 60 * 50; ++frame) {
        if (step(0.02))
            lastChange = frame * 0.02;
    }
    // The strip moved, then stood still for good well within the minute: from then on the
    // screen changes only with the blink phase, every 0.25 s, and is cached in between.
    EXPECT_GT(lastChange, 0.5);
    EXPECT_LT(lastChange, 30.0);
}

// What a click on a window signalled.
struct Clicks : SigSlot::has_slots {
    std::vector<std::wstring> names;
    int OnClick(GUIWindow* window, const Engine::CursorAction::Enumeration&)
    {
        names.push_back(window->GetName());
        return 0;
    }
};

TEST_F(GUITestScreen, ThePanelFollowsADragAndItsButtonsTakeClicksAndTheFocus)
{
    Engine::GUISystem system;
    // The round buttons are hit on the pixels their draw caches lay out.
    TestSupport::RecordingSprite sprite;
    system.SetSprite(&sprite);
    // Animations of its own: the engine's may still name textures of an earlier test's renderer.
    system.SetAnimationManager(std::make_shared<Engine::AnimationManager>());
    system.SetScreenQuad(GUITest::Rect(0, 0, 1024, 768));
    Engine::XML::Node file;
    ASSERT_TRUE(Engine::XML::NodeFile::Load(file, L"gui\\testscreen.gui"));
    system.Load(file);
    const Ptr panel = system.GetWindows().at(1);
    const Ptr button = panel->FindSubWindow(L"TEST_BUTTON");
    const Engine::GUIOptions& options = panel->GetActualState().Options();
    EXPECT_TRUE(options.GetMouseMove(0));
    EXPECT_TRUE(options.GetMouseSize(0));
    EXPECT_TRUE(options.GetCanBringToFront(0));
    EXPECT_EQ(options.GetFocusFlags(0), Engine::GUIEventPropagation::NORMAL);
    EXPECT_EQ(button->GetActualState().Options().GetSound(Engine::GUIWindowFlag::CLICK_ACTION1, 0), L"KLICK");
    EXPECT_EQ(button->GetActualState().Options().GetBlendInTime(0), 0.25f);
    EXPECT_EQ(options.GetMaxSizerDist(0), 8.0f);
    EXPECT_EQ(options.GetMaxSizerDistRel(0), 0.05f);
    Clicks clicks;
    button->sigClick.connect(&clicks, &Clicks::OnClick);
    panel->sigClick.connect(&clicks, &Clicks::OnClick);

    Engine::Cursor cursor(Engine::MyEngine::Instance());
    cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
    Engine::ProcessedList processed(L"TESTSCREEN");
    const auto move = [&](float x, float y) {
        cursor.SetPosition(cml::vector2f(x, y));
        system.CursorMove(cursor, cursor.GetPosition(), processed);
        system.focusCheck();
    };
    const auto click = [&] {
        system.CursorStart(cursor, Engine::CursorAction::ACTION1, processed);
        system.CursorStop(cursor, Engine::CursorAction::ACTION1, processed);
    };
    const Engine::RECTANGLE<float> buttonRect = Bounds(*button);
    move(buttonRect.L + buttonRect.GetWidth() * 0.5f, buttonRect.T + buttonRect.GetHeight() * 0.5f);
    EXPECT_EQ(system.GetFocusWindow(), button);
    click();
    EXPECT_EQ(clicks.names, std::vector<std::wstring>{L"TEST_BUTTON"});
    EXPECT_TRUE(panel->CanLoseFocus());

    // The transparent corner of the round button lets the press through to the panel.
    const Engine::RECTANGLE<float> before = Bounds(*panel);
    move(buttonRect.L + 3.0f, buttonRect.T + 3.0f);
    EXPECT_EQ(system.GetFocusWindow(), panel);
    system.CursorStart(cursor, Engine::CursorAction::ACTION1, processed);
    move(buttonRect.L + 123.0f, buttonRect.T + 43.0f);
    system.CursorStop(cursor, Engine::CursorAction::ACTION1, processed);
    const Engine::RECTANGLE<float> after = Bounds(*panel);
    EXPECT_NEAR(after.L - before.L, 120.0f, 1e-3f);
    EXPECT_NEAR(after.T - before.T, 40.0f, 1e-3f);
    EXPECT_NEAR(after.GetWidth(), before.GetWidth(), 1e-3f);
    EXPECT_NEAR(Bounds(*button).L - buttonRect.L, 120.0f, 1e-3f);
    EXPECT_EQ(clicks.names, std::vector<std::wstring>{L"TEST_BUTTON"}) << "a drag is no click";
    EXPECT_EQ(system.GetWindows().back(), panel) << "the press brought the panel to the front";
}

} // namespace GUITestScreenTest
