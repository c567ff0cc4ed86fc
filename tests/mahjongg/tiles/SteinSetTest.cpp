// Tile kinds and tile sets read from a fixture set whose kinds and slices show the reading
// rules, the matching rule and the lookups the levels and the tile drawing use.
#include "mahjongg/tiles/SteinSet.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/Texture2D.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/TileTestData.h"
#include "support/LogLines.h"
#include "support/TextureFiles.h"

namespace {

using Mahjongg::MahjonggTyp;
using Mahjongg::SteinSet;
using Mahjongg::SteinTyp;

// "A" names its GOAL face before the NORMAL one and lists "B", which does not list "A". The
// unnamed third kind would be "3" and is dropped; the unnamed kind after "B" is read as the
// fourth and named "4". F1 to F4 accept each other; S1 lists S2, S3 and S4, which the set
// lacks.
// The NORMAL slices end at 0.7 and 0.3 in that order; one entry has no slice texture.
constexpr std::wstring_view kFixture = LR"(
<SET NAME="FIXTURE" TEXTUR_SHADOW="shadow" TEXTUR_MARK="mark" TEXTUR_HOVER="hover" TEXTUR_TIP="tip"
     TEXTUR_NEUTRAL="neutral">
  <TYP NAME="3" TEXTUR_NORMAL="face3"/>
  <TYP NAME="A" TEXTUR_GOAL="a_goal" TEXTUR_NORMAL="a" TEXTUR_PRECAP_NORMAL="back" TEXTUR_PRECAP_BONUS="back_bonus">
    <SAME>"|B|"</SAME>
  </TYP>
  <TYP TEXTUR_NORMAL="dropped"/>
  <TYP NAME="B" TEXTUR_NORMAL="b" TEXTUR_BONUS="missing"/>
  <TYP TEXTUR_NORMAL="four"/>
  <TYP NAME="F1"><SAME>"|F2|" "|F3|" "|F4|"</SAME></TYP>
  <TYP NAME="F2"><SAME>"|F1|" "|F3|" "|F4|"</SAME></TYP>
  <TYP NAME="F3"><SAME>"|F1|" "|F2|" "|F4|"</SAME></TYP>
  <TYP NAME="F4"><SAME>"|F1|" "|F2|" "|F3|"</SAME></TYP>
  <TYP NAME="S1"><SAME>"|S2|" "|S3|" "|S4|"</SAME></TYP>
  <TYP NAME="S2"/>
  <TYP NAME="S3"/>
  <TEXTUREN_NORMAL>
    <TIEFENTEXTUR END_AT="0.7" TEXTUR_SLICE="ivory"/>
    <TIEFENTEXTUR END_AT="0.3" TEXTUR_SLICE="green"/>
    <TIEFENTEXTUR END_AT="0.5"/>
  </TEXTUREN_NORMAL>
  <TEXTUREN_REV_NORMAL>
    <TIEFENTEXTUR TEXTUR_SLICE="rev"/>
  </TEXTUREN_REV_NORMAL>
  <TEXTUREN_BONUS>
    <TIEFENTEXTUR END_AT="0.5" TEXTUR_SLICE="bonus"/>
  </TEXTUREN_BONUS>
</SET>)";

// Each test parses tile set markup into a SteinSet, looks textures up by name in a manager kept in
// memory, and compares what the lookups return with the texture objects held there. Most tests
// read the shared fixture set; those on geometry, logging, reverse slices and list files bring
// their own markup. The set hands out handles that must be locked, so the manager held by the
// fixture has to stay alive while a test compares them.
class SteinSetTest : public ::testing::Test {
protected:
    SteinSetTest()
        : textures(std::make_shared<TestSupport::CpuTextureManager>())
    {
        // The name "missing", used by B's BONUS face, is left out on purpose so that its lookup
        // fails. "dropped" is registered although its kind is discarded, so that SetActive can be
        // shown to leave it alone.
        TileTest::AddTextures(*textures, {L"shadow", L"mark", L"hover", L"tip", L"neutral", L"face3", L"a", L"a_goal",
                                          L"back", L"back_bonus", L"dropped", L"b", L"four", L"ivory", L"green",
                                          L"rev", L"bonus"});
    }

    // Builds a new set on each call, but all sets of one test share the same textures, so a mark
    // set through one is visible through another.
    SteinSet Read(std::wstring_view text = kFixture) const { return SteinSet(TileTest::Parse(text), textures); }

    std::shared_ptr<Engine::Texture2D> Texture(const wchar_t* name) const { return textures->Find(name); }

