#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/CursorAction.h"
#include "engine/engine/resources/PlayerFile.h"
#include "mahjongg/level/TextBoxReason.h"
#include "mahjongg/shell/HudScreens.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/PlayerGreeting.h"
#include "mahjongg/shell/PreviewCache.h"
#include "mahjongg/tiles/LevelType.h"
#include "platform/kernel/Clock.h"

namespace Engine {
class Cursor;
class GUICursorEventProcessed;
class GUIChoosePanel;
class Animation2D;
class DisplayModeFullscreen;
class GUIWindow;
class Texture2D;
class IRenderer;
class KeyState;
class ProcessedList;
namespace XML {
class Node;
}
class MyEngine;
class Cursor;
class ProcessedList;
class Texture2D;
class Timer;
class TimerSlot;
}
namespace Misc {
class BaseProfil;
class Category;
class MusicManager;
class SplashScreen;
template <class Profil>
class FullscreenWindow;
template <class Profil>
class LanguageSwitch;
template <class Profil>
class ProfilManager;
template <class Profil>
class Resolution;
template <class Profil>
class TutorialSwitch;
template <class Profil>
class VolumeSlider;
}

namespace Menues {
class MenuManager;
}

namespace Tutorial {
class TutorialManager;
} // namespace Tutorial

namespace Mahjongg {

class BackgroundManager;
class BaseLevel;
struct LevelDescription;
class MahjonggLevelCategories;
class MahjonggPropertys;
class Stein;
class StonesManager;
template <class Profil>
class AutoZoom;
template <class Profil>
class CasualModeValueManagement;
template <class Profil>
class Perspective;
template <class Profil>
class ShowPlayable;
class WidgetsScreen;

// The game. For now it draws its frame and does its per-frame update on the engine's render and
// update signals, drives the texture auto-suspend, shows the splash screen while it loads the
// input controls, the cursor and the menu music, and keeps the game options with the tile sets
// (saved at the end); the rest of the content and the game's managers come with the game shell.
class MahjonggGame : public SigSlot::has_slots {
public:
    // First real-time check after construction, then every period; seconds.
    static constexpr double kFirstSuspendCheck = 5.0;
    static constexpr double kSuspendCheckPeriod = 0.5;
    // The longest step the update timer reports after a stall; seconds.
    static constexpr double kMaxUpdateStep = 0.5;
    // How long the splash screen shows each image of the folder "branding"; seconds.
    static constexpr double kBrandingSeconds = 2.0;

    // showPlayable: also create the show-playable option. Needs the engine's renderer (throws
    // Engine::error as the engine does when there is none). Textures that are only in
    // auto-suspend slot 30 are never suspended for idleness while the game runs. A close or a
    // quit while it loads stops the engine; the loading then ends before its next step or file,
    // and what it did not read is neither built nor saved.
    explicit MahjonggGame(const bool& showPlayable);
    ~MahjonggGame() override;
    MahjonggGame(const MahjonggGame&) = delete;
    MahjonggGame& operator=(const MahjonggGame&) = delete;

