// Every window, prefab, font, text, sound and screen the game looks up by name is in the bundled
// content: a renamed one fails here instead of leaving its screen silently empty.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIText.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/level/TextBoxReason.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/tiles/LevelType.h"
#include "support/TempFolder.h"

namespace {
namespace ContentNames {

// Together these make a table-driven check. Rows lists the names, Found picks the lookup by the
// row's kind, and CheckTheNames gathers the misses into one report, labelled by KindLabel. The
// lookups ask the engine's own managers, which the game's construction fills, so each check builds
// a game first and keeps it alive while it looks. StartOnTheBundledContent gives each check a
// started engine on its own copy of the content.
enum class Kind { Window, WindowText, SubWindow, Prefab, FontStyle, Font, Text, Sound, Menu };

// WindowText: the window's text id with `part` appended; SubWindow: the window `part` of the
// prefab `name`.
struct Row {
    Kind kind;
    std::wstring name;
    // Empty for the other kinds, where Found ignores it. An empty part on a WindowText row means
    // the window's text id is looked up just as it is.
    std::wstring part;
};

using Mahjongg::LevelType;
using Mahjongg::TextBoxReason;

// Built at run time because many names are put together from the level types and text box reasons.
// The order matters only for the report, and a name listed twice would merely be checked twice.
std::vector<Row> Rows()
{
    std::vector<Row> rows;
    // All names of one call share the kind and the part; names that need different parts take
    // separate calls.
    auto add = [&rows](Kind kind, std::initializer_list<const wchar_t*> names, const std::wstring& part = L"") {
        for (const wchar_t* name : names)
            rows.push_back({kind, name, part});
    };
    add(Kind::Menu, {L"HAUPTMENU", L"PROFIL", L"PROFILANLEGEN", L"OPTIONEN", L"STATISTIKEN", L"LEVELSTATISTIKEN",
                     L"HIGHSCOREDETAIL", L"SPIELAUSWAHL", L"VORSCHAU", L"INGAME", L"AUSWERTUNG", L"USE_RESOLUTION",
                     L"ERROR_NO_PROFILES_LEFT", L"ERROR_CHOOSE_PROFILE", L"ERROR_PROFIL_EXISTS"});
    add(Kind::Window,
        {L"DRAW_LEVEL", L"DRAW_LEVEL_HG", L"FOCUS_DUNKEL", L"NP_NAMENSEINGABE", L"PROFILE_PANEL", L"O_HGS", L"O_SETS",
         L"USE_RESOLUTION_LABEL", L"I_NO_MOVES_LEFT", L"I_MOVES_LEFT", L"O_SOUND_SLIDER", L"O_MUSIK_SLIDER",
         L"O_RESOLUTON_SLIDER", L"O_FULLSCREEN", L"NP_TUTORIAL", L"TUT_TUTORIAL", L"H_TUT_AKT", L"O_AUTOZOOM",
         L"O_PERSPECTIVE", L"O_LANGUAGE", L"I_SHOWPLAYABLE", L"SA_CASUAL", L"V_VORSCHAU", L"KATEGORIE_PANEL",
         L"LEVEL_PANEL", L"SA_LEVEL_DETAILS", L"SA_LEVEL_INFOS", L"SA_LEVEL_VORSCHAU", L"HIGHSCORE_PANEL"});
    add(Kind::WindowText, {L"I_POINTS", L"I_TIME", L"I_UNDO_MIX_TIPP", L"A_UNDO_MIX_TIPP", L"HD_LABEL"});
    // The buttons the menu files click to reach the preview screen and to leave it.
    add(Kind::WindowText, {L"O_PREVIEW", L"V_BACK"});
    // The suffix goes to the text id, not to the window's name: a window A_TIME whose text id is X
    // needs the texts X_PASSED and X_FAILED.
    for (const wchar_t* suffix : {L"_PASSED", L"_FAILED"})
        add(Kind::WindowText, {L"I_UNDO_MIX_TIPP", L"A_TIME", L"A_WIN", L"A_UNDO_MIX_TIPP"}, suffix);
    add(Kind::WindowText, {L"A_TIME", L"A_UNDO_MIX_TIPP"}, L"_NOT_WON");
    // Two prefixes with nine counts give 18 windows, from S_STARTED to LS_TIME.
    for (const wchar_t* prefix : {L"S_", L"LS_"}) {
        for (const wchar_t* count :
             {L"STARTED", L"WIN", L"LOST", L"REMOVED_PAIRS", L"UNDO", L"MIX", L"TIPPS", L"ERFOLG", L"TIME"})
            rows.push_back({Kind::WindowText, prefix + std::wstring(count), L""});
    }
    add(Kind::Prefab, {L"PROFIL_BUTTON_PREFAB", L"OPTIONEN_CHOOSE_BACKGROUNDITEM_PREFAB",
                       L"OPTIONEN_CHOOSE_STONESITEM_PREFAB", L"SPIELAUSWAHL_KATEGORIE_BUTTON_PREFAB",
                       L"HIGHSCORE_BUTTON_PREFAB", L"PREVIEW_LEVEL_HG", L"PREVIEW_STONES_HG", L"PHARAOLEVEL_PREFAB"});
    add(Kind::SubWindow, {L"PREVIEW_LEVEL_HG"}, L"PREVIEW_LEVEL");
    add(Kind::FontStyle, {L"PROFIL_I_NORMAL", L"PROFIL_I_MARK", L"PROFIL_A_NORMAL", L"PROFIL_A_MARK", L"LEVEL_I_NORMAL",
                          L"LEVEL_I_MARK", L"LEVEL_A_NORMAL", L"LEVEL_A_MARK", L"AUSWERTUNG_PASSED",
                          L"AUSWERTUNG_FAILED", L"HIGHSCORE_OWN", L"HIGHSCORE_FREMD"});
    add(Kind::Font, {L"PROFIL_I", L"PROFIL_A", L"LEVEL_I", L"LEVEL_A", L"AUSWERTUNG_PASSED", L"AUSWERTUNG_FAILED",
                     L"HIGHSCORE_OWN", L"HIGHSCORE_FREMD"});
    add(Kind::Text, {L"PLAYERNAME"});
    add(Kind::Window, {L"HM_GREETING"});
    // The ids are the game's own constants, so a changed value is checked here without an edit.
    add(Kind::Text, {Mahjongg::PlayerGreeting::kWelcome, Mahjongg::PlayerGreeting::kReturning,
                     Mahjongg::PlayerGreeting::kNobody});
    add(Kind::Sound, {L"KLICK", L"MATCH", L"NO_MATCH", L"MIX", L"TIPP", L"UNDO", L"NO_MOVES", L"END_WIN", L"STAR",
                      L"LOSE", L"BRONZE", L"SILBER", L"GOLD"});
    // The names the game makes per kind of level.
    for (std::int32_t type = LevelType::NORMAL; type < LevelType::END; ++type) {
        const std::wstring kind = LevelType::ToString(type);
        for (const wchar_t* star : {L"A_STAR_TIME_", L"A_STAR_WIN_", L"A_STAR_UNDO_MIX_TIPP_", L"S_TROPHY_"})
            rows.push_back({Kind::Window, star + kind, L""});
        // Each reason is paired with each kind of level, so a new value before END in either
        // enumeration asks for a whole set of further windows.
        for (std::int32_t reason = TextBoxReason::WINMESSAGE1; reason < TextBoxReason::END; ++reason) {
            rows.push_back({Kind::Window,
                            L"I_" + TextBoxReason::ToString(reason) + L"_" + kind,
                            L""});
        }
        // Here the kind is the part, not a piece of the name: there is one A_POINTS window, and
        // its text id gets "_" and the kind appended.
        rows.push_back({Kind::WindowText, L"A_POINTS", L"_" + kind});
        // The ordinary levels' button may go without the kind's name.
        const std::wstring levelButton =
            L"SPIELAUSWAHL_LEVEL_BUTTON_PREFAB" + (type == LevelType::NORMAL ? std::wstring() : L"_" + kind);
        rows.push_back({Kind::Prefab, levelButton, L""});
        // A missing button prefab is reported six times: once for itself and once for each of
        // these five parts.
        for (const wchar_t* part : {L"STARS_NEEDED", L"STARS_EARNED", L"STAR_TIME", L"STAR_TIPPUNDOMIX", L"STAR_WON"})
            rows.push_back({Kind::SubWindow, levelButton, part});
    }
    return rows;
}

const char* KindLabel(Kind kind)
{
    switch (kind) {
    case Kind::Window: return "window";
    case Kind::WindowText: return "window text";
    case Kind::SubWindow: return "prefab part";
    case Kind::Prefab: return "prefab";
    case Kind::FontStyle: return "font style";
    case Kind::Font: return "font";
    case Kind::Text: return "text";
    case Kind::Sound: return "sound";
    case Kind::Menu: return "screen";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "";
}

// The text is there in both languages of the game.
bool HasText(Engine::TextManager& texts, const std::wstring& id)
{
    const std::shared_ptr<Engine::LanguageText> text = texts.GetText(id);
    // The error text stands for an unknown id. It is ruled out first, by pointer, so that entries
    // of its own can't pass for a translation.
    return text != texts.GetErrorText() && text->GetEntry(L"GER") != nullptr && text->GetEntry(L"ENG") != nullptr;
}

bool Found(const Row& row, Engine::MyEngine& engine, Menues::MenuManager& menus, const std::string& sounds)
{
    Engine::GUISystem& gui = *engine.GetGUISystem();
    Engine::FontManager& fonts = *engine.GetFontManager();
    switch (row.kind) {
    case Kind::Window: return gui.FindWindow(row.name) != nullptr;
    case Kind::WindowText: {
        const std::shared_ptr<Engine::GUIWindow> window = gui.FindWindow(row.name);
        // A missing window counts as not found before its text is asked for; the report line is
        // the same for a missing window and a missing text.
        return window && HasText(*engine.GetTextManager(), window->GetText().GetTextId() + row.part);
    }
    case Kind::SubWindow: {
        const std::shared_ptr<Engine::GUIWindow> prefab = gui.GetPrefab(row.name);
        return prefab && prefab->FindSubWindow(row.part) != nullptr;
    }
    case Kind::Prefab: return gui.GetPrefab(row.name) != nullptr;
    case Kind::FontStyle: return fonts.GetFontStyle(row.name) != nullptr;
    // The font comes as a weak pointer, so one that has already expired counts as missing too.
    case Kind::Font: return fonts.GetFont(row.name).lock() != nullptr;
    case Kind::Text: return HasText(*engine.GetTextManager(), row.name);
    case Kind::Sound:
        // A plain text search, not a parse: the name must be the first attribute, one space after
        // the tag. The closing quote belongs to the pattern, so TIPP is not satisfied by an entry
        // called TIPPS. 65001 is the UTF-8 code page.
        return sounds.find("<CUE_ENTRY NAME=\"" + Engine::ToNarrowString(row.name, 65001) + "\"") != std::string::npos;
    case Kind::Menu: return menus.HasMenu(row.name);
    }
    return false;
}

void CheckTheNames(Engine::MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    // Ends the check here on null, since the manager is dereferenced for each row below.
    ASSERT_NE(game.GetMenuManager(), nullptr);
    std::ifstream soundFile("Sounds/sounds.xml", std::ios::binary);
    // If the file can't be opened this is empty, and all thirteen sounds are reported missing. The
    // extra parentheses keep the line from being read as a function declaration.
    const std::string sounds((std::istreambuf_iterator<char>(soundFile)), std::istreambuf_iterator<char>());
    // Misses are collected rather than asserted one by one, so a single run names them all.
    std::string missing;
    for (const Row& row : Rows()) {
        if (!Found(row, engine, *game.GetMenuManager(), sounds))
            missing += std::string(KindLabel(row.kind)) + " " + Engine::ToNarrowString(row.name, 65001) +
                       (row.part.empty() ? "" : " " + Engine::ToNarrowString(row.part, 65001)) + "\n";
    }
    // The child's report is its error stream.
    if (!missing.empty())
        std::fputs(("Not in the content:\n" + missing).c_str(), stderr);
    EXPECT_EQ(missing, "");
}

// The check is a plain function pointer, so it can't capture anything; what it needs comes from
// the engine and the working folder. The content is copied so that the run changes only the
// temporary folder.
void StartOnTheBundledContent(void (*check)(Engine::MyEngine&))
{
    TestSupport::TempFolder folder;
    std::filesystem::copy(VERDALUNE_CONTENT_DIR, folder.Path(), std::filesystem::copy_options::recursive);
    // Without the branding images the game loads without the splash's pause.
    std::filesystem::remove_all(folder.Path() / "branding");
    EngineProcess::OnStartedEngine(folder, check);
}

TEST(ContentNames, EveryNameTheGameLooksUpIsInTheBundledContent)
{
    StartOnTheBundledContent(CheckTheNames);
}

// The game stacks the players' buttons in their list a button's height apart: five, the most
// players there are (a sixth is refused), stay inside the list instead of running over the
// buttons below it.
void CheckThePlayersList(Engine::MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    const std::shared_ptr<Engine::GUIWindow> prefab = engine.GetGUISystem()->GetPrefab(L"PROFIL_BUTTON_PREFAB");
    ASSERT_NE(prefab, nullptr);
    const Engine::QUAD<float> place = prefab->GetActualState().Shape().GetRelativ(0);
    // Index 1 is the vertical coordinate, so this is the distance from the top corner c0 down to
    // c3, as a share of the parent's height.
    const float height = place.c3[1] - place.c0[1];
    // Without this a zero or negative height would pass the next check, however badly the buttons
    // were placed.
    EXPECT_GT(height, 0.0f);
    // The first button's top counts once, then five heights. With a top of 0.05, a height of 0.18
    // ends at 0.95 and fits, while 0.2 ends at 1.05 and fails.
    EXPECT_LE(place.c0[1] + 5.0f * height, 1.0f) << "top " << place.c0[1] << ", height " << height;
}

TEST(ContentNames, FivePlayersFitTheBundledPlayersList)
{
    StartOnTheBundledContent(CheckThePlayersList);
}

} // namespace ContentNames
} // namespace
