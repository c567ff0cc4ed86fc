// The options screen's picture choices and the confirmation of a display mode on trial, over
// stub screens of a test menu file. The engine lives once per process, so the checks run in a
// child process.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "GuiSnippets.h"
#include "ModeTrial.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/TagComponentWeak.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/BackgroundManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/StonesManager.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"
#include "support/TempFolder.h"

namespace {
namespace OptionsChoices {

using Engine::MyEngine;

// All three screens share the one GUI file, so the windows the checks look up are found whichever
// screen is active.
const std::string kMenus = GuiSnippets::Menus("HAUPTMENU", "options.gui", {"HAUPTMENU", "OPTIONEN", "USE_RESOLUTION"});

// The background buttons show their picture through a layer block; the tile-set buttons have
// none, so theirs goes onto the NORMAL layer only.
std::string Windows()
{
    using namespace GuiSnippets;
    // The two prefab names are the ones the options screen looks for when it fills O_HGS and
    // O_SETS. WithoutThePrefabTheFillStops finds the background prefab's name in this string and
    // swaps it, so the name has to stay in here literally.
    return "<GUI><PREFAB>" +
           Window("OPTIONEN_CHOOSE_BACKGROUNDITEM_PREFAB",
                  Params(kWhole, {"DEFAULT"}, " ANI_NORMAL=\"TEX_NORMAL\"",
                         "<TEXTURE_GOALS><TEXTURE_GOAL NAME=\"TEX_NORMAL\"/></TEXTURE_GOALS>")) +
           Window("OPTIONEN_CHOOSE_STONESITEM_PREFAB", Params(kWhole)) + "</PREFAB>" +
           ChoosePanel("O_HGS", {"0", "0", "0.5", "0.3"}) + ChoosePanel("O_SETS", {"0", "0.4", "0.5", "0.7"}) +
           Window("USE_RESOLUTION_LABEL",
                  Params({"0", "0.8", "1", "0.9"}, {"DEFAULT"}, "", "", "<TEXT_PARAM TEXT_ID=\"USE_RESOLUTION_LABEL\"/>")) +
           "</GUI>";
}

// The braces take the seconds left of the trial as a whole number; CheckTheTrial builds the same
// sentence to compare with.
const std::string kTexts = GuiSnippets::Texts({
    {"USE_RESOLUTION_LABEL", "Keep this mode? {} s"},
});

// FELT has no "THUMB": its button shows its own picture.
constexpr const char* kAnimations = R"(<ANIMATIONS>
	<ANIMATION_2D NAME="WOOD_PIC"><FRAME FRAME_SIZE="1 1"/></ANIMATION_2D>
	<ANIMATION_2D NAME="WOOD_THUMB"><FRAME FRAME_SIZE="1 1"/></ANIMATION_2D>
	<ANIMATION_2D NAME="FELT_PIC"><FRAME FRAME_SIZE="1 1"/></ANIMATION_2D>
	<ANIMATION_2D NAME="SET_THUMB"><FRAME FRAME_SIZE="1 1"/></ANIMATION_2D>
</ANIMATIONS>)";

// WOOD stands before FELT here although the buttons are expected in name order, so a fill in file
// order would be noticed. WOOD has both a picture and a thumbnail, which lets the checks tell the
// two apart.
constexpr const char* kBackgrounds = R"(<BACKGROUNDS DEFAULT_VALUE="WOOD">
	<ANIMATION_FILE FILE_NAME="pictures.ani"/>
	<BACKGROUND NAME="WOOD" ANIMATION="WOOD_PIC" THUMB="WOOD_THUMB"/>
	<BACKGROUND NAME="FELT" ANIMATION="FELT_PIC"/>
</BACKGROUNDS>)";

// SET_THUMB is defined in pictures.ani, which the backgrounds' list names; this list names no
// animation file of its own.
constexpr const char* kStones = R"(<STONES_LIST>
	<STONES NAME="CLASSIC" SET="CLASSIC" THUMB="SET_THUMB"/>
