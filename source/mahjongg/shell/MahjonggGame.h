#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/CursorAction.h"
#include "engine/engine/resources/PlayerFile.h"
#include "mahjongg/shell/PreviewCache.h"
#include "mahjongg/tiles/LevelType.h"
#include "platform/kernel/Clock.h"

namespace Engine {
class Animation2D;
class DisplayModeFullscreen;
class GUIWindow;
class Texture2D;
class IRenderer;
namespace XML {
class Node;
}
class MyEngine;
class Timer;
class TimerSlot;
}
namespace Misc {
class BaseProfil;
class Category;
class MusicManager;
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
    // The first entry into the board screen "INGAME" starts the first level at the next update.
    int onMenuChanged(const std::wstring& now, const std::wstring& old);
    // The named events of the menu files: the start screen's end picks the first screen by the
    // players, "DELETE_ACTIVE_PROFIL" deletes the active player and refills the profile panel,
    // "SHOW_GAME_TUTORIAL" the board with its strip again, "MIX", "TIPP", "UNDO" and "REDO" work
    // the running level with their sounds, "USE_RESOLUTION" keeps and "RESET_RESOLUTION"
    // rejects a display mode on trial, "EXIT" ends the game, "RESET_TUTORIALS" shows every strip
    // again. Others are ignored. Returns 0.
    int onMenuEvent(const std::wstring& event);
    // Without the focus the screen dims through "FOCUS_DUNKEL" and game time stands still
    // (bit 0 of the update timer's pause word, changed at the update step's start); the
    // real-time slots run on. Returns 0.
    int onFocusChanged(const bool& hasFocus);
    // Before a menu action starts: the profile screens' guards and the new player's creation.
    // allow arrives true; a refused action shows the screen that says why. Returns 0.
    int onMenuActionStart(const std::wstring& action, bool& allow);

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
    // The catalogs; empty until the game has loaded them.
    const std::shared_ptr<BackgroundManager>& GetBackgrounds() const { return m_backgrounds; }
    const std::shared_ptr<StonesManager>& GetStones() const { return m_stones; }
    // The screens; none without menu files.
    const std::shared_ptr<Menues::MenuManager>& GetMenuManager() const { return m_menuManager; }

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
    // Every "menu*.mnu" into the menu manager, which loads the GUI files they name and shows the
    // first screen; with none there is no manager and no screen.
    void LoadMenus(Engine::MyEngine& engine);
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
    // The tile-set catalog (with the tile sets its lists name), then "propertys.cfg" and over it
    // "default_propertys.cfg", into the game options.
    void LoadGameOptions();
    // The player's options, after the profile manager: those that follow the player are bound
    // to it.
    void MakeOptionValues();
    // Before the profile manager goes: the bound options hold it.
    void DestroyOptionValues();
    // A tree per level type from the first "level\categories*.cat", each bound to the players;
    // the file is kept for the first entry into the board screen, which builds the first level of
    // the start kind (NORMAL, or the kind named by "-LEVEL").
    void LoadLevelCategories();
    void StartFirstLevel(const Engine::XML::Node& categories);
    // Every "Stones*.stn" into the tile-set catalog, whose lists load the tile sets into the
    // options.
    void LoadStonesCatalog();
    // Every "backgrounds*.bg" into the background catalog; then both catalogs follow the players,
    // after the level categories.
    void LoadCatalogs();
    // The first level of the start kind as its category item: a fresh game statistic, the level
    // built from the item's own description, its end evaluated into the item. False when the
    // trees have no item for the first level node.
    bool StartFirstLevelItem(const Engine::XML::Node& categories);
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
    // "-LEVEL <kind>": the level kind the game starts on.
    LevelType::Enumeration m_startKind = LevelType::NORMAL;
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
    // The level category file, kept for the level the board screen starts.
    std::unique_ptr<Engine::XML::Node> m_categoryFile;
    // Set by the first entry into the board screen; the update step starts the level.
    bool m_levelRequested = false;
    // "music.msc"; follows the menus once they exist.
    std::shared_ptr<Misc::MusicManager> m_musicManager;
    // The tutorials: strips, their queue and the players' shown strips; none without menus.
    std::shared_ptr<Tutorial::TutorialManager> m_tutorialManager;
    // The profile panel's buttons of the last fill.
    std::vector<std::weak_ptr<Engine::GUIWindow>> m_profileButtons;
    // The test screens' wiring; none when they are not loaded.
    std::unique_ptr<WidgetsScreen> m_widgetsScreen;
};

} // namespace Mahjongg