    // One frame: begin, clear to grey, the default GUI system's windows, the statistics overlay,
    // the sprite flush, end, present.
    // Both return 0, so the emission goes on.
    int onRender(Engine::Timer& timer);
    // The sound back-end's update with the update timer's step, the default GUI system's, the
    // menus', the tutorials', the menu music's, then the running level's (built first when the
    // board screen was entered) between the board's hiding and the in-game display, then a
    // refresh asked for by a display-mode change.
    int onUpdate(Engine::Timer& timer);
    // Entering a screen fills it: the profile choice, the new player's temporary profile.
    int onMenuChanged(const std::wstring& now, const std::wstring& old);
    // The named events of the menu files: the start screen's end picks the first screen by the
    // players, "START_GAME" starts the current kind's active level when it is open, "DELETE_ACTIVE_PROFIL" deletes the active player and refills the profile panel,
    // "SHOW_GAME_TUTORIAL" the board with its strip again, "MIX", "TIPP", "UNDO" and "REDO" work
    // the running level with their sounds, "USE_RESOLUTION" keeps and "RESET_RESOLUTION"
    // rejects a display mode on trial, "EXIT" ends the game, "RESET_TUTORIALS" shows every strip
    // again. Others are ignored. Returns 0.
    int onMenuEvent(const std::wstring& event);
    // Without the focus the screen dims through "FOCUS_DUNKEL" and game time stands still
    // (bit 0 of the update timer's pause word, changed at the update step's start); the
    // real-time slots run on. Returns 0.
    int onFocusChanged(const bool& hasFocus);
    // Before a menu action starts: "START_" + kind chooses the level kind, "RESTART" starts the
    // kind's last level again (refused when none was started), the profile screens' guards and
    // the new player's creation. allow arrives true; a refused profile action shows the screen
    // that says why. Returns 0.
    int onMenuActionStart(const std::wstring& action, bool& allow);
    // A screen has finished appearing: "AUSWERTUNG" after a level's end shows the evaluation.
    // Returns 0.
    int onMenuActivated(const std::wstring& menu);
    // The click sound on every primary click anywhere; the event goes on. Returns 0.
    int onCursorAction(Engine::Cursor& cursor, const Engine::CursorAction::Enumeration& action,
                       Engine::ProcessedList& processed);

    // The active player's name into "$(PLAYER_NAME)"; an empty profile leaves it. Returns 0.
    int onActiveProfilChanged(std::shared_ptr<Misc::BaseProfil> now, std::shared_ptr<Misc::BaseProfil> old);
    // One button per player, cloned from "PROFIL_BUTTON_PREFAB" into "PROFILE_PANEL", in the
    // players' order; nothing without the panel or the prefab.
    void FillProfilePanel();
    // The active player's button in the "PROFIL_A" look, scrolled into view; the others in the
    // "PROFIL_I" look.
    void HighlightActiveProfile();
    // The clicked button's player becomes the active one; a button without its player is
    // ignored. Returns 0.
    int onProfileButtonClicked(Engine::GUIWindow* button, const Engine::CursorAction::Enumeration& action);
    // The "SUSPEND" slot of the update timer, on real time: refreshes the shared tick count and
    // asks every auto-suspending texture to check its idle time, unless the process lagged by a
    // second or more. Suspending frees device textures, so with the loops on workers the check
    // runs at the start of the next render step; at once otherwise. While a level runs, the
    // board's detail follows the render rate (lowest at 20 frames per second, highest at 40).
    // Returns 0.
    int onSuspendTimer(Engine::TimerSlot& slot, double overshoot);

    // The game options, shared with the option values and, later, the levels.
    const std::shared_ptr<MahjonggPropertys>& GetOptions() const { return m_options; }
    // The players: "profile.prf" in the save folder, read when the game starts and written when
    // it ends.
    const std::shared_ptr<Misc::ProfilManager<Misc::BaseProfil>>& GetProfilManager() const { return m_profilManager; }

    // The level categories of a type (NORMAL, DRAGON or PHARAO); empty when the category file has
    // none for it.
    const std::shared_ptr<Misc::Category>& GetLevelCategories(std::int32_t type) const;
    // The running level and its windows; null before the game has started one.
    const LevelStarter* GetLevelStarter() const { return m_levelStarter.get(); }

    // The item last started of a kind; empty before the first.
    std::shared_ptr<MahjonggLevelCategories> GetSelectedLevelItem(LevelType::Enumeration kind) const;
    LevelType::Enumeration GetCurrentKind() const { return m_currentKind; }
    // The catalogs; empty until the game has loaded them.
    const std::shared_ptr<BackgroundManager>& GetBackgrounds() const { return m_backgrounds; }
    const std::shared_ptr<StonesManager>& GetStones() const { return m_stones; }
    // The screens; none without menu files.
    const std::shared_ptr<Menues::MenuManager>& GetMenuManager() const { return m_menuManager; }