</STONES_LIST>)";

void WriteContent(const TestSupport::TempFolder& folder)
{
    folder.Write("menu.mnu", kMenus);
    folder.Write("options.gui", Windows());
    folder.Write("texte.lng", kTexts);
    folder.Write("pictures.ani", kAnimations);
    folder.Write("backgrounds.bg", kBackgrounds);
    folder.Write("Stones.stn", kStones);
}

// Null both when no window has that name and when the window is not a choose panel.
std::shared_ptr<Engine::GUIChoosePanel> Panel(const wchar_t* name)
{
    return std::dynamic_pointer_cast<Engine::GUIChoosePanel>(MyEngine::Instance().GetGUISystem()->FindWindow(name));
}

// Reads the first picture without a check, so the button's NORMAL layer must already have been
// given one.
const std::shared_ptr<Engine::Animation2D>& Picture(const Engine::GUIWindow& button)
{
    return button.GetActualState().Layer(Engine::GUIAnimKind::NORMAL).GetAnimations(0)[0];
}

// The selections a catalog announced.
struct Selections : SigSlot::has_slots {
    // Counts calls and ignores the items, so selecting the item that is already selected counts
    // too.
    int onSelected(Mahjongg::BackgroundManager::ItemPtr, Mahjongg::BackgroundManager::ItemPtr)
    {
        ++count;
        return 0;
    }
    int count = 0;
};

