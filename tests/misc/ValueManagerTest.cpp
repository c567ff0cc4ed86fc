// Option values bound to profiles: the text forms, following the active profile, and the
// options on the widgets of the engine's GUI system (a slider that snaps, the three tutorial
// boxes, the language panels).
#include "misc/ValueManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUICheckBoxButton.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"
#include "misc/BaseProfil.h"
#include "misc/FullscreenWindow.h"
#include "misc/LanguageSwitch.h"
#include "misc/ProfilManager.h"
#include "misc/Resolution.h"
#include "misc/TutorialSwitch.h"
#include "misc/VolumeSlider.h"
#include "platform/kernel/SlimReaderWriterLock.h"
#include "support/EngineReset.h"
#include "support/InertWindow.h"
#include "support/ModesRenderer.h"

namespace {

using Misc::BaseProfil;
using Manager = Misc::ProfilManager<BaseProfil>;
using ProfilPtr = std::shared_ptr<BaseProfil>;

// A value whose Apply only counts.
template <class T>
class Probe : public Misc::ValueManager<T, BaseProfil> {
public:
    Probe(const std::wstring& name, T defaultValue)
        : Misc::ValueManager<T, BaseProfil>(name, std::move(defaultValue))
    {
    }
    void Apply() override { ++applied; }
    // Tests compare this with an earlier reading instead of a fixed number, because binding a
    // manager can already have applied the value.
    int applied = 0;
};

// Keeps every (new, previous) pair a value announces.
template <class T>
class Changes : public SigSlot::has_slots {
public:
    // Recording starts here. Tests that want only their own changes create this after binding the
    // value, so the default's arrival is not among the pairs.
    explicit Changes(Misc::ValueManager<T, BaseProfil>& value) { value.ValueChanged.connect(this, &Changes::OnChanged); }
    int OnChanged(const T& value, const T& previous)
    {
        pairs.emplace_back(value, previous);
        return 0;
    }
    std::vector<std::pair<T, T>> pairs;
};

// A manager without a file, holding the profiles made by name, the first active.
std::shared_ptr<Manager> ManagerWith(const std::vector<std::wstring>& names)
{
    auto manager = std::make_shared<Manager>(5, L"");
    // Only index 0 is added as active, so the other profiles stay in the background until a test
    // switches to them by name.
    for (std::size_t i = 0; i < names.size(); ++i)
        manager->AddProfil(i == 0, std::make_shared<BaseProfil>(names[i]));
    return manager;
}

// Hands out the manager's own profile, not a copy: a variable set through the result is what a
// bound value later reads.
ProfilPtr Stored(const Manager& manager, const std::wstring& name)
{
    return manager.Get(name);
}

TEST(ValueManager, TextFormsAndTextThatDoesNotReadGivesTheDefault)
{
    // The probes here are const and bound to no manager, so both conversions have to work without
    // touching the held value. The 50 is what unreadable text must fall back to.
    const Probe<float> volume(L"V", 50.0f);
    // Whole numbers carry no decimal point, and longer ones are rounded to six significant digits:
    // 12.345678 becomes 12.3457.
    const struct {
        float value;
        const wchar_t* text;
    } floats[] = {{50.0f, L"50"}, {0.5f, L"0.5"}, {12.345678f, L"12.3457"}, {-3.0f, L"-3"}};
    for (const auto& c : floats) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(volume.ToString(c.value), c.text);
    }
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // "0.25x" still gives 0.25. Text without a number, a number beyond float's range such as 1e99,
    // and "nan" all give the default 50.
    const struct {
        const wchar_t* text;
        float value;
    } readFloats[] = {{L"80", 80.0f}, {L" 7.5", 7.5f}, {L"0.25x", 0.25f}, {L"loud", 50.0f}, {L"", 50.0f},
                      {L"1e99", 50.0f}, {L"nan", 50.0f}};
    for (const auto& c : readFloats) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        EXPECT_FLOAT_EQ(volume.FromString(c.text), c.value);
    }

    const Probe<std::uint32_t> index(L"I", 3);
    EXPECT_EQ(index.ToString(4294967295u), L"4294967295");
    // A minus sign must not wrap round: -1 would otherwise turn into 4294967295. With or without a
    // blank in front it gives the default 3, as does 4294967296, one more than 32 bits hold.
    const struct {
        const wchar_t* text;
        std::uint32_t value;
    } readIndices[] = {{L"12", 12}, {L"-1", 3}, {L" -1", 3}, {L"4294967296", 3}, {L"x", 3}};
    for (const auto& c : readIndices) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        EXPECT_EQ(index.FromString(c.text), c.value);
    }

    const Probe<bool> on(L"B", true);
    EXPECT_EQ(on.ToString(true), L"1");
    EXPECT_EQ(on.ToString(false), L"0");
    // With a default of true, only the "0" row can tell reading from falling back. The word
    // "false" is not understood and gives true because that is the default.
    const struct {
        const wchar_t* text;
        bool value;
    } readBools[] = {{L"1", true}, {L"0", false}, {L"2", true}, {L"false", true}, {L"", true}};
    for (const auto& c : readBools) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        EXPECT_EQ(on.FromString(c.text), c.value);
    }
    // The opposite default shows that an unknown word follows the default and is not simply taken
    // as true.
    const Probe<bool> off(L"B", false);
    EXPECT_FALSE(off.FromString(L"yes"));

    // A string value is a single word: leading blanks are dropped and reading ends at the next
    // blank, so "  ENG GER" gives ENG. Blanks alone count as no text and give the default.
    const Probe<std::wstring> language(L"L", L"GER");
    EXPECT_EQ(language.ToString(L"ENG"), L"ENG");
    EXPECT_EQ(language.FromString(L"  ENG GER"), L"ENG");
    EXPECT_EQ(language.FromString(L"   "), L"GER");
}