    // The level start, the running level's signals and the board's input (MahjonggGameLevel.cpp).
    // The item becomes the selected level of the current kind and starts anew: a fresh game
    // statistic, the old level gone before the new one is built by the description's kind, the
    // show-playable option reset for the level, the in-game time running, the level's own
    // tutorial strip asked for (its name kept in the description), the HUD told the moves, the
    // game connected to the new level's signals only, the message windows hidden, the board
    // open. False for no item (nothing else changes) and for a level that could not be built
    // (logged; the board stays closed and no level runs).
    bool StartLevel(const std::shared_ptr<MahjonggLevelCategories>& item);
    // The running level's signals; each returns 0. A pair: "MATCH"; a click that matched
    // nothing: "NO_MATCH".
    int onPairRemoved(Stein* first, Stein* second);
    int onNoMatch();
    // "I_NO_MOVES_LEFT" shown while none is left, with "NO_MOVES".
    int onNoMovesLeft(bool none);
    // Of the message windows "I_" + reason + "_" + kind, the one of the reason and the current
    // kind is shown when show is set; every other one is hidden.
    int onTextBox(bool show, TextBoxReason::Enumeration reason);
    // "I_MOVES_LEFT" gets its own text formatted with the count.
    int onMovesLeft(int count);
    // The board window's slots (input path): what they report is applied to the running level
    // at the next update step, in order (ApplyBoardInput). Each returns 0 and consumes nothing.
    int onBoardCursorStart(Engine::GUIWindow* window, Engine::Cursor& cursor,
                           const Engine::CursorAction::Enumeration& action, Engine::GUICursorEventProcessed& processed);
    int onBoardDoubleClick(Engine::GUIWindow* window, Engine::Cursor& cursor,
                           const Engine::CursorAction::Enumeration& action, Engine::GUICursorEventProcessed& processed);
    int onBoardCursorMove(Engine::GUIWindow* window, Engine::Cursor& cursor, const cml::vector2f& position,
                          Engine::GUICursorEventProcessed& processed);
    // Levels built by this in place of the three kinds (tests, tools); empty for the kinds.
    void SetLevelBuilder(LevelStarter::Builder builder);
    // Whether the board takes no input and the help events do nothing.
    bool IsLevelClosed() const { return m_levelClosed; }
    // ---- The in-game display, the evaluation screen and the debug keys ----
    // The running level's end: "END_WIN" for a win; with a level item of the current kind the
    // game is recorded into it, the evaluation screen laid out under the finished board, the
    // board closed to input, the countdown to the screen started and the profiles saved.
    // Returns 0.
    int onLevelEnded(const double& points, const bool& won, const std::uint32_t& tilesLeft);
    // The medal sound and the stars and texts of the last game, one after the other; once per
    // level end, when "AUSWERTUNG" has come up.
    void ShowEvaluation();
    // Debug mode only: Shift+F1 switches the sprite batching (and the overlay's line). Returns 0.
    int onKeyDown(Engine::KeyState& state, Engine::VirtualKeyCode::Enumeration key, Engine::ProcessedList& processed);
    // The level's step (0 while a strip explains the board), after the board was hidden or shown
    // as the pause decides; 0 without a running level.
    double BeginLevelStep(Engine::Timer& timer);
    // After the level's update: the shown points, the show-playable timers, the in-game texts
    // and the countdown to the evaluation screen.
    void FinishLevelStep(Engine::Timer& timer, double levelStep);
    bool IsSpriteBatching() const { return m_spriteBatching.load(std::memory_order_relaxed); }
    // ---- The level selection "SPIELAUSWAHL" (MahjonggGameSelection.cpp) ----