void CheckTheChoices(MyEngine&)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    const auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    // Anna is made the active player, because a chosen background is stored in the active player's
    // variables, which the checks below read back.
    game.GetProfilManager()->AddProfil(true, anna);
    Mahjongg::BackgroundManager& backgrounds = *game.GetBackgrounds();
    // Nothing is stored for Anna yet, so this is the list's DEFAULT_VALUE.
    ASSERT_EQ(backgrounds.GetSelected()->GetName(), L"WOOD");

    // Entered twice: rebuilt, and connected once.
    for (int entry = 0; entry < 2; ++entry) {
        // Going to the main menu in between makes the second OPTIONEN a new entry. A fill that did
        // not clear the panel would leave four buttons, and a second connection would show below
        // as two selections for one click.
        menus.SetActiveMenu(L"HAUPTMENU", 0.0);
        menus.SetActiveMenu(L"OPTIONEN", 0.0);
    }
    const auto hgs = Panel(L"O_HGS");
    ASSERT_NE(hgs, nullptr);
    std::vector<std::wstring> names;
    for (const auto& entry : hgs->GetEntries())
        names.push_back(entry->GetText().GetText());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"FELT", L"WOOD"})) << "name order, one button each";
    ASSERT_EQ(hgs->GetEntries().size(), 2u);
    const std::shared_ptr<Engine::GUIWindow> felt = hgs->GetEntries()[0];
    const std::shared_ptr<Engine::GUIWindow> wood = hgs->GetEntries()[1];
    EXPECT_EQ(hgs->GetSelectedWindow(), wood) << "the selected item's button";

    // The pictures: the thumbnail, else the item's own picture; on the block and the layer.
    const auto feltItem = backgrounds.Get(L"FELT");
    const auto woodItem = backgrounds.Get(L"WOOD");
    // Without this a missing picture would pass the next comparison, as null equals null.
    ASSERT_NE(feltItem->GetAnimation(), nullptr);
    EXPECT_EQ(Picture(*felt), feltItem->GetAnimation());
    EXPECT_EQ(Picture(*wood), woodItem->GetThumbnail());
    // Rules out that thumbnail and picture are the same object, which would make the line above
    // prove nothing.
    EXPECT_NE(Picture(*wood), woodItem->GetAnimation());
    EXPECT_EQ(wood->GetTextureGoals().at(L"TEX_NORMAL")->GetAnimations(0)[0], woodItem->GetThumbnail());
    // Button and item point at each other.
    using ButtonTag = Engine::TagComponentWeak<Engine::GUIWindow>;
    EXPECT_EQ(woodItem->GetComponent<ButtonTag>()->GetTag(), wood);
    const auto sets = Panel(L"O_SETS");
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->GetEntries().size(), 1u);
    EXPECT_EQ(Picture(*sets->GetEntries()[0]), game.GetStones()->Get(L"CLASSIC")->GetThumbnail());

    // The panel's own way: a move of its selection.
    hgs->SelectWindow(felt);
    // The panel moved from WOOD to FELT, and that alone has to reach both the catalog and the
    // player's stored choice.
    EXPECT_EQ(backgrounds.GetSelected()->GetName(), L"FELT");
    EXPECT_EQ(anna->GetVariable(L"BACKGROUND"), L"FELT");

    // Declared after the game, so it is destroyed first, while the catalog it is connected to
    // still exists.
    Selections selections;
    backgrounds.SelectionChanged.connect(&selections, &Selections::onSelected);
    // The rows depend on their order: FELT is selected before the first, so clicking WOOD is a
    // change; in the second WOOD is already selected, so the stored value must stay as it was.
    const struct {
        const char* what;
        std::shared_ptr<Engine::GUIWindow> click;
        std::wstring selected;
        std::wstring stored;
    } cases[] = {
        {"another picture is selected and stored", wood, L"WOOD", L"WOOD"},
        {"the selected picture again writes nothing", wood, L"WOOD", L"UNTOUCHED"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // A marker that no selection would write: if it is still there after the click, nothing
        // was stored. Leaving WOOD in place would hide a needless write in the second row.
        anna->SetVariable(L"BACKGROUND", L"UNTOUCHED");
        selections.count = 0;
        std::shared_ptr<Engine::GUIWindow> chosen = row.click;
        // Emitted directly instead of through SelectWindow, so the handler runs for the button of
        // the selected item as well.
        hgs->signalSelected.emit(hgs.get(), chosen, 0u);
        EXPECT_EQ(selections.count, 1) << "one connection, one selection";
        EXPECT_EQ(backgrounds.GetSelected()->GetName(), row.selected);
        EXPECT_EQ(anna->GetVariable(L"BACKGROUND"), row.stored);
    }
    // A later fill's button replaces the item's.
    menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    menus.SetActiveMenu(L"OPTIONEN", 0.0);
    // The local pointer keeps the old button alive, so the weak tag cannot have run out by itself
    // and the new button cannot reuse the old address. The tags differ only if the fill set a new
    // one.
    EXPECT_NE(woodItem->GetComponent<ButtonTag>()->GetTag(), wood);
}

TEST(OptionsChoices, PicturesOfBothCatalogsConnectedOnceAndChosen)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheChoices);
}

// A catalog with items but no prefab leaves the panel as it was.
void CheckNoPrefab(MyEngine&)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    const auto hgs = Panel(L"O_HGS");
    ASSERT_NE(hgs, nullptr);
    // With an empty catalog the panel would be empty anyway and the check below would say nothing
    // about the prefab.
    ASSERT_FALSE(game.GetBackgrounds()->GetAll().empty());
    game.GetMenuManager()->SetActiveMenu(L"OPTIONEN", 0.0);
    EXPECT_TRUE(hgs->GetEntries().empty());
    EXPECT_EQ(Panel(L"O_SETS")->GetEntries().size(), 1u) << "the other list is filled all the same";
}

TEST(OptionsChoices, WithoutThePrefabTheFillStops)
{
    TestSupport::TempFolder folder;
    WriteContent(folder);
    std::string windows = Windows();
    const std::string prefab = "OPTIONEN_CHOOSE_BACKGROUNDITEM_PREFAB";
    // If Windows() ever stops containing the name, find returns npos and replace throws
    // std::out_of_range, so the test fails instead of running on unchanged windows.
    windows.replace(windows.find(prefab), prefab.size(), "SOMETHING_ELSE");
    folder.Write("options.gui", windows);
    EngineProcess::OnStartedEngine(folder, CheckNoPrefab);
}