TEST(ValueManager, EverySetValueWritesTheActiveProfileAppliesAndAnnounces)
{
    const auto manager = ManagerWith({L"Anna"});
    Probe<float> volume(L"SOUND_VOLUME", 50.0f);
    volume.SetProfilManager(manager);
    // The profile lacked the variable: it now holds the default.
    EXPECT_EQ(Stored(*manager, L"Anna")->GetVariable(L"SOUND_VOLUME"), L"50");
    // Taken after the binding, so that only the two calls below are counted.
    const int appliedBefore = volume.applied;
    Changes<float> changes(volume);
    std::vector<std::wstring> written;
    // Listens on the profile itself, not on the value, to see each write. It is connected after
    // the binding, so the default written there is not recorded.
    struct Writes : SigSlot::has_slots {
        std::vector<std::wstring>* written;
        int OnVariable(BaseProfil& profil, const std::wstring& name)
        {
            // Reads the variable back inside the slot, which proves that the new text is already
            // stored when the profile announces it.
            written->push_back(name + L"=" + profil.GetVariable(name));
            return 0;
        }
    } writes;
    writes.written = &written;
    Stored(*manager, L"Anna")->VariableChanged.connect(&writes, &Writes::OnVariable);

    // The same value is set twice on purpose: an unchanged value is not filtered out, so it is
    // written, applied and announced again.
    volume.SetValue(70.0f);
    volume.SetValue(70.0f);
    EXPECT_EQ(written, (std::vector<std::wstring>{L"SOUND_VOLUME=70", L"SOUND_VOLUME=70"}));
    // The first pair goes from the default 50 to 70. The second has 70 on both sides, as the
    // previous value is the one held just before the call.
    EXPECT_EQ(changes.pairs, (std::vector<std::pair<float, float>>{{70.0f, 50.0f}, {70.0f, 70.0f}}));
    EXPECT_EQ(volume.applied, appliedBefore + 2);
}

