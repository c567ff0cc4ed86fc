#include "mahjongg/shell/MahjonggGame.h"

#include <chrono>
#include <mutex>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TagComponentShared.h"
#include "engine/engine/foundation/TagComponentWeak.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/GraphicsDebugEvent.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/FileSortFlags.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/OpaqueAreas.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/BackgroundManager.h"
#include "mahjongg/shell/ButtonColumn.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"
#include "mahjongg/shell/NewProfil.h"
#include "mahjongg/shell/StonesManager.h"
#include "mahjongg/shell/WidgetsScreen.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "misc/TutorialStartParams.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "misc/Category.h"
#include "misc/MusicManager.h"
#include "misc/ProfilManager.h"
#include "misc/SplashScreen.h"
#include "misc/TutorialStartParams.h"
#include "platform/kernel/Clock.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");


// Textures the game keeps at hand whatever their idle time.
constexpr std::uint32_t kNeverIdleSlot = 30;
constexpr int kSharedMatrixTextureSize = 64;
constexpr std::int32_t kMaxProfiles = 5;
// The update timer's pause bit of a window without the focus.
constexpr std::int32_t kFocusPause = 1;
// Screen changes at the menus' default speed.
constexpr double kDefaultScreenSpeed = -1.0;

using ProfilTag = Engine::TagComponentShared<Misc::BaseProfil>;
using ButtonTag = Engine::TagComponentWeak<Engine::GUIWindow>;

// Button looks change over one second, dropping the requests that wait.
void BlendTo(Engine::GUIWindow& window, const std::wstring& goal)
{
    Engine::AnimGoalRequest request(goal, 1.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    window.BlendToAnimGoal(request);
}

// Asked between the loading's steps and files: the window's messages (a close or a quit stops
// the engine), then whether the engine was stopped. The loading then leaves out the rest, and the
// main loop, which a stopped engine never enters, ends the program at once.
bool LoadingStopped()
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    std::uint32_t exitValue = 0;
    if (!engine.GetDisplay()->GetWindow()->ProcessMessages(exitValue))
        engine.Stop(static_cast<int>(exitValue));
    return engine.GetEngineState() == -1;
}

} // namespace

MahjonggGame::MahjonggGame(const bool& showPlayable)
    : m_showPlayable(showPlayable)
    , m_renderer(Engine::MyEngine::Instance().GetRenderer())
    , m_options(std::make_shared<MahjonggPropertys>(*m_renderer))
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::TextureManager::ActiveAutoSuspendSlots.fetch_and(~(1u << kNeverIdleSlot));
    SetAlphaBlendDefault();
    // Shown until the game is loaded. A missing file gives an empty node: a grey screen.
    Engine::XML::Node splashNode;
    Engine::XML::NodeFile::Load(splashNode, L"splash.spl");
    Misc::SplashScreen splash(splashNode, true);
    splash.ShowImages(L"\\branding\\", kBrandingSeconds);
    if (LoadingStopped())
        return;

    engine.SignalRender.connect(this, &MahjonggGame::onRender, SigSlot::kDefaultPriority);
    engine.SignalUpdate.connect(this, &MahjonggGame::onUpdate, SigSlot::kDefaultPriority);
    engine.SignalFocusChanged.connect(this, &MahjonggGame::onFocusChanged, SigSlot::kDefaultPriority);
    engine.GetCursor()->StartSignal.connect(this, &MahjonggGame::onCursorAction, SigSlot::kDefaultPriority);
    if (Engine::IKeyInput* keys = engine.GetKeyInput())
        keys->GetSignals(false).KeyDown.connect(this, &MahjonggGame::onKeyDown, SigSlot::kDefaultPriority);
    if (Engine::Display* display = engine.GetDisplay()) {
        display->ConfirmTickSignal.connect(this, &MahjonggGame::onResolutionCountdown, SigSlot::kDefaultPriority);
        display->ConfirmEndedSignal.connect(this, &MahjonggGame::onResolutionTrialEnded, SigSlot::kDefaultPriority);
    }
    // Before any menu file: the first screen a file activates is a change like any other.
    MakeMenuManager(engine);
    // The GUI draws with the renderer's sprite batch, whatever loads windows into it.
    engine.GetGUISystem()->SetSprite(m_renderer->GetSprite());
    // Previews drawn for one display mode are not kept for another.
    if (Engine::Display* display = engine.GetDisplay())
        display->ModeChangedSignal.connect(this, &MahjonggGame::onDisplayModeChanged, SigSlot::kDefaultPriority);
    AddTimerSlots(engine);
    // The players come before any content: the files that follow bind to them as they load.
    // Written compressed; a plain file from before still reads.
    m_profilManager = std::make_shared<Misc::ProfilManager<Misc::BaseProfil>>(kMaxProfiles, L"profile.prf", true);
    m_profilManager->ActiveProfilChanged.connect(this, &MahjonggGame::onActiveProfilChanged, SigSlot::kDefaultPriority);
    onActiveProfilChanged(m_profilManager->GetActiveProfil(), nullptr);
    m_backgrounds = std::make_shared<BackgroundManager>();
    m_stones = std::make_shared<StonesManager>(m_options);
    m_tutorialManager = std::make_shared<Tutorial::TutorialManager>(L"SHOW_TUTORIALS", L"SHOWN_TUTORIALSTRIPS", nullptr,
                                                                    engine.GetGUISystem());
    m_musicManager = std::make_shared<Misc::MusicManager>();
    LoadContent(engine, splash);
}

