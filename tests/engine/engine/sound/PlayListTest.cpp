/*
 * Expands cue templates into play lists and checks which waves come out, in what order and how
 * often. The fixture builds a template from XML, an ISoundCueWaveListToPlay turns it into a
 * sequence of entries, and a test then reads the whole sequence through GetEntries or walks it
 * with Next. The length follows from LOOP times the number of wave lists that have waves. Further
 * tests check the random range draw and how a template reads its keys, registers with its mixers
 * and is copied around a single entry.
 */
#include "engine/engine/sound/ISoundCueWaveListToPlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "engine/engine/sound/ISoundCueWaveListToPlayEntry.h"
#include "engine/engine/sound/ISoundMixer.h"
#include "engine/engine/sound/RecordingSound.h"

namespace {

using SoundTest::MakeNode;
using SoundTest::MakeTextNode;

// Empty braces give a list node without waves, which the tests use as a list that adds nothing to
// a pass.
Engine::XML::Node WaveList(std::initializer_list<std::wstring> waves)
{
    Engine::XML::Node list(L"WAVES_TO_PLAY");
    for (const std::wstring& wave : waves)
        list.AddChild(MakeNode(L"WAVE", {{L"WAVE", wave}}));
    return list;
}

std::vector<std::wstring> WaveNames(const Engine::ISoundCueWaveListToPlay& playList)
{
    std::vector<std::wstring> names;
    for (const auto& entry : playList.GetEntries())
        names.push_back(entry->GetWaveName());
    return names;
}

// Which list each entry came from: 'A' for a..., 'B' for b....
std::wstring ListsOf(const Engine::ISoundCueWaveListToPlay& playList)
{
    std::wstring lists;
    // Only the first letter counts, so wave names must not be empty, and a name that doesn't start
    // with 'a' counts as list B.
    for (const auto& entry : playList.GetEntries())
        lists += entry->GetWaveName().front() == L'a' ? L'A' : L'B';
    return lists;
}

class PlayListTest : public testing::Test {
protected:
    Engine::ISoundCuePrefab Prefab(const std::wstring& loop, bool newWaveEveryLoop,
                                   std::initializer_list<Engine::XML::Node> lists)
    {
        Engine::XML::Node node = MakeNode(L"CUE_ENTRY", {{L"NAME", L"CUE"}, {L"LOOP", loop}}, lists);
        // The attribute is left out rather than written as "0", so the tests that pass false run
        // on the template's default.
        if (newWaveEveryLoop)
            node.AddAttribute(Engine::XML::Attribute(L"NEW_WAVE_EVERY_LOOP", std::wstring(L"1")));
        return Engine::ISoundCuePrefab(node, sound);
    }

