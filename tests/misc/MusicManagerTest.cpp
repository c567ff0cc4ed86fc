// The menu music on a recording sound back-end: channels read from music files, the decision
// of each menu change, the one-second fades and what reaches the cues and variables.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../engine/engine/sound/RecordingSound.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/IGlobalSoundVariable.h"
#include "misc/MusicChannel.h"
#include "misc/MusicManager.h"
#include "misc/SwitchingMenus.h"

namespace {

using Misc::MusicChannel;
using Misc::MusicManager;

// Two cue templates, the cue variable the channels write their volume into, and global
// variables for the channels' own volume and their menu-dependent changes.
class MusicFixture : public ::testing::Test {
protected:
    // The sound back-end must know its cues and variables before a channel is built, since a
    // channel starts its cues and writes its volume in its constructor.
    MusicFixture()
    {
        auto cue = [](const wchar_t* name, const wchar_t* wave) {
            return SoundTest::MakeNode(L"CUE_ENTRY", {{L"NAME", name}},
                                       {SoundTest::MakeNode(L"WAVES_TO_PLAY", {},
                                                            {SoundTest::MakeNode(L"WAVE", {{L"WAVE", wave}})})});
        };
        // The cue variable and LEVEL start at 50, a value no silent or fully audible channel
        // leaves behind, so a reading of 0 proves that a channel wrote it. ECHO starts at 0 and is
        // the target of the menu-dependent changes.
        sound.LoadList(SoundTest::MakeNode(
            L"OPENAL_PARAMS", {},
            {cue(L"MUSIC", L"music"), cue(L"WIND", L"wind"),
             SoundTest::MakeNode(L"CUE_VARIABLE", {{L"NAME", L"CHANNEL_VOLUME"}, {L"VAR_VALUE", L"50"}}),
             SoundTest::MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"LEVEL"}, {L"VAR_VALUE", L"50"}}),
             SoundTest::MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"ECHO"}, {L"VAR_VALUE", L"0"}})}));
    }

    static Engine::XML::Node Parse(const std::wstring& text)
    {
        Engine::XML::Node node;
        // The expectation doesn't end the test: a text that fails to parse is reported with its
        // source, and the node is returned as it then stands.
        EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text)) << Engine::ToNarrowString(text);
        return node;
    }

    // A channel on both cues and both volume variables with the given menu keys.
    std::unique_ptr<MusicChannel> Channel(const std::wstring& keys)
    {
        // CUE supplies the first cue and the CUES list the second, so MUSIC has index 0 and WIND
        // index 1. The given keys go in as further child elements, and the name "C" turns up again
        // in the expected warning of the pause test.
        return std::make_unique<MusicChannel>(
            Parse(L"<CHANNEL NAME=\"C\" CUE=\"MUSIC\" VOLUME_CUE=\"CHANNEL_VOLUME\" VOLUME=\"LEVEL\">"
                  L"<CUES>\"|WIND|\"</CUES>" +
                  keys + L"</CHANNEL>"),
            sound);
    }

    // The weak pointer is locked without a check, so the name has to be one of the global
    // variables the constructor declares.
    float Global(const wchar_t* name) const { return sound.GetGlobalVariable(name).lock()->GetValue(); }
    float CueVolume(const wchar_t* cue) const
    {
        // A cue without the variable reads as -1, which lies outside the 0 to 100 range of volumes
        // and so fails every comparison made with it here.
        return sound.Cue(cue)->GetVariableValue(L"CHANNEL_VOLUME").value_or(-1.0f);
    }
    std::size_t Count(const std::wstring& call) const
    {
        // Log lines must match exactly. They carry the wave name, not the cue name, so a pause of
        // cue MUSIC is counted as "music pause".
        return static_cast<std::size_t>(std::count(sound.log.begin(), sound.log.end(), call));
    }

    // Channels write to the sound once more when they are destroyed. As a fixture member it
    // outlives the channels and managers, which are locals of the test bodies.
    SoundTest::RecordingSound sound;
};

