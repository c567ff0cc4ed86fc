#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/CursorAction.h"
#include "engine/engine/resources/PlayerFile.h"
#include "mahjongg/tiles/LevelType.h"

namespace Engine {
class GUIWindow;
class IRenderer;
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
class LevelStarter;
class MahjonggLevelCategories;
class MahjonggPropertys;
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
    // menus', the menu music's, then the running level's (built first when the board screen
    // was entered).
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
    // A screen has finished appearing: the evaluation waits for its screen. Returns 0.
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
    // runs at the start of the next render step; at once otherwise. Returns 0.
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

    // Level starts: the item becomes the current kind's selected item and its level is built
    // into the board screen. False, with nothing changed, for no item.
    bool StartLevel(const std::shared_ptr<MahjonggLevelCategories>& item);
    // The item last started of a kind; empty before the first.
    std::shared_ptr<MahjonggLevelCategories> GetSelectedLevelItem(LevelType::Enumeration kind) const;
    LevelType::Enumeration GetCurrentKind() const { return m_currentKind; }
    // The catalogs; empty until the game has loaded them.
    const std::shared_ptr<BackgroundManager>& GetBackgrounds() const { return m_backgrounds; }
    const std::shared_ptr<StonesManager>& GetStones() const { return m_stones; }
    // The screens; none without menu files.
    const std::shared_ptr<Menues::MenuManager>& GetMenuManager() const { return m_menuManager; }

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
    // The new level's own strip, over the board it explains.
    void StartLevelTutorial();
    // The strip that explains the level: its kind and whether only its goals count.
    std::wstring LevelTutorialName(const BaseLevel& level) const;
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
    // menus may ask for it from the input step.
    void RequestLevelStart(std::shared_ptr<MahjonggLevelCategories> item);
    // The running level's end: the game into its category item, then the profile file written.
    int onLevelEnded(const double& points, const bool& won, const std::uint32_t& tilesLeft);
    // The player's options as "propertys.cfg" in the save folder; the options' texture manager
    // goes back to the renderer. A failed save is logged.
    void SaveGameOptions();
    // "CREATE_NEW_PROFIL": the temporary player stored under the typed or a default name; false
    // when that name is taken.
    bool CreateNewProfil();
    // The buttons let go of their players, so a player and its button do not keep each other.
    void ReleaseProfileButtons();
    // The running level, when its tiles may be worked: none before a level was built.
    BaseLevel* GetRunningLevel() const;
    // A sound by name, at once; what it returns is not kept.
    static void PlaySound(const std::wstring& name);
    // A screen change at the menus' default speed, when there are menus.
    void ShowScreen(const std::wstring& name);

    // Selects the show-playable option's variant: unlimited and on by default when set.
    bool m_showPlayable;
    Engine::IRenderer* m_renderer;
    std::shared_ptr<MahjonggPropertys> m_options;
    // The options were read; a loading stopped before leaves the player's file alone.
    bool m_optionsLoaded = false;
    // "propertys.cfg": not written over when it could not be read.
    Engine::PlayerFile m_optionsFile;
    std::shared_ptr<Misc::ProfilManager<Misc::BaseProfil>> m_profilManager;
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
    // The category item of the running level; empty while none runs.
    std::shared_ptr<MahjonggLevelCategories> m_levelItem;
    // Shown in the statistics overlay; a debug key toggles it.
    bool m_spriteBatching = true;
    std::shared_ptr<Engine::TimerSlot> m_suspendTimer;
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

    // Screen flow: the level kind the "START_" actions chose, per kind the item last started,
    // and the closed board (before the first start and after each end), which ignores the
    // level's events.
    LevelType::Enumeration m_currentKind = LevelType::NORMAL;
    std::array<std::shared_ptr<MahjonggLevelCategories>, LevelType::END> m_selectedLevelItem;
    bool m_levelClosed = true;
    // Raised when the evaluation screen is entered after a level; shown once it has appeared.
    bool m_evaluationPending = false;

    // Construction: the level's clock and the real-time slot the menus address, both children
    // of the update timer; the cursor's texture, owned by the renderer's textures.
    std::shared_ptr<Engine::TimerSlot> m_ingameTimer;
    std::shared_ptr<Engine::TimerSlot> m_noFocusTimer;
    std::weak_ptr<Engine::Texture2D> m_cursorTexture;
};

} // namespace Mahjongg
