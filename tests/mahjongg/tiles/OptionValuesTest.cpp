// The player's options that drive the game options: automatic zoom, perspective and the
// limited tinting of blocked tiles.
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mahjongg/tiles/AutoZoom.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/AngledView.h"
#include "mahjongg/tiles/ShowPlayable.h"
#include "mahjongg/tiles/TileTestData.h"
#include "support/CpuRenderer.h"

namespace {

using Profil = Misc::BaseProfil;

// Keeps every (new, previous) pair a value announces.
class ValueChanges : public SigSlot::has_slots {
public:
    // The references are valid just for the call, so the values are copied into the pair. The
    // return value only completes the slot's signature.
    int onChanged(const bool& value, const bool& previous)
    {
        changes.emplace_back(value, previous);
        return 0;
    }
    std::vector<std::pair<bool, bool>> changes;
};

class OptionValuesTest : public ::testing::Test {
protected:
    OptionValuesTest()
        : options(std::make_shared<Mahjongg::MahjonggPropertys>(renderer))
    {
        // The list names no set file. It supplies a shift range with different ends, so that
        // switching the zoom has a visible effect on the current shift.
        options->LoadSteinSets(TileTest::Parse(LR"(<L MAX_SHIFT="5 12"/>)"));
    }

    // Must stay ahead of the options: members are built in this order, and the constructor passes
    // the renderer to them.
    TestSupport::CpuRenderer renderer;
    std::shared_ptr<Mahjongg::MahjonggPropertys> options;
};

TEST_F(OptionValuesTest, AutoZoomAndPerspectiveSetTheirOptionsWhenApplied)
{
    Mahjongg::AutoZoom<Profil> zoom(options, L"AUTOZOOM", L"O_AUTOZOOM");
    Mahjongg::Perspective<Profil> perspective(options, L"PERSPECTIVE", L"O_PERSPECTIVE");
    EXPECT_FALSE(zoom.GetValue() || perspective.GetValue());
    // Nothing is applied before the first value arrives.
    const Mahjongg::MahjonggPropertys::Settings& s = options->GetSettings();
    // Both options report false while the settings are still true, so constructing them must not
    // push their value into the settings.
    EXPECT_TRUE(s.autoCenter && s.usePerspective);
    EXPECT_FLOAT_EQ(options->GetMaxShift().current, 12.0f);

    // Going on, off and on again shows that the change works both ways. Switched on, the current
    // shift takes the low end of "5 12", and switched off the high end. Both options get the same
    // value in a step, so the shift check does not tell which of them moved it.
    const struct {
        bool value;
        float maxScale;
        float maxShift;
    } cases[] = {{true, 1.0f, 5.0f}, {false, 0.4f, 12.0f}, {true, 1.0f, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        zoom.SetValue(c.value);
        perspective.SetValue(c.value);
        EXPECT_EQ(s.autoCenter, c.value);
        EXPECT_FLOAT_EQ(s.maxScaleGes, c.maxScale);
        EXPECT_EQ(s.usePerspective, c.value);
        EXPECT_FLOAT_EQ(options->GetMaxShift().current, c.maxShift);
    }
}

TEST_F(OptionValuesTest, EverySetValueAnnouncesTheNewAndThePreviousValue)
{
    Mahjongg::Perspective<Profil> perspective(options, L"PERSPECTIVE", L"O_PERSPECTIVE");
    ValueChanges recorder;
    perspective.ValueChanged.connect(&recorder, &ValueChanges::onChanged);
    perspective.SetValue(true);
    perspective.SetValue(true);
    perspective.SetValue(false);
    // The second pair is (true, true): setting the value it already has is announced as well, so
    // listeners compare the two values if they care about changes.
    EXPECT_EQ(recorder.changes, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}, {false, true}}));
}

