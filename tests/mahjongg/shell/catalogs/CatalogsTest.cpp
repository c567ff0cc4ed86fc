// The background and tile-set catalogs: loading, the default, the selection per profile.
#include "mahjongg/shell/BackgroundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/shell/StonesManager.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/SteinSet.h"
#include "misc/ProfilManager.h"
#include "support/CpuRenderer.h"
#include "support/MakeNode.h"
#include "support/TextureFiles.h"

namespace CatalogsTests {

using Engine::XML::Node;
using Manager = Misc::ProfilManager<Misc::BaseProfil>;

using TestSupport::ParseNode;

// Two players, Anna active, and animation lists and tile sets in memory files; the profile file
// is never written.
struct Catalogs {
    // The members are initialised before this body runs, so the files and both profiles exist
    // here. Catalogs read the lists by file name in Init, so a test builds this fixture first.
    Catalogs()
    {
        // One-frame animations are enough, because the tests tell pictures apart by name or by
        // object. Catalog entries refer to these names in ANIMATION and THUMB.
        files.Write(L"pictures.ani", CoreTest::ToBytes(
                                         "<ANIMATIONS><ANIMATION_2D NAME=\"WOOD_PIC\"><FRAME FRAME_SIZE=\"1 1\"/>"
                                         "</ANIMATION_2D><ANIMATION_2D NAME=\"FELT_PIC\"><FRAME FRAME_SIZE=\"1 1\"/>"
                                         "</ANIMATION_2D><ANIMATION_2D NAME=\"SMALL\"><FRAME FRAME_SIZE=\"1 1\"/>"
                                         "</ANIMATION_2D></ANIMATIONS>"));
        // Each set gets a file named after it: "GREEN" gives GREEN.set, holding a set with the
        // NAME "GREEN" and one tile type.
        for (const char* set : {"CLASSIC", "GREEN"}) {
            files.Write(Engine::ToWideString(set) + L".set",
                        CoreTest::ToBytes(std::string("<SET NAME=\"") + set + "\" SIZE=\"10 20\"><TYP NAME=\"K\"/></SET>"));
        }
        // A tile catalog reaches a set in two steps: its SET_FILE names this list, and the list
        // names the .set files.
        files.Write(L"sets.lst", CoreTest::ToBytes("<L><STEINSET_FILE FILE_NAME=\"CLASSIC.set\"/>"
                                                   "<STEINSET_FILE FILE_NAME=\"GREEN.set\"/></L>"));
        // The flag makes the added profile the active one, so Bert joins without it and Anna with
        // it.
        players->AddProfil(false, bert);
        players->AddProfil(true, anna);
    }

