/*
 * Resolves which managers, screen quad and input filters the GUI works with, preferring the
 * system's own setting and falling back to the engine's or to an empty default. One mutex guards
 * the screen quad and the filter list, while the manager settings live in the params object. A
 * thread-local pointer, set for the life of a loading scope, lets the free lookup functions at the
 * end find a system when their caller has none.
 */
#include "engine/engine/gui/GUISystem.h"

#include <utility>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {

GUISystem::GUISystem() = default;

AnimationManager* GUISystem::GetAnimationManager() const
{
    // The settings keep the manager alive until a setter or the system's end replaces it.
    if (const std::shared_ptr<AnimationManager> own = m_params.GetAnimationManager())
        return own.get();
    return MyEngine::Instance().GetAnimationManager();
}

AnimatedMesh2D::AnimatedMeshManager* GUISystem::GetAnimatedMeshManager() const
{
    if (const std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> own = m_params.GetAnimatedMeshManager())
        return own.get();
    return MyEngine::Instance().GetAnimatedMeshManager();
}

void GUISystem::SetTextureManager(std::shared_ptr<TextureManager> manager)
{
    m_params.SetTextureManager(std::move(manager));
}

void GUISystem::SetAnimationManager(std::shared_ptr<AnimationManager> manager)
{
    m_params.SetAnimationManager(std::move(manager));
}

void GUISystem::SetAnimatedMeshManager(std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> manager)
{
    m_params.SetAnimatedMeshManager(std::move(manager));
}

QUAD<float> GUISystem::GetScreenQuad() const
{
    {
        // The lock covers only the copy of a set quad; it is free again before the display is
        // asked. The fallback is not stored, so a later call follows a changed render size.
        const std::lock_guard lock(m_lookLock);
        if (m_screenQuad)
            return *m_screenQuad;
    }
    try {
        const RECTANGLE<std::uint32_t> rect = MyEngine::Instance().GetDisplay()->GetRenderRect();
        const QUAD<float> render(RECTANGLE<float>(0.0f, 0.0f, static_cast<float>(rect.GetWidth()),
                                                  static_cast<float>(rect.GetHeight())));
        return render.GetRelQuad(m_params.GetGUIArea());
    } catch (const error&) {
        // Engine errors raised on the way end here, so callers get a default quad instead of an
        // exception.
        return QUAD<float>();
    }
}

void GUISystem::SetScreenQuad(const QUAD<float>& quad)
{
    const std::lock_guard lock(m_lookLock);
    m_screenQuad = quad;
}

std::shared_ptr<const std::vector<GUIWindowSearch>> GUISystem::GetInputFilters() const
{
    const std::lock_guard lock(m_lookLock);
    if (!m_inputFilters) {
        // One shared empty list serves every system without filters, so callers can loop over the
        // result without a null test.
        static const auto s_none = std::make_shared<const std::vector<GUIWindowSearch>>();
        return s_none;
    }
    return m_inputFilters;
}

void GUISystem::AddInputFilter(const GUIWindowSearch& filter)
{
    const std::lock_guard lock(m_lookLock);
    // Copy, extend, then swap: a reader that took a list of two still sees two after a third is
    // added. Equal filters are not merged.
    auto filters = m_inputFilters ? std::make_shared<std::vector<GUIWindowSearch>>(*m_inputFilters)
                                  : std::make_shared<std::vector<GUIWindowSearch>>();
    filters->push_back(filter);
    m_inputFilters = std::move(filters);
}

void GUISystem::ClearInputFilters()
{
    const std::lock_guard lock(m_lookLock);
    m_inputFilters.reset();
}

namespace {

// The GUI system whose file this thread reads: the goal and parameter templates of a file belong
// to no window, and take their animations from that system's managers.
thread_local const GUISystem* t_loadingSystem = nullptr;

} // namespace

// Remembering the previous system lets scopes nest: with B opened inside A, lookups use B, then A
// again once B ends. Scopes must therefore end in reverse order, on the thread that opened them.
GUISystem::LoadingScope::LoadingScope(const GUISystem& system)
    : m_previous(t_loadingSystem)
{
    t_loadingSystem = &system;
}

GUISystem::LoadingScope::~LoadingScope() { t_loadingSystem = m_previous; }

AnimationManager* GetAnimationManagerOf(const GUISystem* system)
{
    // A system passed in wins over the loading one; the engine is asked only when both are null.
    if (system == nullptr)
        system = t_loadingSystem;
    return system != nullptr ? system->GetAnimationManager() : MyEngine::Instance().GetAnimationManager();
}

AnimatedMesh2D::AnimatedMeshManager* GetAnimatedMeshManagerOf(const GUISystem* system)
{
    if (system == nullptr)
        system = t_loadingSystem;
    return system != nullptr ? system->GetAnimatedMeshManager() : MyEngine::Instance().GetAnimatedMeshManager();
}

} // namespace Engine