    // The kind whose categories and levels the selection shows and "START_GAME" plays.
    void SetCurrentKind(LevelType::Enumeration kind) { m_currentKind = kind; }
    // The category buttons of the current kind, one per category in loading order, cloned from
    // "SPIELAUSWAHL_KATEGORIE_BUTTON_PREFAB" into "KATEGORIE_PANEL"; nothing without either.
    void FillCategoryPanel();
    // The chosen button's category becomes the active one of the current kind's tree, whose
    // change rebuilds the level buttons; the rebuild's own selection of the shown category's
    // button changes nothing. Returns 0.
    int onCategoryChosen(Engine::GUIChoosePanel* panel, std::shared_ptr<Engine::GUIWindow>& chosen, std::uint32_t index);
    // The level buttons of the tree's active category in "LEVEL_PANEL": open or not, stars still
    // missing, goals beaten; the first open level selected when none is. The scroll position stays
    // for the category shown before and starts at 0 for another. Returns 0.
    int onActiveCategoryChanged(Misc::Category& root);
    // The clicked button's level becomes the selection, open or not. Returns 0.
    int onLevelButtonClicked(Engine::GUIWindow* button, const Engine::CursorAction::Enumeration& action);
    // Marks the selected level's button and fills "SA_LEVEL_DETAILS" with its best score and
    // starts. Takes the render lock (only while the loops run on workers), then the input lock,
    // then the frame lock; called under the frame lock while the loops run on workers, it waits
    // for the next update step as QueueLevelDetails does.
    void ShowLevelDetails();
    // ShowLevelDetails at the start of the next update step, once however often asked, while the
    // loops run on workers; at once otherwise, since nothing then waits for the render lock.
    void QueueLevelDetails();
    // ---- The options screen's picture choices and the display-mode trial; the statistics and
    // highscore screens (MahjonggGameChoices.cpp, MahjonggGameStatistics.cpp) ----

    // "O_HGS" / "O_SETS" rebuilt from the catalog, one button per item in name order, the
    // selected item's button selected. A missing panel, or a missing prefab while the catalog
    // has items, leaves the panel as it was.
    void FillBackgroundChoice();
    void FillStonesChoice();
    // The chosen button's item becomes the catalog's selected one; a button without its item is
    // ignored. Return 0.
    int onBackgroundChosen(Engine::GUIChoosePanel* panel, std::shared_ptr<Engine::GUIWindow>& chosen,
                           std::uint32_t index);
    int onStonesChosen(Engine::GUIChoosePanel* panel, std::shared_ptr<Engine::GUIWindow>& chosen,
                       std::uint32_t index);
    // The display's trial signals come on the render step; both hand their work to the next
    // update step. The countdown writes the seconds left into "USE_RESOLUTION_LABEL"; the end
    // leaves "USE_RESOLUTION" through the menu history, past "OPTIONEN" as well when the mode
    // was kept. Return 0.
    int onResolutionCountdown(float seconds);
    int onResolutionTrialEnded(bool kept);
    // "STATISTIKEN": the three kinds' totals and a trophy per kind (on when every level of the
    // kind was won at least once).
    void FillStatistics();
    // "LEVELSTATISTIKEN": the current kind's last started level, its numbers and a button per
    // highscore entry; nothing without such a level.
    void FillLevelStatistics();
    // The clicked entry into "HD_LABEL", then "HIGHSCOREDETAIL"; a button without its entry is
    // ignored. Returns 0.
    int onHighscoreClicked(Engine::GUIWindow* button, const Engine::CursorAction::Enumeration& action);

    // ---- Previews and in-game screenshots (MahjonggGamePreviews.cpp) ----
    // Boards drawn off screen into textures: the level selection's level previews, the preview
    // screen's tile-set preview and the running board as an image file. Each drawing holds the
    // render lock exclusively while the loops run as workers; it must not start while this
    // thread holds a GUI system's frame lock (the render step waits for it under the render
    // lock), and a call made there draws nothing.