void MahjonggGame::MakeMenuManager(Engine::MyEngine& engine)
{
    m_menuManager = std::make_shared<Menues::MenuManager>(engine.GetGUISystem());
    m_menuManager->SignalMenuChanged.connect(this, &MahjonggGame::onMenuChanged, SigSlot::kDefaultPriority);
    m_menuManager->SignalMenuEvent.connect(this, &MahjonggGame::onMenuEvent, SigSlot::kDefaultPriority);
    m_menuManager->SignalActionStartRequest.connect(this, &MahjonggGame::onMenuActionStart, SigSlot::kDefaultPriority);
    m_menuManager->SignalMenuActivatedName.connect(this, &MahjonggGame::onMenuActivated, SigSlot::kDefaultPriority);
}

void MahjonggGame::AddTimerSlots(Engine::MyEngine& engine)
{
    Engine::Timer& update = engine.GetUpdateTimer();
    // The level's clock, found by name by the level start.
    m_ingameTimer = update.AddTimerSlot(L"INGAME_TIMER");
    // Runs on while the window has no focus; the menu files address it by name.
    m_noFocusTimer = update.AddTimerSlot(L"TIMER_NO_FOCUS");
    if (m_noFocusTimer)
        m_noFocusTimer->SetFollowsRealTime(true);
    update.SetMaxStep(kMaxUpdateStep);
    // Real time: idle textures are freed also while the game is paused. Started once loaded.
    m_suspendTimer = update.AddTimerSlot(L"SUSPEND");
    if (m_suspendTimer) {
        m_suspendTimer->SetFollowsRealTime(true);
        m_suspendTimer->SignalElapsed.connect(this, &MahjonggGame::onSuspendTimer, SigSlot::kDefaultPriority);
    }
}

bool MahjonggGame::LoadContent(Engine::MyEngine& engine, Misc::SplashScreen& splash)
{
    // A frame of the splash, then whether to go on. Each step's time since the one before is
    // logged with it.
    auto last = std::chrono::steady_clock::now();
    const auto carryOn = [&splash, &last](float progress) {
        splash.SetProgress(progress, true);
        if (s_log.IsEnabled(Engine::LogSeverity::DBG, Engine::LogLevel::L1)) {
            const auto now = std::chrono::steady_clock::now();
            Engine::Log(s_log, Engine::LogSeverity::DBG, Engine::LogLevel::L1).Get()
                << "Mahjongg::MahjonggGame::MahjonggGame progress " << progress << " ("
                << std::chrono::duration<double, std::milli>(now - last).count() << " ms)";
            last = now;
        }
        return !LoadingStopped();
    };
    if (!carryOn(0.0f))
        return false;
    LoadFonts(engine);
    if (!carryOn(0.1f))
        return false;
    LoadTexts(engine);
    if (!carryOn(0.1f))
        return false;
    // A missing file leaves the node empty: no channels.
    Engine::XML::Node music;
    Engine::XML::NodeFile::Load(music, L"music.msc");
    m_musicManager->Load(music);
    if (!carryOn(0.2f))
        return false;
    LoadCursorTextures(engine);
    if (!carryOn(0.3f))
        return false;
    LoadInputControls(engine);
    if (!carryOn(0.4f))
        return false;
    LoadCursor(engine);
    if (!carryOn(0.5f))
        return false;
    // Every screen, the developers' test screens too, comes with the menu files.
    m_menuManager->LoadFiles(L"menu*.mnu", Engine::FileSortFlags::DEFAULT);
    if (LoadingStopped())
        return false;
    ConnectWidgets(engine);
    // The deformed windows share one matrix texture; the game makes it unless the GUI already has.
    if (!Engine::FFD::GetSharedMatrixTexture())
        Engine::FFD::CreateSharedMatrixTexture(kSharedMatrixTextureSize, kSharedMatrixTextureSize);
    if (!carryOn(0.8f))
        return false;
    LoadTutorials(engine);
    if (LoadingStopped())
        return false;
    AttachTutorials(engine);
    if (!carryOn(0.9f))
        return false;
    LoadLevelCategories();
    LoadCatalogs();
    LoadGameOptions();
    m_optionsLoaded = true;
    // The current tile set's pictures are made and measured here, on the loading's thread: the
    // first frame of a level would otherwise do it between two frames of the deal-in. The
    // current set's textures are kept awake, so they are still there when a level starts.
    if (m_options->HasActualSteinSet())
        OpaqueAreas::Shared().MeasureSet(*m_options->GetActualSteinSet());
    // The texts are there now.
    onActiveProfilChanged(m_profilManager->GetActiveProfil(), nullptr);
    MakeOptionValues();
    // From here on the music follows the screens.
    m_musicManager->SetMenuManager(m_menuManager);
    carryOn(1.0f);
    onFocusChanged(engine.HasFocus());
    if (m_suspendTimer)
        m_suspendTimer->Start(kFirstSuspendCheck);
    return true;
}