TEST(ValueManager, FollowsTheActiveProfile)
{
    const auto manager = ManagerWith({L"Anna", L"Bert", L"Cleo"});
    // Set before the binding and while Anna is active, so the value can learn of it only when Bert
    // becomes active.
    Stored(*manager, L"Bert")->SetVariable(L"SHOW_TUTORIALS", L"0");
    // Hand-edited: reads as the default, which is written back.
    Stored(*manager, L"Cleo")->SetVariable(L"SHOW_TUTORIALS", L"perhaps");
    Probe<bool> tutorials(L"SHOW_TUTORIALS", true);
    tutorials.SetProfilManager(manager);

    // Bert comes up twice: his second visit follows two profiles that read as true, so it shows
    // that their values were not written over his stored 0. Anna never had the variable set by
    // hand; her 1 is the default written back.
    const struct {
        const wchar_t* active;
        bool value;
        const wchar_t* stored;
    } cases[] = {{L"Bert", false, L"0"}, {L"Anna", true, L"1"}, {L"Cleo", true, L"1"}, {L"Bert", false, L"0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.active));
        manager->SetActiveProfilByName(c.active);
        EXPECT_EQ(tutorials.GetValue(), c.value);
        EXPECT_EQ(Stored(*manager, c.active)->GetVariable(L"SHOW_TUTORIALS"), c.stored);
    }
    // No active profile: the default, written nowhere.
    manager->SetActiveProfil(nullptr);
    // The last case left the value at false, so true here can only come from the default.
    EXPECT_TRUE(tutorials.GetValue());

    // Unbound, it no longer follows.
    tutorials.SetProfilManager(nullptr);
    // Bert still stores 0, so a value that went on following would turn false here.
    manager->SetActiveProfilByName(L"Bert");
    EXPECT_TRUE(tutorials.GetValue());
}

// The engine's GUI system with the options' widgets: a slider from 0 to 100 at 50 with the given
// granularity, three check boxes and a choose panel of two languages.
class OptionWidgets : public ::testing::Test {
protected:
    // Both goals are declared in the window itself, since the check box parameters refer to them
    // by the names ON and OFF.
    static std::wstring Box(const wchar_t* name)
    {
        return std::wstring(L"<WINDOW NAME=\"") + name +
               L"\" TYPE=\"CHECKBOX\"><WINDOW_PARAMS><ANIM_GOALS><ANIM_GOAL NAME=\"ON\"/><ANIM_GOAL NAME=\"OFF\"/>"
               L"</ANIM_GOALS></WINDOW_PARAMS><CHECKBOX_PARAMS GOAL_CHECKED=\"ON\" GOAL_UNCHECKED=\"OFF\"/></WINDOW>";
    }
    void Load(float granularity)
    {
        // The order of the panel's entries matters to the language test: GER has index 0 and ENG
        // index 1. All the widgets sit below one top-level window, OPTIONS, which the destructor
        // empties.
        const std::wstring text =
            L"<GUI><WINDOW NAME=\"OPTIONS\">"
            L"<WINDOW NAME=\"O_SOUND_SLIDER\" TYPE=\"SLIDER\"><WINDOW NAME=\"RAIL\"><WINDOW NAME=\"KNOB\"/></WINDOW>"
            L"<SLIDER_PARAMS SLIDER=\"KNOB\" SLIDER_RAIL=\"RAIL\" MIN_VALUE=\"0\" MAX_VALUE=\"100\" ACT_VALUE=\"50\" "
            L"GRANULARITY=\"" +
            std::to_wstring(granularity) + L"\"/></WINDOW>" + Box(L"TUT_TUTORIAL") + Box(L"H_TUT_AKT") +
            Box(L"NP_TUTORIAL") +
            L"<WINDOW NAME=\"O_LANGUAGE\" TYPE=\"CHOOSEPANEL\"><WINDOW NAME=\"ENTRIES\">"
            L"<WINDOW NAME=\"GER\"/><WINDOW NAME=\"ENG\"/></WINDOW>"
            L"<CHOOSEPANEL_PARAMS><PANEL GUIWINDOW=\"ENTRIES\"/></CHOOSEPANEL_PARAMS></WINDOW>"
            L"</WINDOW></GUI>";
        Engine::XML::Node root;
        // A failed ASSERT leaves only this helper, not the calling test. The tests therefore check
        // the widgets they look up before using them.
        ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(root, text));
        gui().Load(root);
    }
    // The GUI system has no removal of top-level windows: the next test of this process finds
    // its own widgets only.
    ~OptionWidgets() override
    {
        for (const auto& top : gui().GetWindows())
            top->RemoveAllSubWindows();
    }

    static Engine::GUISystem& gui() { return *Engine::MyEngine::Instance().GetGUISystem(); }
    // Gives null both when no window has the name and when the window is of another class, so one
    // check by the caller covers both.
    template <class W>
    static std::shared_ptr<W> Find(const wchar_t* name)
    {
        return std::dynamic_pointer_cast<W>(gui().FindWindow(name));
    }
};