    TestSupport::TextureFiles files;
    TestSupport::CpuRenderer renderer;
    std::shared_ptr<Manager> players = std::make_shared<Manager>(5, L"");
    // The profiles are kept here as well as in the manager, so a test can read what was stored in
    // one while the other is active.
    std::shared_ptr<Misc::BaseProfil> anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    std::shared_ptr<Misc::BaseProfil> bert = std::make_shared<Misc::BaseProfil>(L"Bert");
};

// The selections a catalog announced, as "previous>now" names ("-" for none).
struct Selections : SigSlot::has_slots {
    // Connects at once, so it must be built after the catalog but before Init; otherwise the first
    // selection, which Init makes, goes unrecorded.
    template <class Catalog>
    explicit Selections(Catalog& catalog)
    {
        // The slot is a template, so its instance is named from the catalog's own pointer type.
        // That lets one recorder serve backgrounds and tile sets.
        catalog.SelectionChanged.connect(this, &Selections::template onSelected<typename Catalog::ItemPtr>);
    }
    template <class ItemPtr>
    int onSelected(ItemPtr previous, ItemPtr now)
    {
        // With no previous item and "WOOD" now, "-" + ">" + "WOOD" gives "->WOOD"; the dash there
        // stands for none and is not half of an arrow.
        seen.push_back((previous ? previous->GetName() : L"-") + L">" + (now ? now->GetName() : L"-"));
        return 0;
    }
    std::vector<std::wstring> seen;
};

// Joins the names in the order given, each followed by a blank, so a comparison checks order as
// well as content: A and B give "A B ", an empty list gives "".
std::wstring Names(const std::vector<std::shared_ptr<Mahjongg::Background>>& items)
{
    std::wstring names;
    for (const auto& item : items)
        names += item->GetName() + L" ";
    return names;
}

// Each row runs the same path: a name stored in the profile, Init, then the items, the default,
// the selection and what the profile holds afterwards.
TEST(Catalogs, BackgroundEdgeCases)
{
    // No file missing.ani is written, so the rows using this also show that an absent list does
    // not keep the backgrounds from loading.
    const std::wstring lists = L"<ANIMATION_FILE FILE_NAME=\"pictures.ani\"/><ANIMATION_FILE FILE_NAME=\"missing.ani\"/>";
    const struct {
        const char* what;
        std::wstring catalog;
        // Anna's "BACKGROUND" before the catalog is bound; null: none.
        const wchar_t* stored;
        // Expected from both GetAll and GetSelectableItems, in the form Names returns.
        std::wstring items;
        // The catalog's default as a name, which need not belong to an item: "X" stays the default
        // although A gets selected. Without the attribute it becomes the first item's name.
        std::wstring defaultValue;
        // Empty when nothing is selected.
        std::wstring selected;
        // Anna's "BACKGROUND" afterwards.
        std::wstring storedAfter;
    } cases[] = {
        {"no default: the first by name, file order aside",
         L"<BG>" + lists + L"<BACKGROUND NAME=\"B\" ANIMATION=\"WOOD_PIC\"/><BACKGROUND NAME=\"A\"/></BG>", nullptr,
         L"A B ", L"A", L"A", L"A"},
        {"the file's default",
         L"<BG DEFAULT_VALUE=\"B\">" + lists + L"<BACKGROUND NAME=\"A\"/><BACKGROUND NAME=\"B\"/></BG>", nullptr,
         L"A B ", L"B", L"B", L"B"},
        {"the profile's choice wins",
         L"<BG DEFAULT_VALUE=\"B\">" + lists + L"<BACKGROUND NAME=\"A\"/><BACKGROUND NAME=\"B\"/></BG>", L"A",
         L"A B ", L"B", L"A", L"A"},
        {"a stale name falls back to the default, which is written back",
         L"<BG DEFAULT_VALUE=\"B\">" + lists + L"<BACKGROUND NAME=\"A\"/><BACKGROUND NAME=\"B\"/></BG>", L"GONE",
         L"A B ", L"B", L"B", L"B"},
        {"a default the catalog lacks: the first by name",
         L"<BG DEFAULT_VALUE=\"X\"><BACKGROUND NAME=\"C\"/><BACKGROUND NAME=\"A\"/></BG>", L"GONE", L"A C ", L"X",
         L"A", L"A"},
        {"an empty catalog selects nothing", L"<BG DEFAULT_VALUE=\"X\"/>", L"OLD", L"", L"X", L"", L"OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each row, so a name written back by one row cannot become the stored
        // choice of the next.
        Catalogs fixture;
        // Stored before Init, because Init already picks the selection from the profile.
        if (c.stored != nullptr)
            fixture.anna->SetVariable(L"BACKGROUND", c.stored);
        Mahjongg::BackgroundManager backgrounds;
        const Node catalog = ParseNode(c.catalog);
        backgrounds.Init(&catalog, fixture.players);
        EXPECT_EQ(Names(backgrounds.GetAll()), c.items);
        EXPECT_EQ(Names(backgrounds.GetSelectableItems()), c.items);
        EXPECT_EQ(backgrounds.GetDefaultValue(), c.defaultValue);
        const auto& selected = backgrounds.GetSelected();
        EXPECT_EQ(selected ? selected->GetName() : L"", c.selected);
        // The empty catalog rightly has no selection. In the other rows a missing one has already
        // failed the name check above.
        if (selected) {
            EXPECT_TRUE(selected->IsSelected());
        }
        EXPECT_EQ(fixture.anna->GetVariable(L"BACKGROUND"), c.storedAfter);
    }
}

// Runs without profiles, so only loading is tested: duplicates, missing pictures and the Loaded
// signal.
TEST(Catalogs, ItemsKeepTheFirstOfANameAndCopyTheirAnimations)
{
    Catalogs fixture;
    Mahjongg::BackgroundManager backgrounds;
    int loads = 0;
    struct Counter : SigSlot::has_slots {
        int onLoaded()
        {
            ++*count;
            return 0;
        }
        // Has no initial value, so it must be set before the signal can fire.
        int* count;
    } counter;
    counter.count = &loads;
    backgrounds.Loaded.connect(&counter, &Counter::onLoaded);
    // The two WOOD entries differ in both picture and sort number, so it shows if the second
    // replaced the first or was merged into it.
    const Node catalog = ParseNode(L"<BG><ANIMATION_FILE FILE_NAME=\"pictures.ani\"/>"
                                   L"<BACKGROUND NAME=\"WOOD\" SORT_ID=\"2\" ANIMATION=\"WOOD_PIC\" THUMB=\"SMALL\"/>"
                                   L"<BACKGROUND NAME=\"WOOD\" SORT_ID=\"9\" ANIMATION=\"FELT_PIC\"/>"
                                   L"<BACKGROUND NAME=\"FELT\" ANIMATION=\"FELT_PIC\"/>"
                                   L"<BACKGROUND NAME=\"THUMB_ONLY\" THUMB=\"SMALL\"/>"
                                   L"<BACKGROUND NAME=\"UNKNOWN\" ANIMATION=\"NO_SUCH\"/></BG>");
    backgrounds.Init(&catalog, nullptr);
    // One signal for the whole Init, not one for each background.
    EXPECT_EQ(loads, 1);
    // The fallback goes one way: FELT has no THUMB and shows its picture as thumbnail, while
    // THUMB_ONLY gets no picture from its thumbnail. "-" stands for none.
    const struct {
        const wchar_t* name;
        const wchar_t* picture;
        const wchar_t* thumbnail;
    } cases[] = {
        {L"WOOD", L"WOOD_PIC", L"SMALL"},
        {L"FELT", L"FELT_PIC", L"FELT_PIC"},
        {L"THUMB_ONLY", L"-", L"SMALL"},
        {L"UNKNOWN", L"-", L"-"},
    };
    // A copied animation keeps its name, so the name tells which registered one it came from.
    const auto nameOf = [](const std::shared_ptr<Engine::Animation2D>& animation) {
        return animation ? animation->GetName() : std::wstring(L"-");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.name));
        const auto item = backgrounds.Get(c.name);
        ASSERT_TRUE(item);
        EXPECT_EQ(nameOf(item->GetAnimation()), c.picture);
        EXPECT_EQ(nameOf(item->GetThumbnail()), c.thumbnail);
    }
    // 2 is the first entry's number; the duplicate carried 9.
    EXPECT_EQ(backgrounds.Get(L"WOOD")->GetSortId(), 2);
    // A copy of its own: the registered animation is another object.
    EXPECT_NE(backgrounds.Get(L"WOOD")->GetAnimation(),
              Engine::MyEngine::Instance().GetAnimationManager()->Get(L"WOOD_PIC"));
    // Loading nothing new announces nothing.
    backgrounds.Load(ParseNode(L"<BG><BACKGROUND NAME=\"WOOD\"/></BG>"));
    EXPECT_EQ(loads, 1);
}