void MahjonggGame::LoadCursorTextures(Engine::MyEngine& engine)
{
    Engine::TextureManager* textures = m_renderer->GetTextureManager();
    Engine::XML::Node list;
    Engine::XML::NodeFile::Load(list, L"cursor.tex");
    if (!textures)
        return;
    textures->Load(list, engine.GetAnimationManager(), Engine::TextureLoadParams());
    m_cursorTexture = textures->GetTexture(L"TEX_CURSOR");
}

void MahjonggGame::LoadTutorials(Engine::MyEngine&)
{
    for (const auto& entry : Engine::FileSystems::Instance().FindFiles(L"tutorial*.tut", 0)) {
        if (LoadingStopped())
            return;
        Engine::XML::Node root;
        if (Engine::XML::NodeFile::Load(root, entry))
            m_tutorialManager->Load(root);
    }
}

void MahjonggGame::AttachTutorials(Engine::MyEngine& engine)
{
    if (!m_tutorialManager)
        return;
    // The manager switches the tutorial menu as it attaches: the menus' locks, in their order.
    const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
    const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
    m_tutorialManager->AttachManagers(m_menuManager, m_profilManager);
}

void MahjonggGame::ShowLevelTutorial()
{
    const BaseLevel* level = GetRunningLevel();
    if (!level)
        return;
    ShowScreen(L"INGAME");
    if (!m_tutorialManager)
        return;
    // Asked for: shown again, over any strip on screen, whatever the player's setting.
    Misc::TutorialStartParams params;
    params.NAME = level->GetDescription().tutorialName;
    params.PRIORITY = 0;
    params.PAUSE_ACTUAL_TUTORIAL = true;
    params.OVERRIDE_SHOWN = true;
    params.OVERRIDE_CAN_SHOW = true;
    m_tutorialManager->StartTutorial(params);
}

void MahjonggGame::LoadLevelCategories()
{
    const auto files = Engine::FileSystems::Instance().FindFiles(L"level\\categories*.cat", 0);
    Engine::XML::Node root;
    if (files.empty() || !Engine::XML::NodeFile::Load(root, files.front()))
        return;
    for (std::int32_t type = LevelType::NORMAL; type < LevelType::END; ++type) {
        MahjonggLevelCategoriesLoader loader(static_cast<LevelType::Enumeration>(type));
        std::shared_ptr<Misc::Category> categories = loader.Load(root);
        if (categories) {
            categories->SetProfilManager(m_profilManager);
            // A new category or level chosen rebuilds the level selection.
            categories->ActiveChanged.connect(this, &MahjonggGame::onActiveCategoryChanged, SigSlot::kDefaultPriority);
        }
        m_levelCategories[static_cast<std::size_t>(type)] = std::move(categories);
    }
}

std::shared_ptr<MahjonggLevelCategories> MahjonggGame::GetSelectedLevelItem(LevelType::Enumeration kind) const
{
    return kind >= LevelType::NORMAL && kind < LevelType::END ? m_selectedLevelItem[static_cast<std::size_t>(kind)]
                                                              : nullptr;
}