TEST_F(OptionValuesTest, ShowPlayableGrantsThreeShowsOfTenSecondsAndUndoesTheFourthAtOnce)
{
    Mahjongg::ShowPlayable<Profil> show(options, L"SHOW_PLAYABLE", L"I_SHOWPLAYABLE", false, 10.0f, -1.0f, 3);
    // Applied when made.
    EXPECT_FALSE(options->GetSettings().showNotMoveable);
    // Each round uses up one show and lets it run out by itself: 10 - 6 = 4 seconds are left, and
    // the next 4 end it. With the cool-down given as -1 the next request is accepted at once.
    for (int use = 1; use <= 3; ++use) {
        SCOPED_TRACE(use);
        show.OnTicked(true);
        EXPECT_TRUE(show.GetValue());
        EXPECT_TRUE(options->GetSettings().showNotMoveable);
        EXPECT_EQ(show.GetRemainingUses(), 3 - use);
        show.Update(6.0f);
        EXPECT_TRUE(show.GetValue());
        EXPECT_FLOAT_EQ(show.GetRemainingDisplayTime(), 4.0f);
        show.Update(4.0f);
        EXPECT_FALSE(show.GetValue());
        EXPECT_FALSE(options->GetSettings().showNotMoveable);
    }
    // The fourth request is counted although it is undone, which takes the remaining uses from 0
    // to -1.
    show.OnTicked(true);
    EXPECT_FALSE(show.GetValue());
    EXPECT_FALSE(options->GetSettings().showNotMoveable);
    EXPECT_EQ(show.GetRemainingUses(), -1);
}

TEST_F(OptionValuesTest, ShowPlayableRefusesARequestDuringTheCoolDown)
{
    // Differs from the test before in the cool-down of 5 seconds; the display time of 10 and the
    // three uses are the same.
    Mahjongg::ShowPlayable<Profil> show(options, L"SHOW_PLAYABLE", L"I_SHOWPLAYABLE", false, 10.0f, 5.0f, 3);
    show.OnTicked(true);
    show.Update(2.0f);
    // Switched off early: the cool-down starts.
    show.OnTicked(false);
    EXPECT_FLOAT_EQ(show.GetRemainingCoolDown(), 5.0f);
    show.Update(1.0f);
    // One second into the cool-down 4 are left, so the request is refused. It costs no use: 2
    // remain, as after the first show.
    show.OnTicked(true);
    EXPECT_FALSE(show.GetValue());
    EXPECT_EQ(show.GetRemainingUses(), 2);
    show.Update(4.0f);
    show.OnTicked(true);
    EXPECT_TRUE(show.GetValue());
    EXPECT_EQ(show.GetRemainingUses(), 1);
    // The display time left over from the first show runs on.
    EXPECT_FLOAT_EQ(show.GetRemainingDisplayTime(), 8.0f);
    // Of the 8 seconds 0.5 are left, so the show is still on. The next step of 0.5 ends it and is
    // also taken off the new cool-down: 5 - 0.5 = 4.5.
    show.Update(7.5f);
    EXPECT_TRUE(show.GetValue());
    // The step that ends the show counts towards the cool-down it starts.
    show.Update(0.5f);
    EXPECT_FALSE(show.GetValue());
    EXPECT_FLOAT_EQ(show.GetRemainingCoolDown(), 4.5f);
}

TEST_F(OptionValuesTest, ShowPlayableWithoutLimitsIsOnFromTheStart)
{
    // A display time of 0 means no time limit, as the 1000 seconds below do not end the show, and
    // a cool-down of 0 lets it be switched on again directly after being switched off.
    Mahjongg::ShowPlayable<Profil> show(options, L"SHOW_PLAYABLE", L"I_SHOWPLAYABLE", true, 0.0f, 0.0f, 2147483647);
    EXPECT_TRUE(options->GetSettings().showNotMoveable);
    show.Update(1000.0f);
    EXPECT_TRUE(show.GetValue());
    show.OnTicked(false);
    show.OnTicked(true);
    EXPECT_TRUE(show.GetValue());
    EXPECT_TRUE(options->GetSettings().showNotMoveable);
}

} // namespace