    // The board of the tile-set preview.
    static constexpr const wchar_t* kTileSetPreviewBoard = L"StonePreview.cfg";
    // The engine's render lock taken exclusively for the scope (nothing without loop workers).
    // A caller that keeps the render step out around a preview (the level selection) may hold
    // it already: the engine's lock takes nothing for the same thread then.
    class RenderLock {
    public:
        RenderLock();
        ~RenderLock();
        RenderLock(const RenderLock&) = delete;
        RenderLock& operator=(const RenderLock&) = delete;

    private:
        Engine::RWLock::Hold m_held;
    };

    // The level's picture, from the cache or drawn from the prefab "PREVIEW_LEVEL_HG" and kept
    // under the item's preview name; prefix names the tile set. Empty when none could be made.
    std::shared_ptr<Engine::Animation2D> GetLevelPreview(const std::shared_ptr<MahjonggLevelCategories>& item,
                                                         const std::wstring& prefix);
    // The selected tile set on "StonePreview.cfg", drawn from the prefab "PREVIEW_STONES_HG" and
    // held while the name stays the same. Empty when none could be made.
    std::shared_ptr<Engine::Animation2D> GetTileSetPreview(const std::wstring& tileSetName);
    // The selected tile set's preview on the BACKGROUND layer of "V_VORSCHAU"; nothing changes
    // without the window or a selected tile set. Under a frame lock it waits for the lock's end.
    void ShowTileSetPreview();
    // The running board as "Screenshot_Ingame_" + local time + ".png" through the first writable
    // file system; false (logged) when there is no board or nothing was written. With the loops
    // on workers it is taken at the start of the next update step, where the level lives and no
    // input or frame lock is held, and the answer is true; under a frame lock it waits for the
    // lock's end and answers false.
    bool TakeIngameScreenshot();
    // Year.month.day_hour.minute.second, no leading zeros.
    static std::wstring IngameScreenshotName(const Platform::LocalTime& time);
    // The display's new mode: the previews of the old one are dropped and the refresh flag is
    // raised. Any thread. Returns 0.
    int onDisplayModeChanged(const Engine::DisplayModeFullscreen& mode);
    // The level previews held now, newest first (for the tests and the benchmark).
    std::vector<std::wstring> GetPreviewNames() const;

private:
    // The update step, outside the menus' locks: the tile-set preview the preview screen asked
    // for, and after a mode change the previews of the screen on show.
    void RefreshPreviews();
    // The window drawn into a new texture of its size; build, when given, makes the level
    // whose cameras are fitted (empty: no picture). Empty when nothing could be drawn.
    std::shared_ptr<Engine::Texture2D> DrawOffscreen(const std::shared_ptr<Engine::GUIWindow>& window,
                                                     const std::function<std::shared_ptr<BaseLevel>()>& build,
                                                     bool clearDepth);
    // A new level of the description's kind in the clone of a preview prefab, its tiles at rest;
    // empty (logged) when the clone has no "PREVIEW_LEVEL", the level throws or deals nothing.
    std::shared_ptr<BaseLevel> BuildPreviewLevel(LevelDescription& description,
                                                 const std::shared_ptr<Engine::GUIWindow>& clone,
                                                 const wchar_t* method);
    // A copy of the prefab drawn with its level; empty when there is no such prefab.
    std::shared_ptr<Engine::Texture2D> DrawPreview(const wchar_t* prefab, LevelDescription description,
                                                   const wchar_t* method);