    std::shared_ptr<TestSupport::CpuTextureManager> textures;
};

// Flattens a kind list to names so that order, repeats and length are checked in one comparison.
// Every entry is dereferenced, so the list must hold no null.
std::vector<std::wstring> Names(const SteinSet::Kinds& kinds)
{
    std::vector<std::wstring> names;
    for (const auto& kind : kinds)
        names.push_back(kind->GetName());
    return names;
}

TEST_F(SteinSetTest, KindsAreNamedInReadingOrderAndTheFirstOfANameStays)
{
    const SteinSet set = Read();
    EXPECT_EQ(set.GetName(), L"FIXTURE");
    // Twelve TYP entries give eleven kinds. After "3" and "A" the unnamed entry would be number 3,
    // which is taken; a dropped entry uses up no number, so B is the third and the next unnamed
    // one becomes "4".
    EXPECT_EQ(Names(set.GetTyps()),
              (std::vector<std::wstring>{L"3", L"A", L"B", L"4", L"F1", L"F2", L"F3", L"F4", L"S1", L"S2", L"S3"}));
    // The texture tells which of the two entries for "3" survived: face3 belongs to the first,
    // "dropped" to the later one.
    EXPECT_EQ(set.GetTyp(L"3")->GetTexture(SteinTyp::NORMAL).lock(), Texture(L"face3"));
    EXPECT_EQ(set.GetTyp(L"4")->GetTexture(SteinTyp::NORMAL).lock(), Texture(L"four"));
    // Indexes count from 0 in reading order. With eleven kinds, 11 is one past the end and gives
    // null, as an unknown name does.
    EXPECT_EQ(set.GetTypByIndex(1), set.GetTyp(L"A"));
    EXPECT_EQ(set.GetTypByIndex(11), nullptr);
    EXPECT_EQ(set.GetTyp(L"missing"), nullptr);

    // Without "NAME" the set is named by its object id.
    const SteinSet unnamed = Read(L"<SET/>");
    EXPECT_EQ(unnamed.GetName(), std::to_wstring(unnamed.GetID()));
}

TEST_F(SteinSetTest, FacesAndPrecapsByRole)
{
    const SteinSet set = Read();
    // A role without an entry of its own falls back to NORMAL, for faces and precaps separately: A
    // has no BONUS face and shows "a", yet has its own BONUS precap. The fallback depends on the
    // attribute being absent, so B's BONUS, which is named but not found, stays empty. LEER and
    // END get nothing at all.
    const struct {
        const wchar_t* kind;
        std::int32_t role;
        const wchar_t* face;   // null: empty
        const wchar_t* precap; // null: empty
    } cases[] = {
        {L"A", SteinTyp::NORMAL, L"a", L"back"},
        {L"A", SteinTyp::BONUS, L"a", L"back_bonus"},
        // "TEXTUR_GOAL" stands before "TEXTUR_NORMAL" and still wins.
        {L"A", SteinTyp::GOAL, L"a_goal", L"back"},
        {L"A", SteinTyp::LEER, nullptr, nullptr},
        {L"A", SteinTyp::END, nullptr, nullptr},
        // A name the texture manager lacks leaves the slot empty.
        {L"B", SteinTyp::BONUS, nullptr, nullptr},
        {L"B", SteinTyp::GOAL, L"b", nullptr},
        {L"F1", SteinTyp::NORMAL, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.kind) + " role " + std::to_string(c.role));
        const auto kind = set.GetTyp(c.kind);
        // Compares object identity, so a different texture with equal content would fail. An empty
        // handle locks to null, which is what a null table entry expects.
        EXPECT_EQ(kind->GetTexture(c.role).lock(), c.face ? Texture(c.face) : nullptr);
        EXPECT_EQ(kind->GetPrecapTexture(c.role).lock(), c.precap ? Texture(c.precap) : nullptr);
    }
    EXPECT_EQ(set.GetOverlay(SteinSet::Overlay::SHADOW).lock(), Texture(L"shadow"));
    EXPECT_EQ(set.GetOverlay(SteinSet::Overlay::NEUTRAL).lock(), Texture(L"neutral"));

    // Without a texture manager the names find nothing.
    const SteinSet bare(TileTest::Parse(kFixture), std::weak_ptr<Engine::TextureManager>());
    // The expired manager must not stop the reading: the kinds still exist and can be looked up,
    // with their texture handles empty.
    EXPECT_EQ(bare.GetTyp(L"A")->GetTexture(SteinTyp::NORMAL).lock(), nullptr);
    EXPECT_EQ(bare.GetOverlay(SteinSet::Overlay::SHADOW).lock(), nullptr);
}

