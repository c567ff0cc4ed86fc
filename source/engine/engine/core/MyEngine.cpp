#include "engine/engine/resources/MyEngine.h"

#include <algorithm>
#include <utility>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/core/ConsoleInput.h"
#include "engine/engine/core/ConsoleLineEditor.h"
#include "engine/engine/core/DebugConsole.h"
#include "engine/engine/core/DebugConsoleWindow.h"
#include "engine/engine/foundation/IThread.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/UpdateClock.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/TextMacros.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"

namespace Engine {
namespace {

// A title that names the product follows a new product name.
bool TitleNamesProduct(const std::wstring& title)
{
    return title.starts_with(L"$(PRODUCT_NAME");
}

} // namespace

MyEngine::MyEngine()
    : ConsoleCommandReceiver(false)
    , m_consoleLineEditor(std::make_unique<ConsoleLineEditor>(
          GetConsoleSignals(), m_consoleCommandManager,
          [this](int bank) { ConsoleLineEditor::SelectBanks(*GetInputManager(), bank); }))
    , m_consoleInput(std::make_unique<ConsoleInput>(DebugConsoleWindow::Instance()))
    , m_ownDebugConsole(std::make_unique<DebugConsole>(DebugConsoleWindow::Instance(), *m_consoleLineEditor))
    , m_renderTimer(L"TIMER_RENDER", true)
    , m_updateTimer(L"TIMER_UPDATE", true)
    , m_inputTimer(L"TIMER_INPUT", true)
{
    // No loop runs yet, and managers made here may ask the engine for the ones made before
    // them, so they are stored without the lock.
    m_cursor = std::make_shared<Cursor>(*this);
    m_environment = std::make_shared<Environment>();
    SetEnvironmentLookup(m_environment.get());
    m_applicationParams = std::make_shared<ApplicationParams>();
    m_applicationParams->SignalProductNameChanged.connect(this, &MyEngine::onProductNameChanged, SigSlot::kDefaultPriority);
    m_languageManager = std::make_shared<LanguageManager>();
    m_textManager = std::make_shared<TextManager>(*m_languageManager, *m_applicationParams);
    m_inputManager = std::make_shared<InputManager>();
    m_inputControllerManager = std::make_shared<InputControllerManager>();
    m_fontManager = std::make_shared<FontManager>();
    m_display = std::make_shared<Display>(this);
    m_animationManager = std::make_shared<AnimationManager>();
    m_animatedMeshManager = std::make_shared<AnimatedMesh2D::AnimatedMeshManager>();
    m_guiSystem = std::make_shared<GUISystem>();
    // A new mode rebuilds the windows' looks and ends a cached GUI.
    m_guiSystem->ConnectDisplay(*m_display);
    m_soundManager = std::make_shared<SoundManager>();

    for (Timer* timer : {&m_renderTimer, &m_updateTimer, &m_inputTimer}) {
        timer->SetFrameHistory(true, true, 100);
        timer->GetCounter().Init(true);
    }
    SetUpdateClock(&m_updateTimer.GetCounter());

    m_display->SetWindowTitle(L"$(PRODUCT_NAME)");
    AddConsoleCommands();
    m_debugConsole = m_ownDebugConsole.get();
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
    return &GetKeyInput()->GetState(false);
}

MouseState* MyEngine::GetMouseState() const
{
    return &GetMouseInput()->GetState(false);
}

ISound* MyEngine::GetSound() const
{
    return GetSoundManager()->GetSound();
}

IRenderer* MyEngine::GetRenderer() const
{
    return GetDisplay()->GetRenderer();
}

TextureManager* MyEngine::GetTextureManager() const
{
    return GetRenderer()->GetTextureManager();
}

SigSlot::signal1<const std::wstring&>& MyEngine::GetLanguageChangedSignal() const
{
    return GetLanguageManager()->LanguageChanged;
}

bool MyEngine::AddDefaultAnimationFromTexture(AnimationManager* manager, const std::wstring& name,
                                              const std::weak_ptr<Texture2D>& texture) const
{
    return (manager != nullptr ? manager : GetAnimationManager())->AddDefaultAnimationFromTexture(name, texture);
}

std::vector<ICursorReceiver*> MyEngine::GetCursorReceivers() const
{
    const std::vector<GUISystem*> systems = GetGUISystems();
    return std::vector<ICursorReceiver*>(systems.begin(), systems.end());
}

std::weak_ptr<GUISystem> MyEngine::CreateGUISystem()
{
    std::weak_ptr<GUISystem> system = CreateAdditional(m_additionalGUISystems);
    if (const std::shared_ptr<GUISystem> made = system.lock(); made && m_display)
        made->ConnectDisplay(*m_display);
    return system;
}

std::weak_ptr<AnimationManager> MyEngine::CreateAnimationManager()
{
    return CreateAdditional(m_additionalAnimationManagers);
}

std::weak_ptr<AnimatedMesh2D::AnimatedMeshManager> MyEngine::CreateAnimatedMeshManager()
{
    return CreateAdditional(m_additionalAnimatedMeshManagers);
}

cml::vector2f MyEngine::GetCursorPosition() const
{
    return GetCursor()->GetPosition();
}

DisplayModeSize MyEngine::GetDisplayModeSize() const
{
    const DisplayMode mode = GetDisplay()->GetDisplayMode();
    return {static_cast<std::uint32_t>(mode.width), static_cast<std::uint32_t>(mode.height)};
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
        m_consoleLineEditor->ClearHistory();
}

} // namespace Engine