const std::shared_ptr<Misc::Category>& MahjonggGame::GetLevelCategories(std::int32_t type) const
{
    static const std::shared_ptr<Misc::Category> kNone;
    return type >= 0 && static_cast<std::size_t>(type) < m_levelCategories.size()
               ? m_levelCategories[static_cast<std::size_t>(type)]
               : kNone;
}

void MahjonggGame::LoadFonts(Engine::MyEngine& engine)
{
    Engine::FontManager& fonts = *engine.GetFontManager();
    for (const auto& entry : Engine::FileSystems::Instance().FindFiles(L"font*.fnt", 0)) {
        if (LoadingStopped())
            return;
        Engine::XML::Node root;
        if (Engine::XML::NodeFile::Load(root, entry))
            fonts.Load(root);
    }
}

void MahjonggGame::LoadTexts(Engine::MyEngine& engine)
{
    Engine::TextManager& texts = *engine.GetTextManager();
    for (const auto& entry : Engine::FileSystems::Instance().FindFiles(L"texte*.lng", 0)) {
        if (LoadingStopped())
            return;
        // A file that does not load hands on an empty node, which adds nothing.
        Engine::XML::Node root;
        Engine::XML::NodeFile::Load(root, entry);
        texts.Load(root);
    }
}

void MahjonggGame::ConnectWidgets(Engine::MyEngine& engine)
{
    auto widgets = std::make_unique<WidgetsScreen>();
    if (widgets->Connect(*engine.GetGUISystem()))
        m_widgetsScreen = std::move(widgets);
}

int MahjonggGame::onMenuChanged(const std::wstring& now, const std::wstring& before)
{
    // Drawn at the next update step, outside the menus' locks.
    if (now == L"VORSCHAU")
        m_tileSetPreviewWanted.store(true, std::memory_order_release);
    // The menu files show their first screen before the players are read.
    if (!m_profilManager)
        return 0;
    // Back from a tutorial strip shown over the main menu is the same visit: a new player's
    // welcome stays.
    if (now == L"HAUPTMENU" && before != L"TUTORIAL")
        ShowGreeting();
    else if (now == L"PROFIL")
        FillProfilePanel();
    else if (now == L"PROFILANLEGEN") {
        // Refused, with a warning, while one is being set up already: that one stays, and so
        // does the name typed for it (back from the screen of a taken name). A new one starts
        // with an empty field, not with the name of the player made before.
        if (m_profilManager->SetTemporaryProfil(std::make_shared<Misc::BaseProfil>(NewProfil::kTemporaryName)))
            ClearNameField();
    } else if (now == L"SPIELAUSWAHL")
        EnterLevelSelection();
    else if (now == L"OPTIONEN") {
        FillBackgroundChoice();
        FillStonesChoice();
    } else if (now == L"STATISTIKEN")
        FillStatistics();
    else if (now == L"LEVELSTATISTIKEN")
        FillLevelStatistics();
    return 0;
}