TEST_F(OptionWidgets, ASliderThatSnapsReplacesTheValueAndBothCallsAnnounce)
{
    Load(5.0f);
    const auto manager = ManagerWith({L"Anna"});
    Misc::VolumeSlider<BaseProfil> volume(L"SOUND_VOLUME", L"O_SOUND_SLIDER", L"SOUND_VOLUME", 50.0f);
    volume.SetProfilManager(manager);
    const auto slider = Find<Engine::GUISlider>(L"O_SOUND_SLIDER");
    ASSERT_TRUE(slider);
    Changes<float> changes(volume);

    // With steps of 5 the slider turns 63 into 65 and reports it while the outer call is still
    // applying. The nested call therefore sees 63 as previous, while the outer one keeps the 50 it
    // started from but announces the value as it stands by then, 65.
    volume.SetValue(63.0f);
    // The nested call from the slider first, then the outer one.
    EXPECT_EQ(changes.pairs, (std::vector<std::pair<float, float>>{{65.0f, 63.0f}, {65.0f, 50.0f}}));
    EXPECT_FLOAT_EQ(volume.GetValue(), 65.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 65.0f);
    EXPECT_EQ(Stored(*manager, L"Anna")->GetVariable(L"SOUND_VOLUME"), L"65");

    // The slider moved by the player sets the value; beyond its range it clamps.
    changes.pairs.clear();
    // 120 is cut to 100, which already lies on a step of 5. The slider has nothing more to
    // correct, so a single pair is announced.
    slider->SetValue(120.0f);
    EXPECT_FLOAT_EQ(volume.GetValue(), 100.0f);
    EXPECT_EQ(Stored(*manager, L"Anna")->GetVariable(L"SOUND_VOLUME"), L"100");
    EXPECT_EQ(changes.pairs, (std::vector<std::pair<float, float>>{{100.0f, 65.0f}}));
}

// With the loops on workers the player drags the knob on the input loop: the option follows at
// the next update step, with the value the knob was dragged to last, and leaves the knob there.
TEST_F(OptionWidgets, WithLoopWorkersADraggedSliderIsTakenAtTheUpdateStep)
{
    Load(1.0f);
    const auto manager = ManagerWith({L"Anna"});
    Misc::VolumeSlider<BaseProfil> volume(L"SOUND_VOLUME", L"O_SOUND_SLIDER", L"SOUND_VOLUME", 50.0f);
    volume.SetProfilManager(manager);
    const auto slider = Find<Engine::GUISlider>(L"O_SOUND_SLIDER");
    ASSERT_TRUE(slider);

    // From here on a slider movement is queued for the update loop instead of reaching the option
    // at once.
    Engine::LoopChanges::SetDeferred(true);
    // Three moves before one update step: only the last may count, and applying an earlier one
    // must not pull the knob back from 80.
    for (const float dragged : {60.0f, 70.0f, 80.0f})
        slider->SetValue(dragged);
    // The option and its profile both keep the old 50 until the update step, so they never
    // disagree in between.
    EXPECT_FLOAT_EQ(volume.GetValue(), 50.0f);
    EXPECT_EQ(Stored(*manager, L"Anna")->GetVariable(L"SOUND_VOLUME"), L"50");
    Engine::LoopChanges::Update().ApplyPending();
    EXPECT_FLOAT_EQ(volume.GetValue(), 80.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 80.0f) << "the knob stays where it was dragged";
    EXPECT_EQ(Stored(*manager, L"Anna")->GetVariable(L"SOUND_VOLUME"), L"80");
    // The switch is static and would outlast this test. The checks above are EXPECTs, so this line
    // is reached even when one of them fails; an ASSERT in between would skip it.
    Engine::LoopChanges::SetDeferred(false);
}