TEST_F(SteinSetTest, GeometryFromShiftSizeAndScale)
{
    // The first row gives the defaults, which also stand in for whichever pair is absent. The
    // scale multiplies shift and size per axis: with "2 0.5", a shift of 10 20 becomes 20 10 and a
    // size of 40 50 becomes 80 25.
    const struct {
        const wchar_t* set;
        float shiftX, shiftY, width, height;
    } cases[] = {
        {L"<SET/>", 36, 59, 53, 74},
        // A missing second number is 0 for the two pairs, a repeat for the scale.
        {L"<SET SHIFT_IN_EBENE=\"30\" SIZE=\"40\"/>", 30, 0, 40, 0},
        {L"<SET SIZE=\"40 50\" SCALE=\"2\"/>", 72, 118, 80, 100},
        {L"<SET SHIFT_IN_EBENE=\"10 20\" SIZE=\"40 50\" SCALE=\"2 0.5\"/>", 20, 10, 80, 25},
        // A scale that would overflow the floats keeps the values before it.
        {L"<SET SIZE=\"3e38 1\" SCALE=\"10\"/>", 36, 59, 3e38f, 1},
    };
    // In the last row 3e38 x 10 exceeds the largest float, about 3.4e38. The scale is then refused
    // as a whole: the shift stays 36 59 and the height stays 1, although those products would have
    // fitted.
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.set));
        const SteinSet set = Read(c.set);
        EXPECT_FLOAT_EQ(set.GetShiftInEbene()[0], c.shiftX);
        EXPECT_FLOAT_EQ(set.GetShiftInEbene()[1], c.shiftY);
        EXPECT_FLOAT_EQ(set.GetSize()[0], c.width);
        EXPECT_FLOAT_EQ(set.GetSize()[1], c.height);
    }
}

TEST_F(SteinSetTest, ANonFiniteScaleIsLogged)
{
    // The capture has to exist before the set is read, since the message is written during
    // construction.
    Engine::LogCapture capture;
    Read(L"<SET NAME=\"HUGE\" SIZE=\"3e38 1\" SCALE=\"10\"/>");
    // Comparing the whole list also proves that nothing else is logged and that the message comes
    // once, not once per value.
    EXPECT_EQ(TestSupport::LogMessages(capture),
              (std::vector<std::wstring>{L"Mahjongg::SteinSet::SteinSet HUGE: \"SCALE\" would make the tile "
                                         L"geometry infinite, not applied"}));
}