int MahjonggGame::onMenuEvent(const std::wstring& event)
{
    if (event == L"EXIT") {
        Engine::MyEngine::Instance().Stop(0);
        return 0;
    }
    if (event == L"START_MENU_END" && m_profilManager) {
        if (m_profilManager->GetActiveProfil())
            ShowScreen(L"HAUPTMENU");
        else
            ShowScreen(m_profilManager->GetProfilesSorted().empty() ? L"PROFILANLEGEN" : L"PROFIL");
        return 0;
    }
    if (event == L"DELETE_ACTIVE_PROFIL" && m_profilManager) {
        m_profilManager->DeleteProfil(m_profilManager->GetActiveProfil());
        FillProfilePanel();
        return 0;
    }
    if (event == L"SHOW_GAME_TUTORIAL") {
        ShowLevelTutorial();
        return 0;
    }
    if (event == L"START_GAME") {
        if (std::shared_ptr<MahjonggLevelCategories> item = OpenActiveLevel()) {
            ShowScreen(L"INGAME");
            RequestLevelStart(std::move(item), true);
        }
        return 0;
    }
    if (event == L"CHANGE_VIEW" || event == L"CHANGE_VIEW_CCW") {
        TurnView(event == L"CHANGE_VIEW" ? 1 : -1);
        return 0;
    }
    if (event == L"MIX" || event == L"TIPP" || event == L"UNDO" || event == L"REDO") {
        // The level lives on the update path; a button's click arrives on the input path.
        Engine::LoopChanges::Update().Post([this, event] {
            BaseLevel* level = GetRunningLevel();
            if (!level || m_levelClosed)
                return;
            if (event == L"MIX") {
                float timeScale = 1.0f;
                bool flag = false;
                level->Mix(timeScale, flag);
                PlaySound(L"MIX");
            } else if (event == L"TIPP") {
                if (level->Tipp())
                    PlaySound(L"TIPP");
            } else if (event == L"UNDO" ? level->Undo() : level->Redo()) {
                // Redo sounds as undo does.
                PlaySound(L"UNDO");
            }
        });
        return 0;
    }
    if (event == L"USE_RESOLUTION" || event == L"RESET_RESOLUTION") {
        Engine::Display* display = Engine::MyEngine::Instance().GetDisplay();
        // Only a trial ends here: without one, rejecting would bring back an older mode.
        if (display && display->IsConfirmRunning())
            display->ConfirmMode(event == L"USE_RESOLUTION");
        return 0;
    }
    if (event == L"RESET_TUTORIALS") {
        if (m_tutorialManager)
            m_tutorialManager->ResetTutorials();
        return 0;
    }
    if (s_log.IsEnabled(Engine::LogSeverity::DBG, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::DBG, Engine::LogLevel::L0).Get()
            << "Mahjongg::MahjonggGame::onMenuEvent" << " " << event;
    return 0;
}

BaseLevel* MahjonggGame::GetRunningLevel() const
{
    return m_levelStarter ? m_levelStarter->GetLevel().get() : nullptr;
}

void MahjonggGame::PlaySound(const std::wstring& name)
{
    if (Engine::ISound* sound = Engine::MyEngine::Instance().GetSound())
        sound->Play(name, 0.0f);
}

int MahjonggGame::onFocusChanged(const bool& hasFocus)
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    {
        const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
        const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
        if (const std::shared_ptr<Engine::GUIWindow> dim = engine.GetGUISystem()->FindWindow(L"FOCUS_DUNKEL"))
            BlendTo(*dim, hasFocus ? L"ANI_HASFOCUS" : L"ANI_NOFOCUS");
    }
    // The update step reads the pause word throughout: it changes between two steps.
    Engine::LoopChanges::Update().Post([&update = engine.GetUpdateTimer(), hasFocus] {
        const std::int32_t paused = update.GetPaused();
        update.SetPaused(hasFocus ? paused & ~kFocusPause : paused | kFocusPause);
    });
    return 0;
}

int MahjonggGame::onMenuActionStart(const std::wstring& action, bool& allow)
{
    if (ChooseLevelKind(action))
        return 0;
    if (action == L"RESTART") {
        std::shared_ptr<MahjonggLevelCategories> item = m_selectedLevelItem[static_cast<std::size_t>(m_currentKind)];
        allow = item != nullptr;
        if (allow)
            RequestLevelStart(std::move(item), false);
        return 0;
    }
    if (action == L"APPLY_OPTIONS") {
        ApplyOptions(allow);
        return 0;
    }
    if (!m_profilManager)
        return 0;
    if (action == L"TO_CREATE_NEW_PROFIL") {
        allow = static_cast<std::int32_t>(m_profilManager->GetProfilesSorted().size()) < m_profilManager->GetMaxProfiles();
        if (!allow)
            ShowScreen(L"ERROR_NO_PROFILES_LEFT");
    } else if (action == L"PROFIL_BACK_TO_MAINMENU") {
        allow = m_profilManager->GetActiveProfil() != nullptr;
        if (!allow)
            ShowScreen(L"ERROR_CHOOSE_PROFILE");
    } else if (action == L"CREATE_NEW_PROFIL_CANCELED") {
        m_profilManager->RemoveTemporaryProfil();
    } else if (action == L"CREATE_NEW_PROFIL") {
        if (!CreateNewProfil()) {
            allow = false;
            ShowScreen(L"ERROR_PROFIL_EXISTS");
        }
    } else if (action == L"NP_NAME_FIELD") {
        FocusNameField();
    }
    return 0;
}

void MahjonggGame::ClearNameField()
{
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const Engine::GUISystem::FrameLock frame(gui);
    if (const std::shared_ptr<Engine::GUIWindow> field = gui.FindWindow(L"NP_NAMENSEINGABE"))
        field->GetText().SetText(L"", false);
}

