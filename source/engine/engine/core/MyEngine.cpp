#include "engine/engine/core/MyEngine.h"

#include <algorithm>
#include <utility>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/core/ApplicationParams.h"
#include "engine/engine/core/DebugConsoleWindow.h"
#include "engine/engine/core/Environment.h"
#include "engine/engine/core/FileSystems.h"
#include "engine/engine/core/IFileSystem.h"
#include "engine/engine/core/TextMacros.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/UpdateClock.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"MyEngine", L"ENGINE");

constexpr const wchar_t* kNoInputManager = L"No InputManger created!";
constexpr const wchar_t* kNoDisplay = L"No DisplayClass created!";
constexpr const wchar_t* kNoSoundManager = L"No Default SoundManager created!";

template <class T>
T* Held(const std::shared_ptr<T>& held, const wchar_t* missing)
{
    if (!held)
        throw error(missing);
    return held.get();
}

// A title that names the product follows a new product name.
bool TitleNamesProduct(const std::wstring& title)
{
    return title.starts_with(L"$(PRODUCT_NAME");
}


// A loop's step holds its lock shared; code that must not overlap a step takes it exclusively.
void LockLoop(RWLock& lock, bool exclusive)
{
    if (exclusive)
        lock.LockExclusive();
    else
        lock.LockShared();
}

void UnlockLoop(RWLock& lock, bool exclusive)
{
    if (exclusive)
        lock.UnlockExclusive();
    else
        lock.UnlockShared();
}

} // namespace

MyEngine& MyEngine::Instance()
{
    static MyEngine engine;
    return engine;
}

MyEngine::MyEngine()
    : ConsoleCommandReceiver(false)
    , m_consoleLineEditor(GetConsoleSignals(), m_consoleCommandManager,
                          [this](int bank) { ConsoleLineEditor::SelectBanks(*GetInputManager(), bank); })
    , m_consoleInput(DebugConsoleWindow::Instance())
    , m_ownDebugConsole(DebugConsoleWindow::Instance(), m_consoleLineEditor)
    , m_renderTimer(L"TIMER_RENDER", true)
    , m_updateTimer(L"TIMER_UPDATE", true)
    , m_inputTimer(L"TIMER_INPUT", true)
{
    // No loop runs yet, and managers made here may ask the engine for the ones made before
    // them, so they are stored without the lock.
    m_cursor = std::make_shared<Cursor>();
    m_environment = std::make_shared<Environment>();
    SetEnvironmentLookup(m_environment.get());
    m_applicationParams = std::make_shared<ApplicationParams>();
    m_applicationParams->SignalProductNameChanged.connect(this, &MyEngine::onProductNameChanged, SigSlot::kDefaultPriority);
    m_languageManager = std::make_shared<LanguageManager>();
    m_textManager = std::make_shared<TextManager>();
    m_textManager->ListenTo(*m_applicationParams);
    m_inputManager = std::make_shared<InputManager>();
    m_inputControllerManager = std::make_shared<InputControllerManager>();
    m_fontManager = std::make_shared<FontManager>();
    m_display = std::make_shared<Display>();
    m_animationManager = std::make_shared<AnimationManager>();
    m_animatedMeshManager = std::make_shared<AnimatedMesh2D::AnimatedMeshManager>();
    m_guiSystem = std::make_shared<GUISystem>();
    m_soundManager = std::make_shared<SoundManager>();

    for (Timer* timer : {&m_renderTimer, &m_updateTimer, &m_inputTimer}) {
        timer->SetFrameHistory(true, true, 100);
        timer->GetCounter().Init(true);
    }
    SetUpdateClock(&m_updateTimer.GetCounter());

    m_display->SetWindowTitle(L"$(PRODUCT_NAME)");
    AddConsoleCommands();
    m_debugConsole = &m_ownDebugConsole;
}

ConsoleSignals MyEngine::GetConsoleSignals()
{
    return {SignalConsoleInputMode, SignalConsoleLineChanged, SignalConsoleLineRemoved, SignalConsoleLineAdded};
}

MyEngine::~MyEngine()
{
    ReleaseHeld(true);
    SetUpdateClock(nullptr);
}

template <class T>
std::shared_ptr<T> MyEngine::Take(std::shared_ptr<T>& held)
{
    std::unique_lock guard(m_managersLock);
    return std::exchange(held, nullptr);
}

