#include "engine/engine/resources/MyEngine.h"

#include <algorithm>
#include <mutex>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"

// The engine object's accessors, its stop and its loop locks: everything that needs no manager's
// code, so that the subsystems and the resource layer can ask the engine object without linking
// the engine core, which makes the managers.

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

// A loop's step holds its lock shared; code that must not overlap a step takes it exclusively.
RWLock::Hold LockLoop(RWLock& lock, bool exclusive)
{
    return exclusive ? lock.LockExclusive() : lock.LockShared();
}

constinit MyEngine::Construction s_construction = nullptr;

// Whether this thread holds the render lock exclusively: a request of the same thread inside that
// hold takes nothing, where the lock would wait for its own holder (a caller keeps the render
// step out around work that keeps it out again).
thread_local bool t_renderHeldExclusive = false;

} // namespace

void MyEngine::SetConstruction(Construction construction)
{
    s_construction = construction;
}

MyEngine& MyEngine::Instance()
{
    if (s_construction == nullptr)
        throw error(L"No engine core linked: the engine object cannot be made!");
    return s_construction();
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

Display* MyEngine::GetDisplay() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_display, kNoDisplay);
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

RWLock::Hold MyEngine::LockRender(bool exclusive)
{
    if (!AreWorkersInUse() || t_renderHeldExclusive)
        return RWLock::Hold::None;
    const RWLock::Hold held = LockLoop(m_renderLock, exclusive);
    if (held == RWLock::Hold::Exclusive)
        t_renderHeldExclusive = true;
    return held;
}

void MyEngine::UnlockRender(RWLock::Hold held)
{
    if (held == RWLock::Hold::Exclusive)
        t_renderHeldExclusive = false;
    m_renderLock.Unlock(held);
}

RWLock::Hold MyEngine::LockUpdate(bool exclusive)
{
    return AreWorkersInUse() ? LockLoop(m_updateLock, exclusive) : RWLock::Hold::None;
}

void MyEngine::UnlockUpdate(RWLock::Hold held)
{
    m_updateLock.Unlock(held);
}

} // namespace Engine