void MahjonggGame::FocusNameField()
{
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const Engine::GUISystem::FrameLock frame(gui);
    // Not a step through the windows: that one starts at the window under the pointer, and the
    // name typed into the OK button would be lost.
    if (const std::shared_ptr<Engine::GUIWindow> field = gui.FindWindow(L"NP_NAMENSEINGABE"))
        gui.SetInputWindow(field);
}

bool MahjonggGame::CreateNewProfil()
{
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const std::shared_ptr<Engine::GUIWindow> entry = gui.FindWindow(L"NP_NAMENSEINGABE");
    if (!entry)
        return true;
    const Engine::GUIText& text = entry->GetText();
    const std::shared_ptr<Engine::LanguageText> pattern =
        Engine::MyEngine::Instance().GetTextManager()->GetText(L"PLAYERNAME");
    const std::wstring name = NewProfil::ChooseName(*m_profilManager, text.GetText(), text.DetectTextSource() == 0,
                                                    [&pattern](std::int32_t n) { return pattern->Format(n); });
    if (!NewProfil::Store(*m_profilManager, name))
        return false;
    m_greeting.Created(m_profilManager->GetActiveProfil());
    onActiveProfilChanged(m_profilManager->GetActiveProfil(), nullptr);
    return true;
}

void MahjonggGame::ShowGreeting()
{
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const Engine::GUISystem::FrameLock frame(gui);
    // By text id, so that it follows the language and the player's name.
    if (const std::shared_ptr<Engine::GUIWindow> greeting = gui.FindWindow(L"HM_GREETING"))
        greeting->GetText().SetTextId(m_greeting.Visit(m_profilManager->GetActiveProfil()), false);
}

void MahjonggGame::ShowScreen(const std::wstring& name)
{
    if (m_menuManager)
        m_menuManager->SetActiveMenu(name, kDefaultScreenSpeed);
}

int MahjonggGame::onActiveProfilChanged(std::shared_ptr<Misc::BaseProfil> now, std::shared_ptr<Misc::BaseProfil>)
{
    // The profile's own name display, which also follows a rename.
    if (now)
        now->ShowName();
    return 0;
}

void MahjonggGame::FillProfilePanel()
{
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const std::shared_ptr<Engine::GUIWindow> panel = gui.FindWindow(L"PROFILE_PANEL");
    const std::shared_ptr<Engine::GUIWindow> prefab = gui.GetPrefab(L"PROFIL_BUTTON_PREFAB");
    if (!panel || !prefab || !m_profilManager)
        return;
    ReleaseProfileButtons();
    // A panel keeps its content window and sliders; the entries go.
    panel->RemoveAllSubWindows(true);
    panel->SetDirty(true, true, true, true);
    std::int32_t row = 0;
    for (const auto& profil : m_profilManager->GetProfilesSorted()) {
        const std::shared_ptr<Engine::GUIWindow> button = Engine::GUIWindow::CloneShared(prefab, true);
        if (!button)
            continue;
        PlaceInColumn(*button, row++);
        button->GetText().SetText(profil->GetName(), false);
        if (ProfilTag* tag = button->HasComponent<ProfilTag>() ? button->GetComponent<ProfilTag>() : nullptr)
            tag->SetTag(profil);
        else
            button->AddComponent(std::make_unique<ProfilTag>(*button, profil));
        if (ButtonTag* tag = profil->HasComponent<ButtonTag>() ? profil->GetComponent<ButtonTag>() : nullptr)
            tag->SetTag(button);
        else
            profil->AddComponent(std::make_unique<ButtonTag>(*profil, button));
        button->sigClick.connect(this, &MahjonggGame::onProfileButtonClicked, SigSlot::kDefaultPriority);
        panel->AddSubWindow(button);
        m_profileButtons.push_back(button);
    }
    panel->SetDirty(true, true, true, true);
    HighlightActiveProfile();
}

void MahjonggGame::ReleaseProfileButtons()
{
    for (const auto& weak : m_profileButtons) {
        if (const std::shared_ptr<Engine::GUIWindow> button = weak.lock()) {
            button->sigClick.disconnect(this);
            if (ProfilTag* tag = button->HasComponent<ProfilTag>() ? button->GetComponent<ProfilTag>() : nullptr)
                tag->SetTag(nullptr);
        }
    }
    m_profileButtons.clear();
}