template <class T>
std::vector<std::shared_ptr<T>> MyEngine::TakeAll(std::vector<std::shared_ptr<T>>& held)
{
    std::unique_lock guard(m_managersLock);
    return std::exchange(held, {});
}

template <class T>
std::weak_ptr<T> MyEngine::CreateAdditional(std::vector<std::shared_ptr<T>>& list)
{
    auto manager = std::make_shared<T>();
    std::unique_lock guard(m_managersLock);
    list.push_back(manager);
    return manager;
}

template <class T>
void MyEngine::RemoveAdditional(std::vector<std::shared_ptr<T>>& list, const std::weak_ptr<T>& item)
{
    const std::shared_ptr<T> target = item.lock();
    if (!target)
        return;
    std::vector<std::shared_ptr<T>> removed;
    {
        std::unique_lock guard(m_managersLock);
        const auto kept = std::stable_partition(list.begin(), list.end(), [&](const auto& entry) { return entry != target; });
        removed.assign(std::make_move_iterator(kept), std::make_move_iterator(list.end()));
        list.erase(kept, list.end());
    }
    // removed and target end here, outside the lock: the manager's destructor may call back.
}

InputManager* MyEngine::GetInputManager() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_inputManager, kNoInputManager);
}

IKeyInput* MyEngine::GetKeyInput() const
{
    return GetInputManager()->GetKeyInput();
}

IMouseInput* MyEngine::GetMouseInput() const
{
    return GetInputManager()->GetMouseInput();
}

IJoyInput* MyEngine::GetJoyInput() const
{
    return GetInputManager()->GetJoyInput();
}

KeyState* MyEngine::GetKeyState() const
{
    return &GetKeyInput()->GetKeyState();
}

MouseState* MyEngine::GetMouseState() const
{
    return &GetMouseInput()->GetMouseState();
}

InputControllerManager* MyEngine::GetInputControllerManager() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_inputControllerManager, L"No InputControllerManager created!");
}

Cursor* MyEngine::GetCursor() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_cursor, L"No Cursor created!");
}

ApplicationParams* MyEngine::GetApplicationParams() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_applicationParams, L"No ApplicationParams created!");
}

Environment* MyEngine::GetEnvironment() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_environment, L"No Environment created!");
}

FontManager* MyEngine::GetFontManager() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_fontManager, L"No Default FontManager created!");
}

TextManager* MyEngine::GetTextManager() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_textManager, L"No Default TextManager created!");
}

LanguageManager* MyEngine::GetLanguageManager() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_languageManager, L"No Default LanguageManager created!");
}

AnimationManager* MyEngine::GetAnimationManager() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_animationManager, L"No Default AnimationManager created!");
}

AnimatedMesh2D::AnimatedMeshManager* MyEngine::GetAnimatedMeshManager() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_animatedMeshManager, L"No Default AnimatedMeshManager created!");
}

GUISystem* MyEngine::GetGUISystem() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_guiSystem, L"No Default GUISystem created!");
}

SoundManager* MyEngine::GetSoundManager() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_soundManager, kNoSoundManager);
}

ISound* MyEngine::GetSound() const
{
    return GetSoundManager()->GetSound();
}

Display* MyEngine::GetDisplay() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_display, kNoDisplay);
}

IRenderer* MyEngine::GetRenderer() const
{
    return GetDisplay()->GetRenderer();
}

TextureManager* MyEngine::GetTextureManager() const
{
    return GetRenderer()->GetTextureManager();
}

std::vector<GUISystem*> MyEngine::GetGUISystems() const
{
    std::shared_lock guard(m_managersLock);
    std::vector<GUISystem*> systems;
    systems.reserve(m_additionalGUISystems.size() + 1);
    systems.push_back(m_guiSystem.get());
    for (const auto& system : m_additionalGUISystems)
        systems.push_back(system.get());
    return systems;
}

std::weak_ptr<GUISystem> MyEngine::CreateGUISystem()
{
    return CreateAdditional(m_additionalGUISystems);
}

std::weak_ptr<AnimationManager> MyEngine::CreateAnimationManager()
{
    return CreateAdditional(m_additionalAnimationManagers);
}

std::weak_ptr<AnimatedMesh2D::AnimatedMeshManager> MyEngine::CreateAnimatedMeshManager()
{
    return CreateAdditional(m_additionalAnimatedMeshManagers);
}