    SoundTest::RecordingSound sound;
};

TEST_F(PlayListTest, PassesOverTheWaveListsInOrder)
{
    // The number of passes is capped at 256: LOOP 300 gives 256 and LOOP 0 gives none. Negative
    // values also fill 256 passes, but only -1 marks the list as looping; -2 gives the same length
    // and still ends.
    struct {
        const wchar_t* loop;
        std::size_t passes;
        bool looping;
    } cases[] = {
        {L"3", 3, false}, {L"0", 0, false}, {L"1", 1, false}, {L"256", 256, false},
        {L"300", 256, false}, {L"-1", 256, true}, {L"-2", 256, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LOOP " << c.loop);
        const Engine::ISoundCueWaveListToPlay playList(
            Prefab(c.loop, false, {WaveList({L"a1", L"a2"}), WaveList({}), WaveList({L"b1", L"b2", L"b3"})}));
        // A pass takes one entry from each list that has waves, and the empty middle list leaves
        // no gap. LOOP 3 therefore gives "ABABAB", six entries.
        std::wstring expected;
        for (std::size_t pass = 0; pass < c.passes; ++pass)
            expected += L"AB";
        EXPECT_EQ(ListsOf(playList), expected);
        EXPECT_EQ(playList.IsLooping(), c.looping);
    }
}

TEST_F(PlayListTest, NextRunsToTheEndOrLoops)
{
    // Two passes over two one-wave lists give four entries. The fifth Next returns false, which is
    // what ends the loop below.
    Engine::ISoundCueWaveListToPlay once(Prefab(L"2", false, {WaveList({L"a"}), WaveList({L"b"})}));
    Engine::ISoundCueWaveListToPlay::Entry entry;
    std::wstring order;
    while (once.Next(entry))
        order += entry->GetWaveName();
    EXPECT_EQ(order, L"abab");

    Engine::ISoundCueWaveListToPlay endless(Prefab(L"-1", false, {WaveList({L"a"})}));
    ASSERT_EQ(endless.GetEntries().size(), 256u);
    // These calls use up all 256 entries. The 257th, below, still succeeds because the list is
    // looping, and it hands out the first entry again.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(endless.Next(entry));
    EXPECT_TRUE(endless.Next(entry));
    EXPECT_EQ(entry, endless.GetEntries().front());
}

TEST_F(PlayListTest, AnEndlessListWithoutEntriesGivesNothing)
{
    // Looping normally means going back to the first entry, but here there is none. Next has to
    // return false instead, and it is asked twice to show that the answer stays the same.
    Engine::ISoundCueWaveListToPlay playList(Prefab(L"-1", false, {WaveList({})}));
    Engine::ISoundCueWaveListToPlay::Entry entry;
    EXPECT_TRUE(playList.IsLooping());
    EXPECT_FALSE(playList.Next(entry));
    EXPECT_FALSE(playList.Next(entry));
}

TEST_F(PlayListTest, AOneEntryListAlwaysGivesItsEntry)
{
    // With a single wave there is no other one to change to, so asking for a new wave every loop
    // must neither drop entries nor hang: 20 passes give 20 entries either way.
    for (const bool newWaveEveryLoop : {false, true}) {
        SCOPED_TRACE(newWaveEveryLoop);
        const Engine::ISoundCueWaveListToPlay playList(Prefab(L"20", newWaveEveryLoop, {WaveList({L"only"})}));
        EXPECT_EQ(WaveNames(playList), std::vector<std::wstring>(20, L"only"));
    }
}

TEST_F(PlayListTest, ANewWaveEveryLoopNeverRepeatsAWaveOfItsList)
{
    // Each pass adds one entry from each of the two lists, so 100 passes give 200 names, with list
    // a at even and list b at odd indices.
    const Engine::ISoundCueWaveListToPlay playList(Prefab(L"100", true, {WaveList({L"a1", L"a2"}), WaveList({L"b1", L"b2", L"b3"})}));
    const std::vector<std::wstring> names = WaveNames(playList);
    ASSERT_EQ(names.size(), 200u);
    std::set<std::wstring> seen;
    // Index i - 2 is the same list's entry one pass earlier, so comparing with i - 1 would compare
    // different lists. The two waves of list a can only alternate, while list b has two candidates
    // each time.
    for (std::size_t i = 2; i < names.size(); ++i) {
        EXPECT_NE(names[i], names[i - 2]) << i;
        seen.insert(names[i]);
    }
    // All five waves turn up, so avoiding a repeat doesn't shut a wave out for good.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(RandomRange, UnsignedDrawsStayWithinTheirBounds)
{
    // The first bound can be drawn and the second can't, whichever is larger: (0, 1) gives only 0,
    // and (5, 2) gives 3, 4 or 5. Equal bounds give that bound. The draws are random, hence the
    // 200 rounds.
    Engine::MyMath::RandomizerKISS generator;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(generator.RandomRange(0u, 1u), 0u);
        EXPECT_EQ(generator.RandomRange(7u, 7u), 7u);
        const std::uint32_t between5And2 = generator.RandomRange(5u, 2u);
        EXPECT_TRUE(between5And2 >= 3 && between5And2 <= 5) << between5And2;
    }
}

TEST(ISoundCuePrefab, ReadsItsKeysAndTellsItsMixers)
{
    SoundTest::RecordingSound sound;
    // The mixer is loaded before the template is built, so that the template finds it and can
    // register there.
    sound.LoadMixers(MakeNode(L"OPENAL_PARAMS", {}, {MakeNode(L"MIXER", {{L"NAME", L"MUSIC"}})}));
    Engine::XML::Node node = MakeNode(L"CUE_ENTRY",
                                      {{L"NAME", L"THEME"},
                                       {L"VOLUME_OFFSET", L"0.1"},
                                       {L"VOLUME_MULTIPLIER", L"2"},
                                       {L"PITCH_OFFSET", L"0.3"},
                                       {L"PITCH_MULTIPLIER", L"4"},
                                       {L"LOOP", L"-1"},
                                       {L"NEW_WAVE_EVERY_LOOP", L"1"}},
                                      {WaveList({L"x", L"y"}), MakeTextNode(L"MIXER", {L"MUSIC", L"MISSING"}),
                                       MakeTextNode(L"MIXER", {L"IGNORED"})});
    const Engine::ISoundCuePrefab prefab(node, sound);

    EXPECT_EQ(prefab.GetName(), L"THEME");
    EXPECT_EQ(prefab.GetVolumeOffset(), 0.1f);
    EXPECT_EQ(prefab.GetVolumeMultiplier(), 2.0f);
    EXPECT_EQ(prefab.GetPitchOffset(), 0.3f);
    EXPECT_EQ(prefab.GetPitchMultiplier(), 4.0f);
    EXPECT_EQ(prefab.GetLoop(), -1);
    EXPECT_TRUE(prefab.GetNewWaveEveryLoop());
    // Only the first "MIXER" child is read, so IGNORED is absent. MISSING stays in the names
    // although the sound has no such mixer.
    EXPECT_EQ(prefab.GetMixerNames(), (std::vector<std::wstring>{L"MUSIC", L"MISSING"}));
    ASSERT_EQ(prefab.GetWaveLists().size(), 1u);
    EXPECT_EQ(prefab.GetWaveLists()[0].size(), 2u);
    EXPECT_TRUE(sound.FindMixer(L"MUSIC")->HasTemplate(L"THEME"));

    // A template without "NAME" has an empty name; one with defaults plays once.
    const Engine::ISoundCuePrefab unnamed(MakeNode(L"CUE_ENTRY"), sound);
    EXPECT_EQ(unnamed.GetName(), L"");
    EXPECT_EQ(unnamed.GetLoop(), 1);
    EXPECT_EQ(unnamed.GetVolumeMultiplier(), 1.0f);
}

TEST(ISoundCuePrefab, ACopyPlaysTheGivenEntryWithTheTemplatesStructure)
{
    SoundTest::RecordingSound sound;
    const Engine::ISoundCuePrefab prefab(
        MakeNode(L"DEFAULT_CUE", {{L"NAME", L"DEFAULT"}, {L"LOOP", L"2"}}, {WaveList({L"x", L"y"}), WaveList({L"z"})}),
        sound);
    // The given entry takes the place of the waves, while the loop count and the number of lists
    // stay: 2 passes over 2 lists give 4 clicks, although the first list held two waves.
    const auto entry = std::make_shared<Engine::ISoundCueWaveListToPlayEntry>(std::wstring(L"click"));
    const Engine::ISoundCuePrefab copy(prefab, entry);

    EXPECT_EQ(copy.GetName(), L"DEFAULT");
    // The copy keeps the name but gets an ID of its own, so the two can be told apart by ID only.
    EXPECT_NE(copy.GetID(), prefab.GetID());
    EXPECT_EQ(copy.GetLoop(), 2);
    EXPECT_EQ(WaveNames(Engine::ISoundCueWaveListToPlay(copy)),
              (std::vector<std::wstring>{L"click", L"click", L"click", L"click"}));
}

} // namespace