void MahjonggGame::HighlightActiveProfile()
{
    if (!m_profilManager)
        return;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    const Engine::FontManager& fonts = *engine.GetFontManager();
    const std::shared_ptr<Engine::FontStyle> otherNormal = fonts.GetFontStyle(L"PROFIL_I_NORMAL");
    const std::shared_ptr<Engine::FontStyle> otherMark = fonts.GetFontStyle(L"PROFIL_I_MARK");
    const std::shared_ptr<Engine::FontStyle> activeNormal = fonts.GetFontStyle(L"PROFIL_A_NORMAL");
    const std::shared_ptr<Engine::FontStyle> activeMark = fonts.GetFontStyle(L"PROFIL_A_MARK");
    const std::shared_ptr<Engine::IFont> otherFont = fonts.GetFont(L"PROFIL_I").lock();
    const std::shared_ptr<Engine::IFont> activeFont = fonts.GetFont(L"PROFIL_A").lock();
    const auto panel = std::dynamic_pointer_cast<Engine::GUIPanel>(engine.GetGUISystem()->FindWindow(L"PROFILE_PANEL"));
    const std::shared_ptr<Misc::BaseProfil> active = m_profilManager->GetActiveProfil();
    for (const auto& profil : m_profilManager->GetProfilesSorted()) {
        const ButtonTag* tag = profil->HasComponent<ButtonTag>() ? profil->GetComponent<ButtonTag>() : nullptr;
        const std::shared_ptr<Engine::GUIWindow> button = tag ? tag->GetTag() : nullptr;
        if (!button)
            continue;
        Engine::GUIText& text = button->GetText();
        const bool isActive = profil == active;
        text.SetFontStyleNormal(*(isActive ? activeNormal : otherNormal));
        text.SetFontStyleMark(*(isActive ? activeMark : otherMark));
        text.SetFont(isActive ? activeFont : otherFont);
        BlendTo(*button, isActive ? L"ANI_MARK" : L"ANI_NORMAL");
        if (isActive && panel)
            panel->ScrollToWindow(button);
    }
}

int MahjonggGame::onProfileButtonClicked(Engine::GUIWindow* button, const Engine::CursorAction::Enumeration&)
{
    if (!button || !m_profilManager)
        return 0;
    try {
        const ProfilTag* tag = button->GetComponent<ProfilTag>();
        // A button of an earlier fill has let go of its player.
        const std::shared_ptr<Misc::BaseProfil> profil = tag ? tag->GetTag() : nullptr;
        if (!profil)
            return 0;
        m_profilManager->SetActiveProfil(profil);
        HighlightActiveProfile();
    } catch (const Engine::error&) {
        // A button without its player: the panel stays as it was.
    }
    return 0;
}

void MahjonggGame::LoadInputControls(Engine::MyEngine& engine)
{
    Engine::InputControllerManager& controls = *engine.GetInputControllerManager();
    for (const auto& entry : Engine::FileSystems::Instance().FindFiles(L"input*.put", 0)) {
        if (LoadingStopped())
            return;
        Engine::XML::Node root;
        if (Engine::XML::NodeFile::Load(root, entry))
            controls.Load(root);
    }
}

void MahjonggGame::LoadCursor(Engine::MyEngine& engine)
{
    Engine::XML::Node cursor;
    if (Engine::XML::NodeFile::Load(cursor, L"cursor.cur"))
        engine.GetCursor()->Load(cursor);
}

void MahjonggGame::SetAlphaBlendDefault()
{
    const std::weak_ptr<Engine::BlendState> created = m_renderer->CreateBlendState();
    const std::shared_ptr<Engine::BlendState> state = created.lock();
    if (!state)
        return;
    Engine::RenderTargetBlendState& first = state->renderTarget[0];
    first.blendEnable = true;
    first.srcBlend = Engine::BlendFactor::SRC_ALPHA;
    first.destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
    first.srcBlendAlpha = Engine::BlendFactor::ONE;
    first.destBlendAlpha = Engine::BlendFactor::INV_SRC_ALPHA;
    m_renderer->SetDefaultBlendState(state);
    // The default keeps it alive; the renderer's list need not.
    m_renderer->ReleaseBlendState(created);
}