    // Guards the cache and the tile-set preview; never held while waiting for the render lock.
    mutable std::mutex m_previewLock;
    PreviewCache m_previewCache;
    std::shared_ptr<Engine::Texture2D> m_tileSetPreview;
    // Raised by a display-mode change, taken by the update step.
    std::atomic<bool> m_refreshRequested{false};
    // The preview screen came up: its picture is drawn at the next update step.
    std::atomic<bool> m_tileSetPreviewWanted{false};
    // Held by the game only: work handed to a loop is dropped once the game is gone.
    std::shared_ptr<int> m_lifeToken = std::make_shared<int>(0);
    bool TakeIngameScreenshotNow();

private:
    // Every "font*.fnt" into the font manager, in file-search order, before the texts.
    static void LoadFonts(Engine::MyEngine& engine);
    // Every "texte*.lng" into the text manager, each file into its own node.
    static void LoadTexts(Engine::MyEngine& engine);
    // The screens' manager on the default GUI system, with the game's four slots on it.
    void MakeMenuManager(Engine::MyEngine& engine);
    // "INGAME_TIMER", "TIMER_NO_FOCUS" and "SUSPEND" on the update timer; the last two on real
    // time.
    void AddTimerSlots(Engine::MyEngine& engine);
    // The content files in their order, each followed by a step of the splash's progress; false
    // when the engine was stopped on the way, which leaves out the rest.
    bool LoadContent(Engine::MyEngine& engine, Misc::SplashScreen& splash);
    // "cursor.tex" into the renderer's textures; "TEX_CURSOR" is kept weakly.
    void LoadCursorTextures(Engine::MyEngine& engine);
    // Every "tutorial*.tut" into the tutorial manager, after the menus whose windows they name.
    void LoadTutorials(Engine::MyEngine& engine);
    // Once the profiles are there: the tutorials follow the menus and the active player.
    void AttachTutorials(Engine::MyEngine& engine);
    // "SHOW_GAME_TUTORIAL": the board and its strip again; nothing without a running level.
    void ShowLevelTutorial();
    // The developers' test screens' widgets, when their windows are there.
    void ConnectWidgets(Engine::MyEngine& engine);
    // Every "input*.put" into the input controls.
    static void LoadInputControls(Engine::MyEngine& engine);
    // "cursor.cur" into the cursor, after the controls whose names its actions use.
    static void LoadCursor(Engine::MyEngine& engine);
    // Alpha blending on the first target becomes the renderer's default blend state.
    void SetAlphaBlendDefault();
    // "propertys.cfg" and over it "default_propertys.cfg", into the game options.
    void LoadGameOptions();
    // The player's options, after the profile manager: those that follow the player are bound
    // to it.
    void MakeOptionValues();
    // Before the profile manager goes: the bound options hold it.
    void DestroyOptionValues();
    // A tree per level type from the first "level\categories*.cat", each bound to the players.
    void LoadLevelCategories();
    // Every "backgrounds*.bg" into the background catalog, then every "Stones*.stn" into the
    // tile-set catalog, whose lists load the tile sets into the options; each follows the players
    // from there on.
    void LoadCatalogs();
    // "START_" + a level kind's name: that kind becomes the current one. False for other names.
    bool ChooseLevelKind(const std::wstring& action);
    // "CHANGE_VIEW" (+1) and "CHANGE_VIEW_CCW" (-1): every camera of the running level turns its
    // view by an eighth of a turn in that direction.
    void TurnView(int direction);
    // "APPLY_OPTIONS": a changed display mode or fullscreen choice is tried (the confirmation
    // screen keeps or rejects it, and the action stops there); the players are saved.
    void ApplyOptions(bool& allow);
    // "START_GAME": the current kind's active item, when it is a level that is open (its stars
    // are there, or the player is the cheat profile); null otherwise.
    std::shared_ptr<MahjonggLevelCategories> OpenActiveLevel() const;
    // The level start at the update step's start: the level lives on the update path, and the
    // menus may ask for it from the input step. backOnFailure: a level that cannot be built
    // returns to the screen before the board.
    void RequestLevelStart(std::shared_ptr<MahjonggLevelCategories> item, bool backOnFailure);
    // The player's options as "propertys.cfg" in the save folder; the options' texture manager
    // goes back to the renderer. A failed save is logged.
    void SaveGameOptions();
    // "CREATE_NEW_PROFIL": the temporary player stored under the typed or a default name; false
    // when that name is taken.
    bool CreateNewProfil();
    // The main menu's greeting for the active player, as the visit has it.
    void ShowGreeting();
    // "NP_NAME_FIELD": the new player's name field takes the keys.
    void FocusNameField();
    // The new player's name field without text.
    void ClearNameField();
    // The buttons let go of their players, so a player and its button do not keep each other.
    void ReleaseProfileButtons();
    // The running level, when its tiles may be worked: none before a level was built.
    BaseLevel* GetRunningLevel() const;
    // The level starter over the board screen's windows, made at the first level start; the
    // board window's input goes to the game from then on.
    LevelStarter& MakeLevelStarter();
    // The game's slots on the level's six signals, made anew.
    void ConnectLevel(BaseLevel& level);
    // One record of the board's input, on the update path: the level's click, hover, zoom and
    // drag.
    void ApplyBoardInput(const BoardInput& input);
    // The board window's slots go before the level starter does.
    void ReleaseLevelStarter();
    // A sound by name, at once; what it returns is not kept.
    static void PlaySound(const std::wstring& name);
    // A screen change at the menus' default speed, when there are menus.
    void ShowScreen(const std::wstring& name);
    // Entering "SPIELAUSWAHL": the category buttons once per kind, the level buttons of the
    // kind's selection (or of its first category), then the players.
    void EnterLevelSelection();
    // Steps 3 to 10 of the level buttons' rebuild for the first category of the active path.
    void RebuildLevelPanel(Misc::Category& root, const Misc::Category& category, bool sameCategory);