TEST_F(OptionWidgets, OneTutorialBoxTicksTheOtherTwo)
{
    Load(1.0f);
    // No manager is bound, so the boxes are driven by the value alone.
    Misc::TutorialSwitch<BaseProfil> tutorials(L"SHOW_TUTORIALS", {L"TUT_TUTORIAL", L"H_TUT_AKT", L"NP_TUTORIAL"});
    const std::array boxes = {Find<Engine::GUICheckBoxButton>(L"TUT_TUTORIAL"),
                              Find<Engine::GUICheckBoxButton>(L"H_TUT_AKT"),
                              Find<Engine::GUICheckBoxButton>(L"NP_TUTORIAL")};
    for (const auto& box : boxes) {
        ASSERT_TRUE(box);
        // Applied when made: the default is on.
        EXPECT_TRUE(box->IsChecked());
    }
    // The middle box is used first and the first box afterwards, so that the result does not hang
    // on one particular box leading the others.
    boxes[1]->SetChecked(false);
    for (const auto& box : boxes)
        EXPECT_FALSE(box->IsChecked());
    EXPECT_FALSE(tutorials.GetValue());

    Changes<bool> changes(tutorials);
    // The value goes from false to true and is applied to the boxes. Each of the other two answers
    // with a call of its own that finds the value already true, giving (true, true) twice; the
    // outer call ends last and still remembers false.
    boxes[0]->SetChecked(true);
    for (const auto& box : boxes)
        EXPECT_TRUE(box->IsChecked());
    // The other two boxes' answers first, then the ticked box's own call.
    EXPECT_EQ(changes.pairs, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}, {true, false}}));
}

TEST_F(OptionWidgets, ALanguageNoLanguageCarriesWaitsAsPendingAndThePanelFollows)
{
    Load(1.0f);
    Engine::LanguageManager& languages = *Engine::MyEngine::Instance().GetLanguageManager();
    languages.AddLanguage(L"GER");
    languages.AddLanguage(L"ENG");
    // Must come before the switch is made, because the switch starts out with the language that is
    // active at that moment.
    ASSERT_TRUE(languages.SetActiveLanguage(L"ENG"));
    Misc::LanguageSwitch<BaseProfil> language(L"LANGUAGE");
    EXPECT_EQ(language.GetValue(), L"ENG");
    language.BindChoosePanel(L"O_LANGUAGE");
    // Bound a second time on purpose: a choice in the panel must still be announced once, as the
    // single pair further down checks.
    language.BindChoosePanel(L"O_LANGUAGE");
    const auto panel = Find<Engine::GUIChoosePanel>(L"O_LANGUAGE");
    ASSERT_TRUE(panel);
    // The panel is moved to the current language by the binding; ENG is the second entry.
    EXPECT_EQ(panel->GetIndex(), 1);

    // The player chooses an entry: the language follows.
    Changes<std::wstring> changes(language);
    panel->SelectByName(L"GER");
    EXPECT_EQ(languages.GetActiveLanguageName(), L"GER");
    EXPECT_EQ(changes.pairs, (std::vector<std::pair<std::wstring, std::wstring>>{{L"GER", L"ENG"}}));

    // FRA was not added above. The switch keeps it as pending and leaves GER active, so the texts
    // stay in a language that exists.
    language.SetValue(L"FRA");
    EXPECT_EQ(languages.GetActiveLanguageName(), L"GER");
    EXPECT_EQ(languages.GetPendingLanguage(), L"FRA");
    // The panel has no such entry and stays.
    EXPECT_EQ(panel->GetIndex(), 0);
    // Choosing a language that exists also drops the pending FRA, which could otherwise still be
    // waiting.
    language.SetValue(L"ENG");
    EXPECT_EQ(languages.GetActiveLanguageName(), L"ENG");
    EXPECT_EQ(languages.GetPendingLanguage(), L"");
    EXPECT_EQ(panel->GetIndex(), 1);
}

