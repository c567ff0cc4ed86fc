// The game options: defaults, the options files, the tile-set lists, the current set and the
// slice quality, on a renderer whose texture managers are CPU ones.
#include "mahjongg/tiles/MahjonggPropertys.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Texture2D.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/TileTestData.h"
#include "platform/kernel/DebugOutput.h"
#include "support/CpuRenderer.h"
#include "support/LogLines.h"
#include "support/TextureFiles.h"

namespace {

using Mahjongg::MahjonggPropertys;
using Mahjongg::SteinSet;

// Counts the tile-set-changed signal and keeps the names it carried.
class SetChanges : public SigSlot::has_slots {
public:
    // Connecting happens in the constructor, so a recorder sees just the signals raised after it
    // is made. Tests that count the load's own announcement create it before LoadSteinSets; those
    // that don't create it afterwards or clear the names.
    explicit SetChanges(MahjonggPropertys& options) { options.SteinSetChanged.connect(this, &SetChanges::onChanged); }
    int onChanged(SteinSet& set)
    {
        names.push_back(set.GetName());
        return 0;
    }
    std::vector<std::wstring> names;
};

// Tile set files and lists served from memory.
class MahjonggPropertysTest : public ::testing::Test {
protected:
    // A file has to be written before the call that reads it. A name that was not written acts as
    // a missing file, which some tests below rely on.
    void WriteFile(const std::wstring& name, std::string_view text) { files.Write(name, CoreTest::ToBytes(text)); }

    // A tile-set list of the named set files with the attributes.
    static Engine::XML::Node List(std::initializer_list<const wchar_t*> setFiles, std::wstring attributes = L"")
    {
        // The attributes go into the start tag as they are, so callers pass well-formed XML
        // attributes. File names are inserted without escaping too.
        std::wstring text = L"<TILESETS " + attributes + L">";
        for (const wchar_t* file : setFiles)
            text += std::wstring(L"<STEINSET_FILE FILE_NAME=\"") + file + L"\"/>";
        return TileTest::Parse(text + L"</TILESETS>");
    }