TEST_F(MusicFixture, AChannelReadsItsKeysAndStartsItsCuesSilent)
{
    const std::unique_ptr<MusicChannel> channel = std::make_unique<MusicChannel>(
        Parse(L"<CHANNEL NAME=\"AMBIENCE\" CUE=\"MUSIC\" VOLUME_CUE=\"CHANNEL_VOLUME\" VOLUME=\"LEVEL\""
              L" PLAY_MP3=\"1\" PRIORITY=\"2.5\">"
              L"<CUES>\"|WIND|\" \"|NO_SUCH_CUE|\"</CUES><CUES>\"|IGNORED|\"</CUES>"
              L"<CHANGE_VARIABLE_ON VARIABLE=\"ECHO\" VALUE=\"3\" SPEED=\"0.5\" ACTIVE_STATE=\"TRUE\">"
              L"<ON_START_MENU>\"|A|\" \"|B|\"</ON_START_MENU><ON_END_MENU>\"|C|\"</ON_END_MENU>"
              L"</CHANGE_VARIABLE_ON>"
              L"<CHANGE_VARIABLE_ON VALUE=\"3\"/><CHANGE_VARIABLE_ON VARIABLE=\"ECHO\"/>"
              L"</CHANNEL>"),
        sound);

    EXPECT_EQ(channel->GetName(), L"AMBIENCE");
    EXPECT_TRUE(channel->GetPlayMp3());
    EXPECT_FLOAT_EQ(channel->GetPriority(), 2.5f);
    // The CUE attribute comes first, then the names of the first CUES element; the second CUES
    // element adds nothing. A name without a template keeps its place, with an expired pointer at
    // the same index, so names and cues stay in step.
    EXPECT_EQ(channel->GetCueNames(), (std::vector<std::wstring>{L"MUSIC", L"WIND", L"NO_SUCH_CUE"}));
    ASSERT_EQ(channel->GetCues().size(), 3u);
    EXPECT_TRUE(channel->GetCues()[2].expired());
    for (const wchar_t* cue : {L"MUSIC", L"WIND"}) {
        SCOPED_TRACE(Engine::ToNarrowString(cue));
        EXPECT_TRUE(sound.Cue(cue)->IsRunning());
        EXPECT_EQ(CueVolume(cue), 0.0f);
    }
    EXPECT_EQ(Global(L"LEVEL"), 0.0f);
    // Silent from the start: nothing to pause.
    EXPECT_EQ(Count(L"music pause") + Count(L"wind pause"), 0u);
    EXPECT_FALSE(channel->IsAudible());

    // Of the three CHANGE_VARIABLE_ON elements the second has no VARIABLE and the third no VALUE,
    // and an incomplete one is left out.
    ASSERT_EQ(channel->GetVariableChanges().size(), 1u);
    const MusicChannel::VariableChange& change = channel->GetVariableChanges()[0];
    EXPECT_EQ(change.variable, L"ECHO");
    EXPECT_FLOAT_EQ(change.value, 3.0f);
    EXPECT_FLOAT_EQ(change.speed, 0.5f);
    EXPECT_EQ(change.startMenus, (std::set<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(change.endMenus, (std::set<std::wstring>{L"C"}));
    EXPECT_EQ(change.activeState, Engine::TriState::T_TRUE);

    // Unnamed: its object id.
    const MusicChannel unnamed(Parse(L"<CHANNEL/>"), sound);
    EXPECT_EQ(unnamed.GetName(), std::to_wstring(unnamed.GetID()));
}

TEST_F(MusicFixture, EachMenuIsDecidedByTheFirstRuleThatHolds)
{
    // The rows run from the strongest rule to the weakest: a menu named in the play set, one named
    // in the mute set, a "!" exception, then ALL. MAIN in both sets therefore plays, and INGAME
    // under "ALL" with "!INGAME" goes silent. When nothing applies, the channel keeps its state.
    struct {
        const wchar_t* name;
        const wchar_t* play;
        const wchar_t* mute;
        const wchar_t* menu;
        int expected; // 1 audible, 0 silent, -1 left as it was
    } cases[] = {
        {L"named in the play set", L"\"|MAIN|\"", L"\"|MAIN|\"", L"MAIN", 1},
        {L"named in the mute set before ALL", L"\"|ALL|\"", L"\"|OPTIONEN|\"", L"OPTIONEN", 0},
        {L"ALL elsewhere", L"\"|ALL|\"", L"\"|OPTIONEN|\"", L"MAIN", 1},
        {L"! in the play set", L"\"|ALL|\" \"|!INGAME|\"", L"", L"INGAME", 0},
        {L"! in the mute set", L"", L"\"|ALL|\" \"|!MAIN|\"", L"MAIN", 1},
        {L"ALL in the mute set", L"", L"\"|ALL|\"", L"MAIN", 0},
        {L"no rule", L"\"|MAIN|\"", L"\"|INGAME|\"", L"OPTIONEN", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.name));
        // Both starting states are needed to tell "left as it was" from a decision that happens to
        // agree with the state before.
        for (const bool audibleBefore : {false, true}) {
            const std::unique_ptr<MusicChannel> channel = Channel(std::wstring(L"<PLAY_IN_MENU>") + c.play +
                                                                  L"</PLAY_IN_MENU><MUTE_IN_MENU>" + c.mute +
                                                                  L"</MUTE_IN_MENU>");
            // A fade time of 0 puts the volume at its end value at once, so the later fade has a
            // known start of 0 or 100.
            channel->SetAudible(audibleBefore, 0.0f);
            channel->OnMenuChanged(c.menu, L"");
            const bool expected = c.expected < 0 ? audibleBefore : c.expected == 1;
            EXPECT_EQ(channel->IsAudible(), expected);
            // A change of mind fades for a second from where the volume was.
            const float before = audibleBefore ? 100.0f : 0.0f;
            // A quarter of the one-second fade moves the volume by 25: from 0 up to 25, or from
            // 100 down to 75. Where the decision changed nothing, no fade runs and the volume
            // stays put.
            channel->Update(0.25f);
            EXPECT_FLOAT_EQ(channel->GetVolume(), expected == audibleBefore ? before : expected ? 25.0f : 75.0f);
        }
    }
}

TEST_F(MusicFixture, TheManagerFollowsTheMenusWithOneSecondFades)
{
    MusicManager manager(sound);
    manager.Load(Parse(L"<MUSIC><CHANNEL NAME=\"MENU_MUSIC\" CUE=\"MUSIC\" VOLUME_CUE=\"CHANNEL_VOLUME\">"
                       L"<PLAY_IN_MENU>\"|ALL|\"</PLAY_IN_MENU><MUTE_IN_MENU>\"|INGAME|\"</MUTE_IN_MENU>"
                       L"</CHANNEL></MUSIC>"));
    ASSERT_EQ(manager.GetChannels().size(), 1u);
    // The manager owns the channel, so this reference is good only while the manager keeps it.
    const MusicChannel& channel = *manager.GetChannels()[0];
    // Without menus the channel sees "NULLMENU", which "ALL" covers.
    EXPECT_TRUE(channel.IsAudible());
    // The decision is made during Load, but the volume doesn't move until Update is given time.
    EXPECT_EQ(CueVolume(L"MUSIC"), 0.0f);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(CueVolume(L"MUSIC"), 50.0f);
    // Together the two steps make 1.25 seconds, more than the fade lasts, and the volume stops at
    // 100 instead of running past it.
    manager.Update(0.75f);
    EXPECT_FLOAT_EQ(CueVolume(L"MUSIC"), 100.0f);
    sound.log.clear();

    const auto menus = std::make_shared<MiscTest::SwitchingMenus>();
    // The menu is set before the manager learns of the menus, so the channel falls silent through
    // SetMenuManager itself asking for the active menu, without a change being signalled.
    menus->active = L"INGAME";
    manager.SetMenuManager(menus);
    EXPECT_FALSE(channel.IsAudible());
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(CueVolume(L"MUSIC"), 50.0f);
    // A change in mid-fade starts again from where the volume is, for a whole second.
    menus->SetActiveMenu(L"MAIN", 1.0);
    EXPECT_TRUE(channel.IsAudible());
    // The new fade covers the remaining 50 in a whole second, so half a second gives 75. Moving on
    // at the old rate of 100 a second would already have reached 100.
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(CueVolume(L"MUSIC"), 75.0f);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(CueVolume(L"MUSIC"), 100.0f);
    // The volume turned back at 50 and never came down to 0, which is what pauses a cue.
    EXPECT_EQ(Count(L"music pause") + Count(L"music resume"), 0u);

    // Down to 0 pauses the cue once; up again resumes it once.
    menus->SetActiveMenu(L"INGAME", 1.0);
    // Four steps make two seconds. The fade is over after the first, and the steps after it show
    // that a volume resting at 0 doesn't pause the cue again.
    for (int i = 0; i < 4; ++i)
        manager.Update(0.5f);
    EXPECT_EQ(CueVolume(L"MUSIC"), 0.0f);
    EXPECT_EQ(Count(L"music pause"), 1u);
    EXPECT_GT(sound.Cue(L"MUSIC")->GetPaused(), 0);
    menus->SetActiveMenu(L"MAIN", 1.0);
    // Two steps upward, so that a second resume while the volume keeps rising would show in the
    // count.
    manager.Update(0.1f);
    manager.Update(0.1f);
    EXPECT_EQ(Count(L"music resume"), 1u);
    EXPECT_TRUE(sound.Cue(L"MUSIC")->IsRunning());

    // Without a menu manager the channels hear of no change.
    manager.SetMenuManager(nullptr);
    // INGAME would mute the channel if the change still reached it. Taking the menus away doesn't
    // alter the channel's state either.
    menus->SetActiveMenu(L"INGAME", 1.0);
    EXPECT_TRUE(channel.IsAudible());
}

TEST_F(MusicFixture, ChannelsAreOrderedByPriorityAndEqualOnesKeepTheirOrder)
{
    MusicManager manager(sound);
    // D has no priority and sorts behind the ones with 1; the OTHER element makes no channel. The
    // second Load adds to the first: F joins the priority 1 group behind A and C, but ahead of D,
    // giving B, A, C, F, D.
    manager.Load(Parse(L"<MUSIC><CHANNEL NAME=\"A\" PRIORITY=\"1\"/><CHANNEL NAME=\"B\" PRIORITY=\"5\"/>"
                       L"<CHANNEL NAME=\"C\" PRIORITY=\"1\"/><CHANNEL NAME=\"D\"/><OTHER NAME=\"E\"/></MUSIC>"));
    manager.Load(Parse(L"<MUSIC><CHANNEL NAME=\"F\" PRIORITY=\"1\"/></MUSIC>"));
    std::wstring order;
    for (const auto& channel : manager.GetChannels())
        order += channel->GetName();
    EXPECT_EQ(order, L"BACFD");
}

TEST_F(MusicFixture, ACueThatDoesNotFollowThePauseIsAskedOnceAndReported)
{
    const std::unique_ptr<MusicChannel> channel = Channel(L"");
    channel->SetAudible(true, 0.0f);
    // A listener that resumes the cue as soon as it pauses: the cue never reports paused.
    struct Resumer : SigSlot::has_slots {
        int onPaused(Engine::ISoundPlayAble& cue, Engine::ISoundPlayableType::Enumeration)
        {
            // Runs inside the pause call itself, so the cue is already playing again when the
            // channel looks whether it paused. Just MUSIC gets this listener; WIND pauses normally
            // and must cause no warning.
            cue.Pause(false);
            return 0;
        }
    } resumer;
    sound.Cue(L"MUSIC")->Paused.connect(&resumer, &Resumer::onPaused);
    sound.log.clear();

    // Starts after the channel is set up, so that the lines collected come from the silencing
    // below.
    Engine::LogCapture capture;
    channel->SetAudible(false, 0.0f);
    EXPECT_EQ(Count(L"music pause"), 1u);
    EXPECT_EQ(Count(L"wind pause"), 1u);
    EXPECT_EQ(sound.Cue(L"MUSIC")->GetPaused(), 0);
    std::vector<std::wstring> warnings;
    for (const std::wstring& line : capture.Lines()) {
        // Cutting the line at "Misc::" drops its head and leaves the message, which ends in a line
        // feed.
        if (line.find(L"Misc::MusicChannel::ApplyVolume") != std::wstring::npos)
            warnings.push_back(line.substr(line.find(L"Misc::")));
    }
    EXPECT_EQ(warnings, (std::vector<std::wstring>{L"Misc::MusicChannel::ApplyVolume C cue MUSIC did not pause\n"}));
}

TEST_F(MusicFixture, RestartRulesStartFreshCuesOnMatchingChangesWhileAudible)
{
    // A rule without attributes matches any change, while OLD_MENU and NEW_MENU narrow it to the
    // menus they name. The channel must also be audible once the new menu is decided: the change
    // to INGAME matches the bare rule but mutes the channel, so nothing restarts.
    struct {
        const wchar_t* rule;
        const wchar_t* newMenu;
        const wchar_t* oldMenu;
        bool audible;
        bool restarts;
    } cases[] = {
        {L"<RESTART_ON_CHANGE/>", L"MAIN", L"INGAME", true, true},
        {L"<RESTART_ON_CHANGE/>", L"INGAME", L"MAIN", false, false},
        {L"<RESTART_ON_CHANGE OLD_MENU=\"INGAME\"/>", L"MAIN", L"INGAME", true, true},
        {L"<RESTART_ON_CHANGE OLD_MENU=\"INGAME\"/>", L"MAIN", L"OPTIONEN", true, false},
        {L"<RESTART_ON_CHANGE NEW_MENU=\"OPTIONEN\" OLD_MENU=\"MAIN\"/>", L"OPTIONEN", L"MAIN", true, true},
        {L"", L"MAIN", L"INGAME", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(std::wstring(c.rule) + L" " + c.oldMenu + L" to " + c.newMenu));
        const std::unique_ptr<MusicChannel> channel =
            Channel(std::wstring(L"<PLAY_IN_MENU>\"|MAIN|\" \"|OPTIONEN|\"</PLAY_IN_MENU>"
                                 L"<MUTE_IN_MENU>\"|INGAME|\"</MUTE_IN_MENU>") +
                    c.rule);
        channel->SetAudible(c.audible, 0.0f);
        // Holding the old cue keeps it alive, so its address can't be reused by the fresh one and
        // it can still be asked whether it stopped.
        const std::shared_ptr<Engine::ISoundCue> first = sound.Cue(L"MUSIC");
        channel->OnMenuChanged(c.newMenu, c.oldMenu);
        EXPECT_EQ(sound.Cue(L"MUSIC") != first, c.restarts);
        if (!c.restarts)
            continue;
        EXPECT_TRUE(first->IsStopped());
        EXPECT_TRUE(sound.Cue(L"MUSIC")->IsRunning());
        // The channel's own entry has to move to the fresh cue, or its later volume changes would
        // go to the stopped one.
        EXPECT_EQ(channel->GetCues()[0].lock(), sound.Cue(L"MUSIC"));
        // The fresh cue gets the channel's volume at once.
        EXPECT_FLOAT_EQ(CueVolume(L"MUSIC"), 100.0f);
    }
}

TEST_F(MusicFixture, VariableChangesFireOnTheirMenusAndActiveState)
{
    // ON_START_MENU is matched with the new menu and ON_END_MENU with the old one; ALL stands for
    // any menu in either. A change with neither list doesn't fire, even when both menus are MAIN.
    struct {
        const wchar_t* state;
        const wchar_t* menus;
        const wchar_t* newMenu;
        const wchar_t* oldMenu;
        bool fires;
    } cases[] = {
        {L"", L"<ON_START_MENU>\"|MAIN|\"</ON_START_MENU>", L"MAIN", L"X", true},
        {L"", L"<ON_START_MENU>\"|MAIN|\"</ON_START_MENU>", L"X", L"MAIN", false},
        {L"", L"<ON_END_MENU>\"|MAIN|\"</ON_END_MENU>", L"X", L"MAIN", true},
        {L"", L"<ON_END_MENU>\"|ALL|\"</ON_END_MENU>", L"X", L"Y", true},
        {L"", L"<ON_START_MENU>\"|ALL|\"</ON_START_MENU>", L"X", L"Y", true},
        {L"", L"", L"MAIN", L"MAIN", false},
        // MAIN makes the channel audible, INGAME silent; the state is taken after the decision.
        {L"TRUE", L"<ON_START_MENU>\"|ALL|\"</ON_START_MENU>", L"MAIN", L"", true},
        {L"TRUE", L"<ON_START_MENU>\"|ALL|\"</ON_START_MENU>", L"INGAME", L"", false},
        {L"FALSE", L"<ON_START_MENU>\"|ALL|\"</ON_START_MENU>", L"MAIN", L"", false},
        {L"FALSE", L"<ON_START_MENU>\"|ALL|\"</ON_START_MENU>", L"INGAME", L"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(std::wstring(c.state) + L" " + c.menus + L" " + c.oldMenu + L" to " +
                                            c.newMenu));
        // An empty state leaves the attribute out altogether, which makes the change fire whether
        // the channel is audible or not.
        const std::wstring state = *c.state != 0 ? std::wstring(L" ACTIVE_STATE=\"") + c.state + L"\"" : L"";
        const std::unique_ptr<MusicChannel> channel =
            Channel(L"<PLAY_IN_MENU>\"|MAIN|\"</PLAY_IN_MENU><MUTE_IN_MENU>\"|INGAME|\"</MUTE_IN_MENU>"
                    L"<CHANGE_VARIABLE_ON VARIABLE=\"ECHO\" VALUE=\"7\"" +
                    state + L">" + c.menus + L"</CHANGE_VARIABLE_ON>");
        // The cases share one sound back-end, so a 7 written by an earlier case has to be cleared
        // before this one is judged.
        sound.GetGlobalVariable(L"ECHO").lock()->SetValue(0.0f, 0.0f, 0.0f);
        channel->OnMenuChanged(c.newMenu, c.oldMenu);
        // No Update comes in between: without a SPEED the value is there as soon as the menu has
        // changed.
        EXPECT_EQ(Global(L"ECHO"), c.fires ? 7.0f : 0.0f);
    }
}

TEST_F(MusicFixture, ADestroyedChannelWritesVolumeZeroAndLeavesItsCuesRunning)
{
    std::unique_ptr<MusicChannel> channel = Channel(L"");
    channel->SetAudible(true, 0.0f);
    EXPECT_EQ(Global(L"LEVEL"), 100.0f);
    channel.reset();
    EXPECT_EQ(Global(L"LEVEL"), 0.0f);
    // The cues belong to the sound back-end and run on without the channel, so the zero written on
    // destruction is what keeps them from being heard.
    EXPECT_EQ(CueVolume(L"MUSIC"), 0.0f);
    EXPECT_FALSE(sound.Cue(L"MUSIC")->IsStopped());
}

} // namespace