    // Selects the show-playable option's variant: unlimited and on by default when set.
    bool m_showPlayable;
    Engine::IRenderer* m_renderer;
    std::shared_ptr<MahjonggPropertys> m_options;
    // The options were read; a loading stopped before leaves the player's file alone.
    bool m_optionsLoaded = false;
    // "propertys.cfg": not written over when it could not be read.
    Engine::PlayerFile m_optionsFile;
    std::shared_ptr<Misc::ProfilManager<Misc::BaseProfil>> m_profilManager;
    PlayerGreeting m_greeting;
    std::shared_ptr<AutoZoom<Misc::BaseProfil>> m_autoZoom;
    std::shared_ptr<Perspective<Misc::BaseProfil>> m_perspective;
    std::shared_ptr<ShowPlayable<Misc::BaseProfil>> m_showPlayableOption;
    std::shared_ptr<Misc::VolumeSlider<Misc::BaseProfil>> m_soundVolume;
    std::shared_ptr<Misc::VolumeSlider<Misc::BaseProfil>> m_musicVolume;
    std::shared_ptr<Misc::Resolution<Misc::BaseProfil>> m_resolution;
    std::shared_ptr<Misc::FullscreenWindow<Misc::BaseProfil>> m_fullscreen;
    std::shared_ptr<Misc::TutorialSwitch<Misc::BaseProfil>> m_tutorials;
    std::shared_ptr<Misc::LanguageSwitch<Misc::BaseProfil>> m_language;
    std::shared_ptr<CasualModeValueManagement<Misc::BaseProfil>> m_casualMode;
    // Indexed by level type; they keep each player's unlocked categories in "profile.prf".
    std::array<std::shared_ptr<Misc::Category>, LevelType::END> m_levelCategories;
    std::shared_ptr<BackgroundManager> m_backgrounds;
    std::shared_ptr<StonesManager> m_stones;
    // Shown in the statistics overlay; a debug key on the input step toggles it.
    std::atomic<bool> m_spriteBatching{true};
    std::shared_ptr<Engine::TimerSlot> m_suspendTimer;
    // Frames the render step drew; the suspend check (update step) notes how many it last saw.
    std::atomic<std::uint64_t> m_drawnFrames{0};
    std::uint64_t m_drawnAtQualityCheck = 0;
    // A texture check waits for the render step: one at a time. Shared with the waiting check.
    std::shared_ptr<std::atomic<bool>> m_textureCheckWaits = std::make_shared<std::atomic<bool>>(false);
    // The running level and the board screen's input; none before the board screen was entered.
    std::unique_ptr<LevelStarter> m_levelStarter;
    std::shared_ptr<Menues::MenuManager> m_menuManager;
    // "music.msc"; follows the menus once they exist.
    std::shared_ptr<Misc::MusicManager> m_musicManager;
    // The tutorials: strips, their queue and the players' shown strips; none without menus.
    std::shared_ptr<Tutorial::TutorialManager> m_tutorialManager;
    // The profile panel's buttons of the last fill.
    std::vector<std::weak_ptr<Engine::GUIWindow>> m_profileButtons;
    // The test screens' wiring; none when they are not loaded.
    std::unique_ptr<WidgetsScreen> m_widgetsScreen;