TEST_F(SteinSetTest, TwoKindsMatchWhenBothAreInTheSetAndEachAcceptsTheOther)
{
    const SteinSet set = Read();
    // A kind accepts itself without listing itself, as A and B show. A lists B, but B does not
    // list A, so the pair fails in both orders. S4 fails even against itself because the set has
    // no such kind.
    const struct {
        const wchar_t* first;
        const wchar_t* second;
        bool matches;
    } cases[] = {
        {L"A", L"A", true},        {L"B", L"B", true},  {L"A", L"B", false}, {L"B", L"A", false},
        {L"F1", L"F4", true},      {L"F4", L"F1", true}, {L"S1", L"S2", false},
        {L"S1", L"S4", false},     {L"S4", L"S4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(std::wstring(c.first) + L" " + c.second));
        EXPECT_EQ(set.Matches(c.first, c.second), c.matches);
    }
}

TEST_F(SteinSetTest, SameKindsForTheDeal)
{
    const SteinSet set = Read();
    // Unlike Matches, this needs acceptance from one side only: A brings B along. The result
    // follows the set's order, not the list's, so F2 comes second in its own group. Kinds the set
    // lacks are left out, which gives S1 three. With evenOnly an odd count is made even: three are
    // cut to two, while a single kind is doubled.
    const struct {
        const wchar_t* kind;
        bool evenOnly;
        std::vector<std::wstring> kinds;
    } cases[] = {
        {L"B", true, {L"B", L"B"}},
        {L"A", false, {L"A", L"B"}},
        {L"F2", true, {L"F1", L"F2", L"F3", L"F4"}},
        {L"S1", false, {L"S1", L"S2", L"S3"}},
        {L"S1", true, {L"S1", L"S2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.kind));
        // The list starts with an unrelated kind to show that the call replaces the content and
        // does not append to it.
        SteinSet::Kinds list{set.GetTyp(L"A")};
        set.GetSameTyps(list, set.GetTyp(c.kind), c.evenOnly);
        EXPECT_EQ(Names(list), c.kinds);
    }
    SteinSet::Kinds list{set.GetTyp(L"A")};
    // A null kind still clears the list, so a caller cannot go on with the entries of an earlier
    // call.
    set.GetSameTyps(list, nullptr, false);
    EXPECT_TRUE(list.empty());
}

TEST_F(SteinSetTest, ARandomSameKindIsOneOfTheSetsAcceptedKinds)
{
    const SteinSet set = Read();
    // Seeding std::rand makes draws taken from it repeat from run to run. If the three kinds are
    // equally likely, the chance that 200 draws miss a given one is (2/3)^200, which is
    // negligible.
    std::srand(7);
    std::set<std::wstring> drawn;
    for (int draw = 0; draw < 200; ++draw)
        drawn.insert(set.GetRandomSameTyp(set.GetTyp(L"S1"))->GetName());
    // Set equality checks both directions: each accepted kind turns up, and S4, which S1 lists but
    // the set lacks, does not.
    EXPECT_EQ(drawn, (std::set<std::wstring>{L"S1", L"S2", L"S3"}));
    // B accepts no other kind, so the draw has a single possible result, and a null kind yields
    // null.
    EXPECT_EQ(set.GetRandomSameTyp(set.GetTyp(L"B")), set.GetTyp(L"B"));
    EXPECT_EQ(set.GetRandomSameTyp(nullptr), nullptr);
}

TEST_F(SteinSetTest, SlicesAreSortedChainedAndFoundWithFallbacks)
{
    const SteinSet set = Read();
    // This reference points into the set, so the set must outlive it.
    const SteinSet::DepthList& normal = set.GetDepthTextures(SteinTyp::NORMAL, false);
    // Three entries give two slices, because the one ending at 0.5 names no texture. It must go
    // before the chaining, or the second slice would start at 0.5 and not at 0.3.
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_FLOAT_EQ(normal[0].from, 0.0f);
    EXPECT_FLOAT_EQ(normal[0].to, 0.3f);
    EXPECT_FLOAT_EQ(normal[1].from, 0.3f);
    EXPECT_FLOAT_EQ(normal[1].to, 0.7f);
    EXPECT_EQ(set.GetDepthTextures(SteinTyp::BONUS, true).size(), 1u);

    // A slice includes its end: 0.3 is still green, 0.31 is ivory. The search goes from the role's
    // own slices to NORMAL's and then to NORMAL's first slice. BONUS at 0.6 is past its end of 0.5
    // and lands in NORMAL's 0.3 to 0.7; at 0.9 both lists are exhausted. NaN compares false with
    // every end and so takes the same last step.
    const struct {
        std::int32_t role;
        bool reverse;
        float position;
        const wchar_t* slice;
    } cases[] = {
        {SteinTyp::NORMAL, false, 0.0f, L"green"},
        {SteinTyp::NORMAL, false, 0.3f, L"green"},
        {SteinTyp::NORMAL, false, 0.31f, L"ivory"},
        // Past every end: the first slice.
        {SteinTyp::NORMAL, false, 0.9f, L"green"},
        {SteinTyp::NORMAL, false, std::numeric_limits<float>::quiet_NaN(), L"green"},
        {SteinTyp::NORMAL, true, 0.2f, L"rev"},
        {SteinTyp::BONUS, false, 0.4f, L"bonus"},
        // Past BONUS's own end: NORMAL's slices.
        {SteinTyp::BONUS, false, 0.6f, L"ivory"},
        {SteinTyp::BONUS, false, 0.9f, L"green"},
        // GOAL has no slices of its own.
        {SteinTyp::GOAL, false, 0.5f, L"ivory"},
        {SteinTyp::GOAL, false, 0.9f, L"green"},
        {SteinTyp::GOAL, true, 0.5f, L"rev"},
        {SteinTyp::END, false, 0.5f, L"ivory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("role " + std::to_string(c.role) + (c.reverse ? " reverse " : " ") + std::to_string(c.position));
        EXPECT_EQ(set.GetDepthTexture(c.role, c.reverse, c.position).lock(), Texture(c.slice));
    }
}

TEST_F(SteinSetTest, AReverseListAloneFillsOnlyTheReverse)
{
    const SteinSet set = Read(LR"(<SET><TEXTUREN_REV_NORMAL>
        <TIEFENTEXTUR END_AT="0.5" TEXTUR_SLICE="rev"/><TIEFENTEXTUR TEXTUR_SLICE="green"/>
      </TEXTUREN_REV_NORMAL></SET>)");
    // The forward side does not borrow from the reverse one, so even the fallback to the first
    // slice has nothing to return.
    EXPECT_TRUE(set.GetDepthTextures(SteinTyp::NORMAL, false).empty());
    EXPECT_EQ(set.GetDepthTexture(SteinTyp::NORMAL, false, 0.5f).lock(), nullptr);
    EXPECT_EQ(set.GetDepthTexture(SteinTyp::NORMAL, true, 0.5f).lock(), Texture(L"rev"));
    // An entry without END_AT reaches at least to 0.8 here. Had it ended earlier, the fallback
    // would have given the first slice, "rev".
    EXPECT_EQ(set.GetDepthTexture(SteinTyp::NORMAL, true, 0.8f).lock(), Texture(L"green"));
}

TEST_F(SteinSetTest, SetActiveMarksTheSetsTexturesButTheNeutralAndThePrecaps)
{
    SteinSet set = Read();
    // A value set beforehand on the textures that must be skipped makes any write by SetActive
    // visible.
    for (const wchar_t* name : {L"neutral", L"back", L"back_bonus"})
        Texture(name)->AutoSuspendSlots(0x8);
    // The inactive pass runs on textures that already carry the active mask, so it also shows that
    // the mask is replaced.
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        set.SetActive(active);
        const std::uint32_t mask = active ? Mahjongg::kActiveSetSlots : Mahjongg::kInactiveSetSlots;
        for (const wchar_t* name : {L"shadow", L"mark", L"hover", L"tip", L"face3", L"a", L"a_goal", L"b", L"four",
                                    L"ivory", L"green", L"rev", L"bonus"}) {
            SCOPED_TRACE(Engine::ToNarrowString(name));
            EXPECT_EQ(Texture(name)->GetAutoSuspendSlots(), mask);
        }
        // Converting one side to a wstring compares the text; two plain pointers would compare
        // addresses. "dropped" was given no value above and keeps the 1 it had, since no kind in
        // the set refers to it.
        for (const wchar_t* name : {L"neutral", L"back", L"back_bonus", L"dropped"})
            EXPECT_EQ(Texture(name)->GetAutoSuspendSlots(), name == std::wstring(L"dropped") ? 1u : 0x8u);
    }
}

TEST_F(SteinSetTest, TextureListFilesLoadIntoTheManager)
{
    TestSupport::TextureFiles files;
    files.WritePng(L"Tiles\\face.png", 4, 6);
    files.Write(L"Tiles\\list.tex",
                CoreTest::ToBytes("<TEXTURES><TEXTUR2D NAME=\"listed\" FILE_NAME=\"Tiles\\face.png\"/></TEXTURES>"));
    // The first list file does not exist, and the second must load all the same. K can find
    // "listed" only if the lists are loaded before its face is looked up.
    const SteinSet set = Read(LR"(<SET><TEXTURE_FILE FILE_NAME="Tiles\missing.tex"/>
        <TEXTURE_FILE FILE_NAME="Tiles\list.tex"/><TYP NAME="K" TEXTUR_NORMAL="listed"/></SET>)");
    const auto face = set.GetTyp(L"K")->GetTexture(SteinTyp::NORMAL).lock();
    // Stops here on failure, because the next check dereferences the pointer.
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetName(), L"listed");
}

TEST_F(SteinSetTest, TextureListFilesBeyondTheLimitAreLoggedAndSkipped)
{
    std::wstring text = L"<SET NAME=\"MANY\">";
    // The inclusive bound writes one entry more than the limit: 65 entries, numbered 0 to 64.
    for (std::size_t i = 0; i <= SteinSet::kMaxTextureFiles; ++i)
        text += L"<TEXTURE_FILE FILE_NAME=\"missing" + std::to_wstring(i) + L".tex\"/>";
    Engine::LogCapture capture;
    Read(text + L"</SET>");
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    // Guards front() and back(), which are undefined on an empty vector.
    ASSERT_FALSE(messages.empty());
    // The count is reported before any file is tried, hence the first message. Numbering starts at
    // 0, so the last file tried, the 64th, is missing63.
    EXPECT_EQ(messages.front(),
              L"Mahjongg::SteinSet::SteinSet MANY: 65 \"TEXTURE_FILE\" entries, only the first 64 are loaded");
    // The 65th file is not looked for.
    EXPECT_EQ(messages.back(), L"Engine::FileSystems::GetFile missing63.tex not found!");
}

} // namespace