TEST_F(OptionWidgets, AnOptionWithoutItsWindowStillStoresAndLoads)
{
    // Load is not called here, and the layout has no O_MUSIK_SLIDER either, so the option finds no
    // window to move.
    const auto manager = ManagerWith({L"Anna", L"Bert"});
    Stored(*manager, L"Bert")->SetVariable(L"MUSIC_VOLUME", L"20");
    Misc::VolumeSlider<BaseProfil> music(L"MUSIC_VOLUME", L"O_MUSIK_SLIDER", L"MUSIC_VOLUME", 50.0f);
    music.SetProfilManager(manager);
    // Anna has no such variable and gets the default, while Bert's stored 20 shows up only after
    // the switch.
    EXPECT_FLOAT_EQ(music.GetValue(), 50.0f);
    manager->SetActiveProfilByName(L"Bert");
    EXPECT_FLOAT_EQ(music.GetValue(), 20.0f);
    music.SetValue(30.0f);
    EXPECT_EQ(Stored(*manager, L"Bert")->GetVariable(L"MUSIC_VOLUME"), L"30");
}

// Seven usable modes.
std::vector<Engine::DisplayMode> SevenModes()
{
    std::vector<Engine::DisplayMode> modes;
    // Multiplying before dividing keeps the heights exact, for example 1152 * 3 / 4 = 864. The
    // tests rely on the positions: 800 x 600 is index 1 and 1152 x 864 is index 3.
    for (const std::int32_t width : {640, 800, 1024, 1152, 1280, 1600, 1920})
        modes.emplace_back(width, width * 3 / 4, Engine::TextureFormat::XRGB8_U, 60.0);
    return modes;
}

// The engine's display started on the seven modes; a slider "O_RESOLUTON_SLIDER" without snapping
// whose label shows the mode, and the box "O_FULLSCREEN". The GUI system keeps an earlier test's
// emptied top-level windows, so each fixture's names end in a number of their own.
class DisplayOptions : public OptionWidgets {
protected:
    DisplayOptions()
    {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        // Window and renderer have to be installed before Init, which starts the display on them.
        // Both exist already, as the member initialisers run before this body.
        display.InstallWindow(window);
        display.InstallRenderer(renderer);
        EXPECT_TRUE(display.Init());
        // The placeholders take width, height and rate, the rate without decimals. Both languages
        // carry the same text, so the label reads the same whichever of the two is active.
        engine.GetTextManager()->Load(Parse(
            LR"(<TEXTE><TEXT NAME="MODE" LANG="GER">"|{} x {}, {:.0f} Hz|"</TEXT>)"
            LR"(<TEXT NAME="MODE" LANG="ENG">"|{} x {}, {:.0f} Hz|"</TEXT></TEXTE>)"));
        // The slider starts with a maximum of 1, so any other range seen in a test was set by the
        // option. The label is not updated by the slider itself; its text has to come from the
        // option as well.
        gui().Load(Parse(
            L"<GUI><WINDOW NAME=\"" + sliderName + LR"(" TYPE="SLIDER"><WINDOW NAME="RAIL"><WINDOW NAME="KNOB"/></WINDOW>)"
            LR"(<WINDOW NAME="LABEL"><WINDOW_PARAMS><OPTION_GOALS><OPTION_GOAL NAME="O" CAN_CHANGE_TEXT="1"/>)"
            LR"(</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME="DEFAULT" OPTIONS="O"/></ANIM_GOALS>)"
            LR"(<TEXT_PARAM TEXT_ID="MODE"/></WINDOW_PARAMS></WINDOW>)"
            LR"(<SLIDER_PARAMS SLIDER="KNOB" SLIDER_RAIL="RAIL" LABEL="LABEL" AUTO_UPDATE_LABEL="0" MAX_VALUE="1"/>)"
            LR"(</WINDOW>)" +
            Box(boxName.c_str()) + L"</GUI>"));
    }
    ~DisplayOptions() override
    {
        display.UninstallRenderer(renderer);
        display.UninstallWindow(window);
    }
    static Engine::XML::Node Parse(const std::wstring& text)
    {
        Engine::XML::Node node;
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. After a
        // failure the node is returned as it is.
        EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text));
        return node;
    }

    static inline int s_fixtures = 0;
    // The counter is raised here and only read for the box, so this member must stay declared
    // before boxName. The first fixture gets 1 in both names; swapped, the box would carry the
    // number of the fixture before.
    const std::wstring sliderName = L"O_RESOLUTON_SLIDER" + std::to_wstring(++s_fixtures);
    const std::wstring boxName = L"O_FULLSCREEN" + std::to_wstring(s_fixtures);
    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    std::shared_ptr<TestSupport::IdleWindow> window = std::make_shared<TestSupport::IdleWindow>();
    std::shared_ptr<TestSupport::ModesRenderer> renderer = std::make_shared<TestSupport::ModesRenderer>(SevenModes());
};