MahjonggGame::~MahjonggGame()
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // The level reads the options and its category item's description, and draws in the GUI
    // system's windows: it goes first. The catalogs' items let go of their choice buttons.
    ReleaseLevelStarter();
    ReleaseChoiceButtons();
    SaveGameOptions();
    {
        const std::lock_guard lock(m_previewLock);
        m_previewCache.Clear();
        m_tileSetPreview.reset();
    }
    // The rest in the reverse order of their making.
    Engine::Timer& update = engine.GetUpdateTimer();
    for (const auto* slot : {&m_noFocusTimer, &m_ingameTimer}) {
        if (*slot)
            update.Remove(*slot);
    }
    m_noFocusTimer.reset();
    m_ingameTimer.reset();
    m_selectedLevelItem = {};
    // Each tree stores its state into the active profile as it goes, before the file is written.
    for (auto& categories : m_levelCategories)
        categories.reset();
    m_musicManager.reset();
    // Writes the shown strips into the player's profile and lets go of the profile manager.
    m_tutorialManager.reset();
    // The options hold the profile manager; without them the reset below is its last.
    DestroyOptionValues();
    m_stones.reset();
    m_backgrounds.reset();
    ReleaseProfileButtons();
    // Writes the profile file.
    m_profilManager.reset();
    // Its menus hold windows of the GUI system and triggers registered with the input.
    m_menuManager.reset();
    // The GUI system may outlive the game; the sprite batch it was given is the renderer's.
    engine.GetGUISystem()->SetSprite(nullptr);
    if (m_suspendTimer)
        update.Remove(m_suspendTimer);
}

int MahjonggGame::onRender(Engine::Timer&)
{
    // A frame the same as the one on screen is neither drawn nor shown: at rest the render
    // step costs next to nothing.
    if (!Engine::MyEngine::Instance().TakeFrameRequest())
        return 0;
    m_drawnFrames.fetch_add(1, std::memory_order_relaxed);
    m_renderer->BeginScene();
    Engine::ClearRequest clear;
    clear.clearColor = clear.clearDepth = clear.clearStencil = true;
    const float grey = 128.0f / 255.0f;
    clear.color[0] = clear.color[1] = clear.color[2] = grey;
    clear.color[3] = 1.0f;
    clear.depth = 1.0f;
    clear.stencil = 0;
    m_renderer->Clear(clear);
    {
        Engine::GraphicsDebugEvent gui(L"GUI");
        Engine::MyEngine::Instance().GetGUISystem()->Draw();
    }
    {
        Engine::GraphicsDebugEvent stats(L"STATS");
        Engine::MyEngine::Instance().DrawStatistics(std::wstring(L"Batching (Shift F1): ") +
                                                    (m_spriteBatching ? L"ON" : L"OFF"));
        m_renderer->GetSprite()->Flush();
    }
    // A frame for a text alone (the clock's digits) is drawn only where that text was and is.
    Engine::RECTANGLE<std::int32_t> area;
    m_renderer->SetFrameArea(Engine::MyEngine::Instance().GetFrameArea(area) ? &area : nullptr);
    m_renderer->EndScene();
    m_renderer->Present();
    return 0;
}

int MahjonggGame::onUpdate(Engine::Timer& timer)
{
    // Capped at the timer's maximum step, so a stall does not jump the fades ahead.
    const auto step = static_cast<float>(timer.GetDelta());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    engine.GetSound()->Update(step);
    engine.GetGUISystem()->Update(timer);
    if (m_menuManager) {
        // Every entry into the menus takes the input lock, then the GUI's frame lock, as the
        // input step does when a control reaches a menu trigger.
        const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
        const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
        m_menuManager->Update(timer.GetDelta());
        if (m_tutorialManager)
            m_tutorialManager->Update(step);
    }
    m_musicManager->Update(step);
    RefreshPreviews();
    const double levelStep = BeginLevelStep(timer);
    if (m_levelStarter)
        m_levelStarter->Update(levelStep);
    FinishLevelStep(timer, levelStep);
    HandleRefreshRequest();
    return 0;
}

int MahjonggGame::onSuspendTimer(Engine::TimerSlot& slot, double overshoot)
{
    if (!slot.IsArmed())
        slot.Start(kSuspendCheckPeriod);
    if (overshoot >= 1.0)
        return 0;
    ApplyFrameRateFactor();
    // The render loop owns the graphics context: freeing device textures from this loop would
    // wait for it while the render loop may wait for one of the textures.
    if (m_textureCheckWaits->exchange(true, std::memory_order_acq_rel))
        return 0;
    Engine::LoopChanges::Render().Post([renderer = m_renderer, waits = m_textureCheckWaits] {
        waits->store(false, std::memory_order_release);
        Engine::TextureManager::SharedTickCount().store(Platform::GetTickCount(), std::memory_order_release);
        renderer->TextureCheckSignal.emit();
    });
    return 0;
}

} // namespace Mahjongg