// The picture goes behind the board; a background without one, or a selection repeated, leaves
// the window as it is, and the signal comes every time.
TEST(Catalogs, SelectingABackgroundDressesTheBackgroundWindow)
{
    Catalogs fixture;
    Engine::GUISystem& system = *Engine::MyEngine::Instance().GetGUISystem();
    // The window must exist before Init, whose first selection puts the picture into it.
    system.Load(ParseNode(L"<GUI><WINDOW NAME=\"DRAW_BACKGROUND\"/></GUI>"));
    const std::shared_ptr<Engine::GUIWindow> window = system.FindWindow(L"DRAW_BACKGROUND");
    ASSERT_TRUE(window);
    // Looks the animation up anew on each call, so every check sees the window's present state.
    const auto layer = [&](Engine::GUIAnimKind::Enumeration kind) {
        return window->GetActualState().Layer(kind).GetAnimations(0)[0];
    };

    Mahjongg::BackgroundManager backgrounds;
    Selections selections(backgrounds);
    const Node catalog = ParseNode(L"<BG DEFAULT_VALUE=\"WOOD\"><ANIMATION_FILE FILE_NAME=\"pictures.ani\"/>"
                                   L"<BACKGROUND NAME=\"WOOD\" ANIMATION=\"WOOD_PIC\"/>"
                                   L"<BACKGROUND NAME=\"THUMB_ONLY\" THUMB=\"SMALL\"/></BG>");
    backgrounds.Init(&catalog, fixture.players);
    const auto wood = backgrounds.Get(L"WOOD");
    // Both layers share the background's own animation object, not further copies.
    EXPECT_EQ(layer(Engine::GUIAnimKind::NORMAL), wood->GetAnimation());
    EXPECT_EQ(layer(Engine::GUIAnimKind::MARK), wood->GetAnimation());

    // Selected again: no OnSelected puts the picture back.
    window->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).SetAnimation(nullptr);
    backgrounds.SetSelected(wood);
    EXPECT_EQ(layer(Engine::GUIAnimKind::NORMAL), nullptr);

    backgrounds.SelectByName(L"THUMB_ONLY");
    EXPECT_FALSE(wood->IsSelected());
    // Checked on the MARK layer, since the NORMAL one was emptied by hand above and could not show
    // whether the picture stayed.
    EXPECT_EQ(layer(Engine::GUIAnimKind::MARK), wood->GetAnimation()) << "nothing to show: the window stays";
    EXPECT_EQ(fixture.anna->GetVariable(L"BACKGROUND"), L"THUMB_ONLY");
    // Init, the repeat and the change give one entry each; the repeat appears as "WOOD>WOOD".
    EXPECT_EQ(selections.seen, (std::vector<std::wstring>{L"->WOOD", L"WOOD>WOOD", L"WOOD>THUMB_ONLY"}));
}