TEST_F(DisplayOptions, AnUnlistedCurrentModeTakesThePositionPastTheList)
{
    // 1000 x 700 at 50 Hz is not among the seven modes, whose indices run from 0 to 6. It takes
    // position 7, which also becomes the slider's maximum. It is set before the option is made, as
    // the option reads it then.
    display.GetBaseParams().actualMode = Engine::DisplayModeFullscreen(
        Engine::DisplayMode(1000, 700, Engine::TextureFormat::XRGB8_U, 50.0));
    Misc::Resolution<BaseProfil> resolution(sliderName);
    const auto slider = Find<Engine::GUISlider>(sliderName.c_str());
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->GetMaxValue(), 7.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 7.0f);
    EXPECT_EQ(resolution.GetValue(), 7u);
    EXPECT_EQ(resolution.GetSelectedDisplayMode().width, 1000);
    EXPECT_EQ(slider->GetLabelWindow()->GetText().GetText(), L"1000 x 700, 50 Hz");

    // Moved to 2.6: the nearest index.
    slider->SetValue(2.6f);
    EXPECT_EQ(resolution.GetValue(), 3u);
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
    const Engine::DisplayMode selected = resolution.GetSelectedDisplayMode();
    EXPECT_EQ(selected.width, 1152);
    EXPECT_EQ(selected.height, 864);
    EXPECT_EQ(slider->GetLabelWindow()->GetText().GetText(), L"1152 x 864, 60 Hz");

    // A listed current mode: the list's own range, the slider on its index.
    Engine::DisplayModeFullscreen listed(Engine::DisplayMode(800, 600, Engine::TextureFormat::XRGB8_U, 60.0));
    // The signal is raised by hand, so the parameters are set first; the option then finds the
    // same mode in both places.
    display.GetBaseParams().actualMode = listed;
    display.ModeChangedSignal.emit(listed);
    // The extra position is gone once the current mode is in the list: the maximum falls from 7 to
    // 6, and 800 x 600 is index 1.
    EXPECT_FLOAT_EQ(slider->GetMaxValue(), 6.0f);
    EXPECT_EQ(resolution.GetValue(), 1u);
}

