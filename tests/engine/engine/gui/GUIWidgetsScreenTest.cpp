// The bundled widgets screen (content/gui/widgets.gui) read as the game reads it, over the test
// screen, on a renderer without a device whose textures are decoded into memory.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUICheckBoxButton.h"
#include "engine/engine/gui/GUIContentScreenFixture.h"
#include "engine/engine/gui/GUIProgressbar.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/RecordingSprite.h"
#include "support/ReportingLevels.h"

namespace GUIWidgetsScreenTest {

// Adds nothing to the shared content screen fixture; the empty subclass only gives the test a
// suite name of its own.
class WidgetsScreen : public ContentScreenTest::ContentScreen {};

TEST_F(WidgetsScreen, LoadsItsWidgetsWithTheirStatesAndNoErrorOrWarning)
{
    // A fatal failure inside a helper only leaves that helper, so the wrapper is needed to end the
    // test here as well.
    ASSERT_NO_FATAL_FAILURE(LoadTexts());

    CapturedScreen captured;
    Engine::GUISystem& system = captured.system;
    const Engine::LogCapture& capture = captured.capture;
    // Both files go into the same system, the test screen first, so the widgets are loaded on top
    // of an existing screen.
    for (const wchar_t* name : {L"gui\\testscreen.gui", L"gui\\widgets.gui"}) {
        Engine::XML::Node file;
        ASSERT_TRUE(Engine::XML::NodeFile::Load(file, name));
        system.Load(file);
    }
    ExpectNoErrorOrWarning(capture);

    std::vector<std::int32_t> states;
    for (const wchar_t* name : {L"WIDGETS_RADIO_1", L"WIDGETS_RADIO_2", L"WIDGETS_RADIO_3", L"WIDGETS_TOGGLE"}) {
        const auto box = Find<Engine::GUICheckBoxButton>(system, name);
        ASSERT_TRUE(box);
        states.push_back(box->GetCheckState());
        // The name is a plain pointer, so one side has to be a std::wstring for the text to be
        // compared rather than the addresses.
        EXPECT_EQ(box->GetOneWayClick(), name == std::wstring(L"WIDGETS_TOGGLE") ? 0 : 1);
    }
    // The states follow the order of the names above: the first radio box is checked, the other
    // two are not, and the toggle reads -1.
    EXPECT_EQ(states, (std::vector<std::int32_t>{1, 0, 0, -1}));
    // The group of a radio box lists its partners without the box itself. The loop has already
    // asserted that this box exists, so the result is dereferenced directly.
    EXPECT_EQ(Find<Engine::GUICheckBoxButton>(system, L"WIDGETS_RADIO_2")->GetCheckGroup(),
              (std::vector<std::wstring>{L"WIDGETS_RADIO_1", L"WIDGETS_RADIO_3"}));

    const auto slider = Find<Engine::GUISlider>(system, L"WIDGETS_SLIDER");
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->GetValue(), 25.0f);
    ASSERT_TRUE(slider->GetLabelWindow());
    EXPECT_EQ(slider->GetLabelWindow()->GetText().GetText(), L"Wert: 25");
    for (const wchar_t* part : {L"WIDGETS_MINUS", L"WIDGETS_PLUS", L"WIDGETS_RAIL", L"WIDGETS_KNOB"})
        EXPECT_TRUE(slider->FindSubWindow(part)) << Engine::ToNarrowString(part);

    const auto bar = Find<Engine::GUIProgressbar>(system, L"WIDGETS_PROGRESS");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetBarNames().size(), 2u);
    EXPECT_EQ(bar->GetGoals(), (Engine::GUIProgressbar::GoalList{{0.0f, L"EMPTY"}, {1.0f, L"FULL"}}));
    const auto& track = bar->GetActualState().Layer(Engine::GUIAnimKind::BACKGROUND).GetAnimations(0)[0];
    ASSERT_TRUE(track);
    EXPECT_EQ(track->GetCycleLength(), 4u);
    // The bar drives its background animation by percentage: 0.5 of a cycle of length 4 puts the
    // track at position 2.
    bar->SetPercent(0.5f, true);
    EXPECT_FLOAT_EQ(track->GetPosition(), 2.0f);
}

} // namespace GUIWidgetsScreenTest