    // Declared before the renderer, so the files are made first and destroyed last. The options in
    // the tests are locals of the test body and are gone before either of them.
    TestSupport::TextureFiles files;
    TestSupport::CpuRenderer renderer;
};

// Covers a freshly made object with nothing loaded, then the lifetime of the texture manager it
// brings along.
TEST_F(MahjonggPropertysTest, StartsWithTheDefaultsAndATextureManagerOfItsOwn)
{
    MahjonggPropertys options(renderer);
    const MahjonggPropertys::Settings& s = options.GetSettings();
    // The positions matter: the load test below changes index 0 with POINTS_NORMAL, index 6 with
    // POINTS_DOWN_MULT and index 9 with POINTS_TIPP.
    EXPECT_EQ(s.points, (std::array<double, 10>{10, 50, 100, 1000, 500, 0, 0.1, -50, -250, -25}));
    EXPECT_TRUE(s.useHqWindowRendering && s.showNotMoveable && s.usePerspective && s.autoCenter);
    EXPECT_FLOAT_EQ(s.notMoveableColor[0], 0.75f);
    EXPECT_FLOAT_EQ(s.notMoveableColor[3], 1.0f);
    EXPECT_EQ(s.forceAutoMix, Engine::TriState::T_NONE);
    EXPECT_FLOAT_EQ(s.extraScaleRel3D[1], 0.25f);
    EXPECT_FLOAT_EQ(options.GetMaxShift().current, 10.0f);
    EXPECT_EQ(options.GetSliceEveryNPixel().current, 1u);
    EXPECT_EQ(options.GetMaxSlices().current, 0u);
    // The quality starts at its upper end. That is why the current value of a range loaded later
    // is its second number until SetSliceQuality is called.
    EXPECT_FLOAT_EQ(options.GetSliceQuality(), 1.0f);
    EXPECT_FALSE(options.HasActualSteinSet());

    EXPECT_EQ(renderer.TextureManagerCount(), 1u);
    EXPECT_FALSE(options.GetTextureManager().expired());
    // The test holds no locked pointer at this point. A shared pointer still held here would keep
    // the manager alive, and the weak one would not expire.
    options.ReleaseTextureManager();
    EXPECT_EQ(renderer.TextureManagerCount(), 0u);
    EXPECT_TRUE(options.GetTextureManager().expired());
}

TEST_F(MahjonggPropertysTest, LoadReadsEveryKeyThatIsPresent)
{
    MahjonggPropertys options(renderer);
    // The root element's name plays no part in reading: other tests load the same keys from an
    // element called P. The values differ from the known defaults, so a key that was skipped shows
    // up as a default.
    options.Load(TileTest::Parse(LR"(<PROPERTYS USE_HQ_WINDOWRENDERING="0" USE_PERSPECTIVE="0"
        SHOW_NOT_MOVEABLE="0" NOT_MOVEABLE_COLOR="0xff102030" MAX_MIX_TIME="5" MAX_SCALE_WINDOW="2"
        MIN_SCALE_WINDOW="0.25" MAX_SCALE_GES="0.75" CAN_SET_POSITION="1" AUTO_CENTER="0"
        DRAGON_ONLY_FIRST="1" IGNORE_BONUS="1" PHARAO_THINK_TIME="3" PHARAO_POST_THINK_TIME="4"
        FORCE_AUTO_MIX="FALSE" MIX_MODE="GOAL_NORMAL_SEPARATE" MIX_SPEED="2" MIX_EBENE="11"
        CONSTANT_MIX_SPEED="0" ALTERNATE_MIX="1" MIX_EBENEN_WAIT="0.25" START_WAIT_PAUSE="6"
        START_MOVE_SPEED="7" START_MOVE_WAIT="8" MAX_COMBO_MULTIPLIER="9" COMBO_END_AT="12"
        POINTS_NORMAL="1" POINTS_TIPP="-1" POINTS_DOWN_MULT="0.5" MIX_TIPP_UNDO_NEED_POINTS="0"
        MAX_SLICES="7" SCALEMULTEBENE="3"/>)"));
    const MahjonggPropertys::Settings& s = options.GetSettings();
    // The or-chain fails if one of the six flags is still true, but the failure does not say which
    // one.
    EXPECT_FALSE(s.useHqWindowRendering || s.usePerspective || s.showNotMoveable || s.autoCenter ||
                 s.constantMixSpeed || s.mixTippUndoNeedPoints);
    EXPECT_TRUE(s.canSetPosition && s.dragonOnlyFirst && s.ignoreBonus && s.alternateMix);
    // The colour is read as alpha, red, green, blue from the highest byte down, while the array
    // starts with red. So 0xff102030 gives 0x10 / 255 at index 0 and 0x30 / 255 at index 2.
    EXPECT_FLOAT_EQ(s.notMoveableColor[0], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(s.notMoveableColor[2], 0x30 / 255.0f);
    // maxScaleGesDefault is expected to be 0.75 although the text has no key of that name:
    // MAX_SCALE_GES fills both values when the specific key is absent.
    for (const auto& [value, expected] : {std::pair{s.maxMixTime, 5.0f}, {s.maxScaleWindow, 2.0f},
                                          {s.minScaleWindow, 0.25f}, {s.maxScaleGes, 0.75f},
                                          {s.maxScaleGesDefault, 0.75f}, {s.pharaoThinkTime, 3.0f},
                                          {s.pharaoPostThinkTime, 4.0f}, {s.mixSpeed, 2.0f}, {s.mixEbene, 11.0f},
                                          {s.mixEbenenWait, 0.25f}, {s.startWaitPause, 6.0f},
                                          {s.startMoveSpeed, 7.0f}, {s.startMoveWait, 8.0f},
                                          {s.maxComboMultiplier, 9.0f}})
        EXPECT_FLOAT_EQ(value, expected);
    EXPECT_EQ(s.forceAutoMix, Engine::TriState::T_FALSE);
    EXPECT_EQ(s.mixMode, Mahjongg::MixMode::GOAL_NORMAL_SEPARATE);
    // The end of the combo range given alone leaves its start at 0. The other direction differs: a
    // start given alone also sets the end, as the next test shows.
    EXPECT_EQ(s.comboStartAt, 0u);
    EXPECT_EQ(s.comboEndAt, 12u);
    EXPECT_EQ(s.points, (std::array<double, 10>{1, 50, 100, 1000, 500, 0, 0.5, -50, -250, -1}));
    // The tile-set lists' keys are not the options files'.
    EXPECT_EQ(options.GetMaxSlices().current, 0u);
    EXPECT_FLOAT_EQ(s.scaleMultEbene, 0.0f);
}

TEST_F(MahjonggPropertysTest, ACombinedKeyIsReadBeforeItsSpecificOnes)
{
    // A combined key fills several settings, then a specific key replaces its own.
    // EXTRA_SCALE_REL="0.1 0.2" sets the orthogonal and the 3D scale, after which
    // EXTRA_SCALE_REL_3D="0.3" turns the 3D one into (0.3, 0.3), a single number filling both
    // components. The second and fourth cases write the specific key first and expect the same
    // precedence, so the order of attributes in the file must not matter.
    const struct {
        const wchar_t* options;
        cml::vector2f relOrth, rel3D, absOrth, abs3D;
        std::uint32_t comboStart, comboEnd;
        float maxScale, maxScaleDefault;
    } cases[] = {
        {LR"(<P USE_PERSPECTIVE="0" EXTRA_SCALE_REL="0.1 0.2" EXTRA_SCALE_REL_3D="0.3"/>)",
         {0.1f, 0.2f}, {0.3f, 0.3f}, {0, 0}, {0, 0}, 0, 0, 1, 1},
        {LR"(<P USE_PERSPECTIVE="1" EXTRA_SCALE_REL_3D="0.3" EXTRA_SCALE_REL="0.1 0.2" EXTRA_SCALE_ABS="5"/>)",
         {0.1f, 0.2f}, {0.3f, 0.3f}, {5, 5}, {5, 5}, 0, 0, 1, 1},
        {LR"(<P COMBO_START_AT="3" MAX_SCALE_GES="0.5"/>)",
         {0.25f, 0.25f}, {0.25f, 0.25f}, {0, 0}, {0, 0}, 3, 3, 0.5f, 0.5f},
        {LR"(<P COMBO_END_AT="9" COMBO_START_AT="3" MAX_SCALE_GES_DEFAULT="0.8" MAX_SCALE_GES="0.5"/>)",
         {0.25f, 0.25f}, {0.25f, 0.25f}, {0, 0}, {0, 0}, 3, 9, 0.5f, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.options));
        // New options for each case, so a key that is absent shows its default, such as 0.25 for
        // the relative scales, and not the value of the case before.
        MahjonggPropertys options(renderer);
        options.Load(TileTest::Parse(c.options));
        const MahjonggPropertys::Settings& s = options.GetSettings();
        // The pairs copy the vectors, and the components are compared one by one with float
        // tolerance because values such as 0.1 pass through text.
        for (const auto& [value, expected] : {std::pair{s.extraScaleRelOrth, c.relOrth}, {s.extraScaleRel3D, c.rel3D},
                                              {s.extraScaleAbsOrth, c.absOrth}, {s.extraScaleAbs3D, c.abs3D}}) {
            EXPECT_FLOAT_EQ(value[0], expected[0]);
            EXPECT_FLOAT_EQ(value[1], expected[1]);
        }
        EXPECT_EQ(s.comboStartAt, c.comboStart);
        EXPECT_EQ(s.comboEndAt, c.comboEnd);
        EXPECT_FLOAT_EQ(s.maxScaleGes, c.maxScale);
        EXPECT_FLOAT_EQ(s.maxScaleGesDefault, c.maxScaleDefault);
    }
}

TEST_F(MahjonggPropertysTest, SaveWritesThePlayersKeysAndTheCurrentSet)
{
    WriteFile(L"first.set", "<SET NAME=\"FIRST\"/>");
    MahjonggPropertys options(renderer);
    // MIX_SPEED is loaded with a value of its own but is missing from the expected output below:
    // it is an option that Save leaves out.
    options.Load(TileTest::Parse(LR"(<P USE_PERSPECTIVE="0" MAX_MIX_TIME="2.5" MIX_SPEED="3"/>)"));
    // Both passes use the same options object. The first has no current set, so ACTUAL_STEINSET
    // must be absent; the second loads a set and expects the same five keys with the set's name
    // after them.
    for (const bool withSet : {false, true}) {
        SCOPED_TRACE(withSet);
        if (withSet)
            options.LoadSteinSets(List({L"first.set"}));
        Engine::XML::Node saved(L"PROPERTYS");
        options.Save(saved);
        // Names and texts are gathered in document order, so the comparison also catches an extra
        // key, a missing key or a changed order.
        std::vector<std::pair<std::wstring, std::wstring>> attributes;
        for (const Engine::XML::Attribute& attribute : saved.GetAttributes())
            attributes.emplace_back(attribute.GetName(), attribute.GetText());
        // The default colour component 0.75 becomes 0.75 x 255 = 191.25, written as bf, and the
        // full alpha becomes the leading ff.
        std::vector<std::pair<std::wstring, std::wstring>> expected{
            {L"USE_HQ_WINDOWRENDERING", L"1"}, {L"USE_PERSPECTIVE", L"0"}, {L"SHOW_NOT_MOVEABLE", L"1"},
            {L"NOT_MOVEABLE_COLOR", L"0xffbfbfbf"}, {L"MAX_MIX_TIME", L"2.5"}};
        if (withSet)
            expected.emplace_back(L"ACTUAL_STEINSET", L"FIRST");
        EXPECT_EQ(attributes, expected);
    }
}

TEST_F(MahjonggPropertysTest, WithoutACurrentSetAskingForItIsAnError)
{
    const MahjonggPropertys options(renderer);
    // The capture has to exist before the call, because the message is expected in the debug
    // output as well as in the exception.
    Platform::DebugOutputCapture debug;
    try {
        options.GetActualSteinSet();
        // Reached when nothing was thrown. Without this line a call that returned normally would
        // skip the check in the handler.
        ADD_FAILURE() << "no error";
    } catch (const Engine::error& error) {
        EXPECT_EQ(error.message, L"No Steinset set!");
    }
    EXPECT_EQ(debug.Text(), L"No Steinset set!");
}

TEST_F(MahjonggPropertysTest, TheTileSetListKeepsTheFirstSetOfANameAndMakesTheFirstSortingCurrent)
{
    // The two ZETA files differ in the name of their one TYP, which lets the test tell which of
    // them was kept.
    WriteFile(L"zeta.set", "<SET NAME=\"ZETA\"><TYP NAME=\"FIRST\"/></SET>");
    WriteFile(L"zeta2.set", "<SET NAME=\"ZETA\"><TYP NAME=\"SECOND\"/></SET>");
    WriteFile(L"alpha.set", "<SET NAME=\"ALPHA\"/>");
    MahjonggPropertys options(renderer);
    // Connected before the load, so the choice of the current set made during loading is recorded.
    // One entry is expected: the sets that are merely added announce nothing.
    SetChanges changes(options);
    // The list is deliberately out of alphabetical order and has a file that does not exist in the
    // middle. The sets after the missing one must still be loaded.
    options.LoadSteinSets(List({L"zeta.set", L"missing.set", L"zeta2.set", L"alpha.set"},
                               LR"(SCALEMULTEBENE="0.02" MAX_SHIFT="5 12" MIN_SLICES="3" MAX_SLICES="4 12")"));
    // Four entries give two sets: one file is missing and one repeats the name ZETA.
    ASSERT_EQ(options.GetSteinSets().size(), 2u);
    EXPECT_NE(options.GetSteinSets().at(L"ZETA")->GetTyp(L"FIRST"), nullptr);
    // ALPHA is the last entry of the list but sorts before ZETA, so the choice follows the names
    // and not the file order.
    EXPECT_EQ(options.GetActualSteinSet()->GetName(), L"ALPHA");
    EXPECT_EQ(changes.names, std::vector<std::wstring>{L"ALPHA"});

    EXPECT_FLOAT_EQ(options.GetSettings().scaleMultEbene, 0.02f);
    // A pair of numbers gives low and high, and current follows from the slice quality: 5 + (12 -
    // 5) x 1 = 12.
    const Mahjongg::SettingTriple<float>& shift = options.GetMaxShift();
    EXPECT_FLOAT_EQ(shift.current, 12.0f);
    EXPECT_FLOAT_EQ(shift.low, 5.0f);
    EXPECT_FLOAT_EQ(shift.high, 12.0f);
    // A single number fills low and high alike, so MIN_SLICES="3" stays 3 at whatever quality is
    // set.
    const auto& minimum = options.GetMinSlices();
    EXPECT_EQ(std::vector<std::uint32_t>({minimum.current, minimum.low, minimum.high}),
              std::vector<std::uint32_t>({3, 3, 3}));
    const auto& maximum = options.GetMaxSlices();
    EXPECT_EQ(std::vector<std::uint32_t>({maximum.current, maximum.low, maximum.high}),
              std::vector<std::uint32_t>({12, 4, 12}));

    // A later list keeps the current set.
    WriteFile(L"aaa.set", "<SET NAME=\"AAA\"/>");
    // AAA sorts before ALPHA, so picking the first name again would change the current set. The
    // first choice is made just when there is no current set yet.
    options.LoadSteinSets(List({L"aaa.set"}));
    EXPECT_EQ(options.GetActualSteinSet()->GetName(), L"ALPHA");
}

TEST_F(MahjonggPropertysTest, SetFilesBeyondTheLimitAreLoggedAndSkipped)
{
    // The loop runs up to and including the limit, so it writes 65 files, one more than may be
    // loaded. The sets have no NAME, yet 64 of them are expected in the map below, so nameless
    // sets must not fall together under one key.
    for (std::size_t i = 0; i <= MahjonggPropertys::kMaxSetFiles; ++i)
        WriteFile(L"set" + std::to_wstring(i), "<SET/>");
    std::wstring list = L"<L>";
    for (std::size_t i = 0; i <= MahjonggPropertys::kMaxSetFiles; ++i)
        list += L"<STEINSET_FILE FILE_NAME=\"set" + std::to_wstring(i) + L"\"/>";
    MahjonggPropertys options(renderer);
    Engine::LogCapture capture;
    options.LoadSteinSets(TileTest::Parse(list + L"</L>"));
    EXPECT_EQ(options.GetSteinSets().size(), MahjonggPropertys::kMaxSetFiles);
    // The excess is reported in a single message that gives the number of entries found, not one
    // message for each skipped file.
    EXPECT_EQ(TestSupport::LogMessages(capture),
              std::vector<std::wstring>{L"Mahjongg::MahjonggPropertys::LoadSteinSets 65 \"STEINSET_FILE\" entries, "
                                        L"only the first 64 are loaded"});
}

TEST_F(MahjonggPropertysTest, TheSavedSetStaysUnlessTheDefaultsNameAnother)
{
    WriteFile(L"a.set", "<SET NAME=\"A\"/>");
    WriteFile(L"b.set", "<SET NAME=\"B\"/>");
    // Each case loads the saved options and then the defaults into the same object, so a key in
    // the defaults wins over the saved one. In the first case perspective goes from 1 to 0. In the
    // second the empty defaults leave B. In the third A replaces B, and perspective keeps its
    // built-in true. In the last the unknown name is passed over and A stays.
    const struct {
        const wchar_t* saved;
        const wchar_t* defaults;
        const wchar_t* set;
        bool perspective;
    } cases[] = {
        {LR"(<P USE_PERSPECTIVE="1"/>)", LR"(<P USE_PERSPECTIVE="0"/>)", L"A", false},
        {LR"(<P ACTUAL_STEINSET="B" USE_PERSPECTIVE="0"/>)", L"<P/>", L"B", false},
        {LR"(<P ACTUAL_STEINSET="B"/>)", LR"(<P ACTUAL_STEINSET="A"/>)", L"A", true},
        {LR"(<P ACTUAL_STEINSET="UNKNOWN"/>)", L"<P/>", L"A", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(std::wstring(c.saved) + L" " + c.defaults));
        MahjonggPropertys options(renderer);
        // b.set is listed first, yet A becomes current by its name. A result of B below can
        // therefore come only from an ACTUAL_STEINSET key.
        options.LoadSteinSets(List({L"b.set", L"a.set"}));
        options.Load(TileTest::Parse(c.saved));
        options.Load(TileTest::Parse(c.defaults));
        EXPECT_EQ(options.GetActualSteinSet()->GetName(), c.set);
        EXPECT_EQ(options.GetSettings().usePerspective, c.perspective);
    }
}

TEST_F(MahjonggPropertysTest, ChoosingASetSwitchesTheMasksAndAnnouncesIt)
{
    // Both textures are declared in the one list that a.set names, and b.set refers to "b" without
    // a list of its own. They share a picture file but are separate textures, so their masks can
    // differ.
    WriteFile(L"list.tex", "<TEXTURES><TEXTUR2D NAME=\"a\" FILE_NAME=\"face.png\"/>"
                           "<TEXTUR2D NAME=\"b\" FILE_NAME=\"face.png\"/></TEXTURES>");
    files.WritePng(L"face.png", 2, 2);
    WriteFile(L"a.set", "<SET NAME=\"A\"><TEXTURE_FILE FILE_NAME=\"list.tex\"/><TYP NAME=\"K\" TEXTUR_NORMAL=\"a\"/></SET>");
    WriteFile(L"b.set", "<SET NAME=\"B\"><TYP NAME=\"K\" TEXTUR_NORMAL=\"b\"/></SET>");
    MahjonggPropertys options(renderer);
    options.LoadSteinSets(List({L"a.set", L"b.set"}));
    // The locked pointers keep the manager and both textures alive through all steps, so the masks
    // can be read whichever set is current.
    const auto textures = options.GetTextureManager().lock();
    const auto a = textures->GetTexture(L"a").lock();
    const auto b = textures->GetTexture(L"b").lock();
    ASSERT_TRUE(a && b);
    // Made after the load, so the announcement of A as the first current set is not in the names.
    SetChanges changes(options);

    // The steps build on each other and the signal lists accumulate. An unknown name changes
    // neither set, masks nor signals. Choosing B while it is current leaves the masks alone but
    // does announce it again, so listeners cannot take a signal as proof of a change. The last
    // step swaps the masks back.
    const struct {
        const wchar_t* name;
        const wchar_t* current;
        std::uint32_t maskA, maskB;
        std::vector<std::wstring> signals;
    } steps[] = {
        {L"B", L"B", Mahjongg::kInactiveSetSlots, Mahjongg::kActiveSetSlots, {L"B"}},
        {L"UNKNOWN", L"B", Mahjongg::kInactiveSetSlots, Mahjongg::kActiveSetSlots, {L"B"}},
        {L"B", L"B", Mahjongg::kInactiveSetSlots, Mahjongg::kActiveSetSlots, {L"B", L"B"}},
        {L"A", L"A", Mahjongg::kActiveSetSlots, Mahjongg::kInactiveSetSlots, {L"B", L"B", L"A"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(Engine::ToNarrowString(step.name));
        options.SetActualSteinSet(step.name);
        EXPECT_EQ(options.GetActualSteinSet()->GetName(), step.current);
        EXPECT_EQ(a->GetAutoSuspendSlots(), step.maskA);
        EXPECT_EQ(b->GetAutoSuspendSlots(), step.maskB);
        EXPECT_EQ(changes.names, step.signals);
    }
}

// A set not in use reads no texture file until it is chosen, and one chosen before and left
// again holds no pictures decoded for its textures' first use: they are read again from the
// files when it is chosen and drawn. A file of a set missing is reported when the set is chosen.
TEST_F(MahjonggPropertysTest, OnlyTheCurrentSetReadsItsTexturesAndKeepsItsDecodedPictures)
{
    // Each set has its own texture list and uses its texture twice, as the mark overlay and as the
    // normal face, so both links can be checked once the set is chosen.
    for (const char* set : {"a", "b", "c"}) {
        const std::string name(set);
        WriteFile(Engine::ToWideString(name + ".tex"), "<TEXTURES><TEXTUR2D NAME=\"" + name + "\" FILE_NAME=\"" + name +
                                                           ".png\" SUSPEND_ON_CREATE=\"1\"/></TEXTURES>");
        WriteFile(Engine::ToWideString(name + ".set"), "<SET NAME=\"" + name + "\" TEXTUR_MARK=\"" + name +
                                                           "\"><TEXTURE_FILE FILE_NAME=\"" + name +
                                                           ".tex\"/><TYP NAME=\"K\" TEXTUR_NORMAL=\"" + name + "\"/></SET>");
        // c.png is left out on purpose: the load must stay silent about it, and choosing c must
        // report it.
        if (name != "c")
            files.WritePng(Engine::ToWideString(name + ".png"), 4, 4,
                           [](int, int) { return TestSupport::Rgba{10, 20, 30, 255}; });
    }
    MahjonggPropertys options(renderer);
    Engine::LogCapture capture;
    options.LoadSteinSets(List({L"a.set", L"b.set", L"c.set"}));
    // An empty log here shows that loading the list did not try c.png. Set a is current because
    // its name sorts first.
    EXPECT_TRUE(TestSupport::LogMessages(capture).empty());
    const auto textures = options.GetTextureManager().lock();
    const auto a = textures->GetTexture(L"a").lock();
    ASSERT_TRUE(a);
    // The texture of the current set is created suspended, but its picture is already decoded and
    // kept for the first use.
    ASSERT_TRUE(a->IsSuspended());
    EXPECT_TRUE(a->HasKeptPicture());
    // For a set that is not current the texture does not exist at all, and the tile kind's pointer
    // to it is empty, so users of such a set have to expect expired pointers.
    EXPECT_TRUE(textures->GetTexture(L"b").expired());
    EXPECT_TRUE(options.GetSteinSets().at(L"b")->GetTyp(L"K")->GetTexture(Mahjongg::SteinTyp::NORMAL).expired());

    // The picture is replaced after the sets were loaded, its red going from 10 to 200. The pixel
    // read below can then show 200 only if the file is read when the set is chosen.
    files.WritePng(L"b.png", 4, 4, [](int, int) { return TestSupport::Rgba{200, 20, 30, 255}; });
    options.SetActualSteinSet(L"b");
    // Leaving a set drops the kept picture, while the texture object itself lives on, held here by
    // the local pointer.
    EXPECT_FALSE(a->HasKeptPicture());
    const auto b = textures->GetTexture(L"b").lock();
    ASSERT_TRUE(b);
    const std::shared_ptr<SteinSet> setB = options.GetSteinSets().at(L"b");
    // Choosing the set has to link its tile kinds and overlays to the very texture the manager
    // holds under that name, hence the comparison of pointers.
    EXPECT_EQ(setB->GetTyp(L"K")->GetTexture(Mahjongg::SteinTyp::NORMAL).lock(), b);
    EXPECT_EQ(setB->GetOverlay(SteinSet::Overlay::MARK).lock(), b);
    EXPECT_EQ(b->GetAutoSuspendSlots(), Mahjongg::kActiveSetSlots);
    Engine::Texture2D::Color color;
    // Reading a pixel needs the picture, so it proves the file was decoded. The picture has a
    // single colour, which makes the position unimportant. Components run from 0 to 1, so red is
    // scaled back to 200.
    ASSERT_TRUE(b->ReadPixel(color, 1, 2));
    EXPECT_FLOAT_EQ(color[0] * 255.0f, 200.0f);
    EXPECT_TRUE(TestSupport::LogMessages(capture).empty());

    options.SetActualSteinSet(L"c");
    // The log was empty before this choice, so both messages belong to it. The failure is logged
    // rather than thrown, and no texture named c is left in the manager.
    EXPECT_EQ(TestSupport::LogMessages(capture),
              (std::vector<std::wstring>{L"Engine::FileSystems::GetFile c.png not found!",
                                         L"Engine::Texture2D::CreateFromNode Loading failed! "}));
    EXPECT_TRUE(textures->GetTexture(L"c").expired());
}

TEST_F(MahjonggPropertysTest, TheSliceQualityInterpolatesTheSliceSettingsAndAnnouncesAChange)
{
    WriteFile(L"a.set", "<SET NAME=\"A\"/>");
    MahjonggPropertys options(renderer);
    SetChanges changes(options);
    // Without a current set nothing is announced.
    options.LoadSteinSets(TileTest::Parse(LR"(<L MAX_SLICES="4 12" MIN_SLICES="2 6" SLICE_EVERY_N_PIXEL="9 1"/>)"));
    // The values follow the quality even without a set: 4 + (12 - 4) x 0.5 = 8 for the maximum.
    options.SetSliceQuality(0.5f);
    EXPECT_TRUE(changes.names.empty());
    EXPECT_EQ(options.GetMaxSlices().current, 8u);
    // Back to the upper end, so that the first step below is a real change from 12, 6 and 1.
    options.SetSliceQuality(1.0f);
    // This list has no slice attributes and must leave the ranges loaded above as they are. It
    // makes A current, which announces it, so the names are cleared before counting.
    options.LoadSteinSets(List({L"a.set"}));
    changes.names.clear();

    // The steps run in order on one object and the signal counts accumulate. SLICE_EVERY_N_PIXEL
    // runs downwards from 9 to 1, so 0.5 gives 9 - 8 x 0.5 = 5. Repeating 0.5 announces nothing.
    // NaN is ignored and the stored 0 stays. From 0.01 to 0.02 the pixel step goes from 8.92 to
    // 8.84, both truncated to 8: the quality is stored but no signal follows.
    const struct {
        float factor;
        std::uint32_t maxSlices, minSlices, everyNPixel;
        float stored;
        std::size_t signals;
    } steps[] = {
        {0.5f, 8, 4, 5, 0.5f, 1},
        {0.5f, 8, 4, 5, 0.5f, 1},
        // Clamped to [0, 1].
        {3.0f, 12, 6, 1, 1.0f, 2},
        {-2.0f, 4, 2, 9, 0.0f, 3},
        {std::numeric_limits<float>::quiet_NaN(), 4, 2, 9, 0.0f, 3},
        // 4 + 8 x 0.01 = 4.08 and 2 + 4 x 0.01 = 2.04 truncate to what they were; 9 - 0.08 does not.
        {0.01f, 4, 2, 8, 0.01f, 4},
        {0.02f, 4, 2, 8, 0.02f, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.factor);
        options.SetSliceQuality(step.factor);
        EXPECT_EQ(options.GetMaxSlices().current, step.maxSlices);
        EXPECT_EQ(options.GetMinSlices().current, step.minSlices);
        EXPECT_EQ(options.GetSliceEveryNPixel().current, step.everyNPixel);
        EXPECT_FLOAT_EQ(options.GetSliceQuality(), step.stored);
        // A signal depends on the truncated whole numbers, not on the stored quality, so the count
        // can stand still while the quality moves.
        EXPECT_EQ(changes.names.size(), step.signals);
    }
}

} // namespace