// The selection follows the active profile; selecting writes into the active one only.
TEST(Catalogs, TileSetsFollowTheActiveProfile)
{
    Catalogs fixture;
    const auto options = std::make_shared<Mahjongg::MahjonggPropertys>(fixture.renderer);
    // Stored before Bert becomes active, so the later switch finds a choice that differs from the
    // default.
    fixture.bert->SetVariable(L"STONES", L"GREEN_TILES");
    Mahjongg::StonesManager stones(options);
    Selections selections(stones);
    // NO_SET is a valid item whose set no file defines, so it can be selected without there being
    // tiles for it.
    const Node catalog = ParseNode(L"<STN DEFAULT_VALUE=\"CLASSIC_TILES\"><SET_FILE FILE_NAME=\"sets.lst\"/>"
                                   L"<SET_FILE FILE_NAME=\"missing.lst\"/>"
                                   L"<STONES NAME=\"CLASSIC_TILES\" SET=\"CLASSIC\"/>"
                                   L"<STONES NAME=\"GREEN_TILES\" SET=\"GREEN\"/>"
                                   L"<STONES NAME=\"NO_SET\" SET=\"ABSENT\"/></STN>");
    stones.Init(&catalog, fixture.players);
    // Gives the name of the set in the options, not of the catalog's item: the item CLASSIC_TILES
    // leads to the set CLASSIC.
    const auto actual = [&] { return options->GetActualSteinSet() ? options->GetActualSteinSet()->GetName() : L""; };
    EXPECT_EQ(actual(), L"CLASSIC");
    EXPECT_EQ(fixture.anna->GetVariable(L"STONES"), L"CLASSIC_TILES");

    // The switch alone moves the selection: Bert's stored name is looked up and its set handed to
    // the options.
    fixture.players->SetActiveProfil(fixture.bert);
    EXPECT_EQ(stones.GetSelected()->GetName(), L"GREEN_TILES");
    EXPECT_EQ(actual(), L"GREEN");

    // A set the options do not hold changes nothing there.
    stones.SelectByName(L"NO_SET");
    EXPECT_EQ(actual(), L"GREEN");
    // The choice is stored even though the options kept their old set.
    EXPECT_EQ(fixture.bert->GetVariable(L"STONES"), L"NO_SET");
    EXPECT_EQ(fixture.anna->GetVariable(L"STONES"), L"CLASSIC_TILES");

    fixture.players->SetActiveProfil(fixture.anna);
    EXPECT_EQ(actual(), L"CLASSIC");
    // No profile: the selection stays.
    fixture.players->SetActiveProfil(nullptr);
    EXPECT_EQ(stones.GetSelected()->GetName(), L"CLASSIC_TILES");
    // Init and three changes make four entries; dropping the active profile adds none.
    EXPECT_EQ(selections.seen, (std::vector<std::wstring>{L"->CLASSIC_TILES", L"CLASSIC_TILES>GREEN_TILES",
                                                          L"GREEN_TILES>NO_SET", L"NO_SET>CLASSIC_TILES"}));
    // Unbound, a selection reaches no profile.
    stones.SetProfilManager(nullptr);
    // Bert's profile holds NO_SET by now, so a catalog still bound would leave CLASSIC_TILES here.
    fixture.players->SetActiveProfil(fixture.bert);
    EXPECT_EQ(stones.GetSelected()->GetName(), L"CLASSIC_TILES");
}

// A stale name falls back to the default; when that is selected already nothing changes, so the
// stale name stays in the profile.
TEST(Catalogs, AStaleNameStaysWhenTheDefaultIsSelectedAlready)
{
    Catalogs fixture;
    Mahjongg::BackgroundManager backgrounds;
    const Node catalog = ParseNode(L"<BG DEFAULT_VALUE=\"B\"><BACKGROUND NAME=\"A\"/><BACKGROUND NAME=\"B\"/></BG>");
    // Anna has nothing stored, so the default B is selected before Bert's stale name comes into
    // play.
    backgrounds.Init(&catalog, fixture.players);
    ASSERT_EQ(backgrounds.GetSelected()->GetName(), L"B");
    fixture.bert->SetVariable(L"BACKGROUND", L"GONE");
    fixture.players->SetActiveProfil(fixture.bert);
    EXPECT_EQ(backgrounds.GetSelected()->GetName(), L"B");
    // Unlike the stale name in BackgroundEdgeCases, which Init met with nothing selected yet:
    // there, choosing the default was a change and was written back.
    EXPECT_EQ(fixture.bert->GetVariable(L"BACKGROUND"), L"GONE");
    // Chosen through the catalog, the name is written.
    backgrounds.SelectByName(L"A");
    EXPECT_EQ(fixture.bert->GetVariable(L"BACKGROUND"), L"A");
}

} // namespace CatalogsTests