// The trial against a recorded history: main menu, options, the confirmation screen. Kept, it
// goes back past the options; rejected or run out, to them. With the loops on workers the
// screen changes at the update step's start.
void CheckTheTrial(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Engine::Display& display = *engine.GetDisplay();
    // A copy, so every row can return to the starting mode after the trial has changed the current
    // one.
    const Engine::DisplayModeFullscreen first = display.GetCurrentMode();
    Engine::DisplayModeFullscreen trial = ModeTrial::HalfSizeWindow(first);
    const std::shared_ptr<Engine::GUIWindow> label = engine.GetGUISystem()->FindWindow(L"USE_RESOLUTION_LABEL");
    ASSERT_NE(label, nullptr);
    enum End { KEEP, REJECT, EXPIRE };
    const struct {
        const char* what;
        End end;
        bool deferred;
        std::wstring screen;
    } cases[] = {
        {"kept", KEEP, false, L"HAUPTMENU"},       {"rejected", REJECT, false, L"OPTIONEN"},
        {"expired", EXPIRE, false, L"OPTIONEN"},   {"kept, workers", KEEP, true, L"HAUPTMENU"},
        {"rejected, workers", REJECT, true, L"OPTIONEN"}, {"expired, workers", EXPIRE, true, L"OPTIONEN"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        display.SetMode(first, false, false);
        // Builds the history anew for each row. From the confirmation screen, one step back is
        // OPTIONEN and two steps back is HAUPTMENU, the two screens the rows expect.
        for (const wchar_t* screen : {L"HAUPTMENU", L"OPTIONEN", L"USE_RESOLUTION"})
            menus.SetActiveMenu(screen, 0.0);
        display.SetMode(trial, true, false);
        ASSERT_TRUE(display.IsConfirmRunning());
        // Switched on only after the setup, so the screen changes above take effect at once even
        // in the workers' rows. It is switched off again at the end of the row for the same
        // reason.
        Engine::LoopChanges::SetDeferred(row.deferred);
        const float full = display.GetBaseParams().confirmTime;
        float step = 1.0f;
        display.Update(step);
        if (row.deferred) {
            EXPECT_EQ(label->GetText().GetText(), L"") << "the label waits for the update step";
            Engine::LoopChanges::Update().ApplyPending();
        }
        // One second has passed, and the cast drops any fraction: a confirmTime of 10 would give
        // "Keep this mode? 9 s".
        EXPECT_EQ(label->GetText().GetText(),
                  L"Keep this mode? " + std::to_wstring(static_cast<int>(full - 1.0f)) + L" s");
        // Emptied for the next row: the workers' rows expect an empty label before the update
        // step, and the text of an earlier row must not pass for a new one.
        label->GetText().SetText(L"", false);
        if (row.end == EXPIRE) {
            // One second is already used up, so the full time again is more than what is left and
            // the trial surely runs out.
            float rest = full;
            display.Update(rest);
        } else {
            menus.ThrowEvent(row.end == KEEP ? L"USE_RESOLUTION" : L"RESET_RESOLUTION");
        }
        // The trial itself ends at once in every row; with the loops on workers only the change of
        // screen waits.
        EXPECT_FALSE(display.IsConfirmRunning());
        if (row.deferred) {
            EXPECT_EQ(menus.GetActiveMenuName(), L"USE_RESOLUTION") << "the change waits for the update step";
            Engine::LoopChanges::Update().ApplyPending();
        }
        EXPECT_EQ(menus.GetActiveMenuName(), row.screen);
        Engine::LoopChanges::SetDeferred(false);
        // Comes after deferring is switched off, so that no pending mode change is carried into
        // the next row's setup.
        display.RunPendingModeChange();
    }
}

TEST(OptionsChoices, ATrialKeptRejectedOrRunOutLeavesTheConfirmationThroughTheHistory)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheTrial);
}

} // namespace OptionsChoices
} // namespace