void MyEngine::RemoveGUISystem(const std::weak_ptr<GUISystem>& system)
{
    RemoveAdditional(m_additionalGUISystems, system);
}

void MyEngine::RemoveAnimationManager(const std::weak_ptr<AnimationManager>& manager)
{
    RemoveAdditional(m_additionalAnimationManagers, manager);
}

void MyEngine::RemoveAnimatedMeshManager(const std::weak_ptr<AnimatedMesh2D::AnimatedMeshManager>& manager)
{
    RemoveAdditional(m_additionalAnimatedMeshManagers, manager);
}

cml::vector2f MyEngine::GetCursorPosition() const
{
    return GetCursor()->GetPosition();
}

DisplayModeSize MyEngine::GetDisplayModeSize() const
{
    const DisplayMode mode = GetDisplay()->GetDisplayMode();
    return {mode.width, mode.height};
}

int MyEngine::onFocusChanged(const bool& focus)
{
    if (AreFocusChangesDisabled())
        return 0;
    m_focus.store(focus, std::memory_order_release);
    SignalFocusChanged.emit(focus);
    GetSound()->SetFocus(focus);
    return 0;
}

int MyEngine::onProductNameChanged(const std::wstring&)
{
    Display* display = GetDisplay();
    const std::wstring title = display->GetWindowTitle();
    if (TitleNamesProduct(title))
        display->SetWindowTitle(title);
    return 0;
}

void MyEngine::Stop(int exitValue)
{
    {
        std::lock_guard guard(m_stopLock);
        if (m_engineState.load(std::memory_order_acquire) == -1)
            return;
        // The exit value is in place before a loop can see the state end.
        m_exitValue.store(exitValue, std::memory_order_release);
        m_engineState.store(-1, std::memory_order_release);
    }
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << L"Engine::MyEngine::Stop" << L" Return Value" << exitValue;
}

void MyEngine::LockRender(bool exclusive)
{
    if (AreWorkersInUse())
        LockLoop(m_renderLock, exclusive);
}

void MyEngine::UnlockRender(bool exclusive)
{
    if (AreWorkersInUse())
        UnlockLoop(m_renderLock, exclusive);
}

void MyEngine::LockUpdate(bool exclusive)
{
    if (AreWorkersInUse())
        LockLoop(m_updateLock, exclusive);
}

void MyEngine::UnlockUpdate(bool exclusive)
{
    if (AreWorkersInUse())
        UnlockLoop(m_updateLock, exclusive);
}

void MyEngine::Release()
{
    ReleaseHeld(false);
}

void MyEngine::ReleaseHeld(bool processExit)
{
    // Each drop takes the reference out under the lock and lets it go outside, so a manager
    // ending here may still ask the engine for the ones dropped after it.
    Take(m_guiSystem).reset();
    TakeAll(m_additionalGUISystems).clear();
    Take(m_animatedMeshManager).reset();
    TakeAll(m_additionalAnimatedMeshManagers).clear();
    Take(m_animationManager).reset();
    TakeAll(m_additionalAnimationManagers).clear();
    Take(m_inputControllerManager).reset();

    if (m_applicationParams)
        m_applicationParams->SetSaveFolderFileSystem(nullptr);

    // At process exit the registry and the back-end registration may already be destroyed.
    if (!processExit) {
        FileSystems& registry = FileSystems::Instance();
        const FileSystems::FileSystemList fileSystems = registry.GetFileSystems();
        for (const auto& fileSystem : fileSystems)
            registry.Remove(fileSystem);
        SignalReleasePlugins.emit();
    }

    Take(m_inputManager).reset();
    Take(m_fontManager).reset();
    Take(m_display).reset();
    Take(m_soundManager).reset();
    Take(m_textManager).reset();
    Take(m_languageManager).reset();
    Take(m_applicationParams).reset();
    std::shared_ptr<Environment> environment = Take(m_environment);
    if (GetEnvironmentLookup() == environment.get())
        SetEnvironmentLookup(nullptr);
    environment.reset();
    Take(m_cursor).reset();

    // At process exit nothing draws any more: the editor deletes its lines unannounced.
    if (!processExit)
        m_consoleLineEditor.ClearHistory();
}

} // namespace Engine