TEST_F(DisplayOptions, TheFullscreenBoxFollowsTheDisplay)
{
    Engine::DisplayModeFullscreen mode(Engine::DisplayMode(1024, 768, Engine::TextureFormat::XRGB8_U, 60.0));
    mode.fullscreen = true;
    display.GetBaseParams().actualMode = mode;
    Misc::FullscreenWindow<BaseProfil> fullscreen(L"FULLSCREEN", boxName);
    const auto box = Find<Engine::GUICheckBoxButton>(boxName.c_str());
    ASSERT_TRUE(box);
    EXPECT_TRUE(fullscreen.GetValue());
    EXPECT_TRUE(box->IsChecked());
    // Only the local copy changes; the display's parameters still say full screen. The option must
    // take the state from the signal's argument.
    mode.fullscreen = false;
    display.ModeChangedSignal.emit(mode);
    EXPECT_FALSE(fullscreen.GetValue());
    EXPECT_FALSE(box->IsChecked());
    // The player's choice, applied by the game later.
    box->SetChecked(true);
    EXPECT_TRUE(fullscreen.GetValue());
}

// Set from the thread that is about to block and read by the test's thread, hence atomic. It lives
// outside the test because the hook is a plain function without captures.
std::atomic<bool> s_waitsForALock{false};
void NoteWaitForALock() { s_waitsForALock = true; }

// The display changes its mode on the main thread while a loop worker may update, draw or route
// input to the option widgets: the options move their widgets once the GUI's frame is over.
TEST_F(DisplayOptions, TheOptionsFollowADisplayModeOnceTheGUIsFrameIsOver)
{
    display.GetBaseParams().actualMode = Engine::DisplayModeFullscreen(
        Engine::DisplayMode(1000, 700, Engine::TextureFormat::XRGB8_U, 50.0));
    Misc::Resolution<BaseProfil> resolution(sliderName);
    Misc::FullscreenWindow<BaseProfil> fullscreen(L"FULLSCREEN", boxName);
    const auto slider = Find<Engine::GUISlider>(sliderName.c_str());
    const auto box = Find<Engine::GUICheckBoxButton>(boxName.c_str());
    ASSERT_TRUE(slider && box);
    // A mode made this way starts as full screen. Without this check the unticked box at the end
    // would prove nothing.
    ASSERT_TRUE(box->IsChecked());
    Engine::DisplayModeFullscreen listed(Engine::DisplayMode(800, 600, Engine::TextureFormat::XRGB8_U, 60.0));
    listed.fullscreen = false;
    display.GetBaseParams().actualMode = listed;
    // The slots are called directly, one at a time, so that each option has to show its own wait
    // for the frame.
    const struct {
        const char* what;
        std::function<void()> slot;
    } options[] = {
        {"the resolution slider", [&] { resolution.OnDisplayModeChanged(listed); }},
        {"the full-screen box", [&] { fullscreen.OnDisplayModeChanged(listed); }},
    };
    for (const auto& option : options) {
        SCOPED_TRACE(option.what);
        // Cleared for each option before its thread starts, or the wait seen in the first round
        // would pass for the second.
        s_waitsForALock = false;
        std::atomic<bool> done{false};
        // Held in an optional so that it can be released in the middle of the loop body. The
        // test's thread plays the loop worker in its frame.
        std::optional<Engine::GUISystem::FrameLock> frame(std::in_place, gui());
        std::thread mainThread([&] {
            Platform::SetBeforeBlockingHook(&NoteWaitForALock);
            option.slot();
            Platform::SetBeforeBlockingHook(nullptr);
            done = true;
        });
        // Ends when the slot waits or when it has finished without waiting. Without the second
        // condition an option that takes no lock would hang the test.
        while (!s_waitsForALock && !done)
            std::this_thread::yield();
        // Not an ASSERT: leaving the loop here would destroy a thread that has not been joined,
        // which ends the process.
        EXPECT_TRUE(s_waitsForALock.load()) << "the widget moved during the frame";
        // The frame must be released before the join. The slot is waiting for it, so the other
        // order would deadlock.
        frame.reset();
        mainThread.join();
    }
    EXPECT_FLOAT_EQ(slider->GetMaxValue(), 6.0f);
    EXPECT_FALSE(box->IsChecked());
}

} // namespace