    // ---- The in-game display, the evaluation screen and the debug keys ----
    // The selected level item of the current kind; may be empty.
    const std::shared_ptr<MahjonggLevelCategories>& SelectedLevelItem() const;
    // The countdown runs on the update timer's step; at its end "AUSWERTUNG" comes up.
    void CountDownToEvaluation(const Engine::Timer& timer);
    // The refresh flag, consumed once per update step.
    void HandleRefreshRequest();
    // After a display-mode change: the screens whose pictures were drawn for the old mode.
    void RefreshAfterModeChange();
    // The board's detail follows the render rate while a level runs.
    void ApplyFrameRateFactor();

    // The kind of the running (or next) level; names that depend on the kind use it.
    LevelType::Enumeration m_currentKind = LevelType::NORMAL;
    // The last level item started, per kind.
    std::array<std::shared_ptr<MahjonggLevelCategories>, LevelType::END> m_selectedLevelItem;
    // Set until a level starts and again once it is over: no board input, no "MIX", "TIPP",
    // "UNDO", "REDO".
    bool m_levelClosed = true;
    // Seconds until "AUSWERTUNG" comes up after a level's end; -1 while none runs.
    float m_evaluationCountdown = -1.0f;
    // "AUSWERTUNG" was entered for a level's end and waits to show its stars.
    bool m_evaluationPending = false;
    // The points the display shows, following the level's points.
    double m_shownPoints = 0.0;
    HudScreens::DisplayWindows m_displayWindows;
    // Of the last game: the goals reached (StarGoal bits) and their count.
    std::uint32_t m_lastStars = 0;
    std::uint32_t m_lastGoals = 0;
    // From one primary press on the board to the next: the movement while it is below the drag
    // threshold.
    float m_dragDistance = 0.0f;
    float m_dragX = 0.0f;
    float m_dragY = 0.0f;
    LevelStarter::Builder m_levelBuilder;
    // The level selection: the kind shown, whether each kind's category buttons were made, the
    // tree's active path at the last rebuild, the guard against a rebuild inside a rebuild, and
    // the queued detail display with what tells a queued one that the game is gone.
    std::array<bool, LevelType::END> m_categoryPanelFilled{};
    std::vector<std::shared_ptr<Misc::Category>> m_activePathSeenLast;
    bool m_rebuildGuard = false;
    std::atomic<bool> m_levelDetailsQueued{false};
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    // ---- The options screen's choices, the display-mode trial and the statistics screens ----
    // The catalog items let go of their choice buttons, so an item and its button do not keep
    // each other.
    void ReleaseChoiceButtons();
    // The trial's seconds left, written on the render step; one label update waits in the
    // update step's queue at a time.
    std::atomic<float> m_trialSeconds{0.0f};
    std::atomic<bool> m_trialTickWaits{false};
    // The screens' tests put the current kind and level in place, as a level start does.
    friend struct MahjonggGameScreensAccess;

    // Construction: the level's clock and the real-time slot the menus address, both children
    // of the update timer; the cursor's texture, owned by the renderer's textures.
    std::shared_ptr<Engine::TimerSlot> m_ingameTimer;
    std::shared_ptr<Engine::TimerSlot> m_noFocusTimer;
    std::weak_ptr<Engine::Texture2D> m_cursorTexture;
};

} // namespace Mahjongg
