/*
 * Fills one GUI system's settings from an XML node and looks after the texture, animation and mesh
 * managers made for it. Load stores plain values one after another, then makes the managers the
 * node asks for, then passes the FFD values on to process-wide state. Each manager slot pairs the
 * manager in use with weak references to those made here. Replace changes a slot under the lock,
 * while managers are made and released outside it. The destructor releases what the made lists
 * still name.
 */
#include "engine/engine/gui/GUISystemParams.h"

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/TextureManagerAccess.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUISystem", L"GUI");

// One number, or the first of two divided by the second; nothing unless the result is a finite
// step above 0.
std::optional<double> ReadTimeStep(const std::wstring& text)
{
    // Whitespace separates the two numbers: "1 60" gives 1 / 60, about 0.0167, while "0.02" alone
    // stays 0.02.
    std::wistringstream stream(text);
    // The classic locale takes a point as the decimal mark whatever the global locale is, so a
    // file reads the same on every system.
    stream.imbue(std::locale::classic());
    double step = 0.0;
    if (!(stream >> step))
        return std::nullopt;
    if (double divisor = 0.0; stream >> divisor)
        step /= divisor;
    // A divisor of 0 gives infinity, or not-a-number for "0 0"; both are caught here, after the
    // division, along with negative steps.
    if (!std::isfinite(step) || step <= 0.0)
        return std::nullopt;
    return step;
}

// The renderer's or the engine's registry entry of a manager made for a GUI system goes away;
// one that died with its registry needs nothing.
void Release(const std::weak_ptr<TextureManager>& manager)
{
    if (manager.expired())
        return;
    // The destructor calls this, and an exception leaving a destructor would end the process, so
    // engine errors stop here. A null renderer is no error and leaves nothing to do.
    try {
        if (IRenderer* renderer = MyEngine::Instance().GetRenderer())
            TextureManagerAccess::Get().ReleaseTextureManager(*renderer, manager);
    } catch (const error&) {
        // Without a renderer the manager has no registry entry left to drop.
    }
}

void Release(const std::weak_ptr<AnimationManager>& manager)
{
    if (!manager.expired())
        MyEngine::Instance().RemoveAnimationManager(manager);
}

void Release(const std::weak_ptr<AnimatedMesh2D::AnimatedMeshManager>& manager)
{
    if (!manager.expired())
        MyEngine::Instance().RemoveAnimatedMeshManager(manager);
}

// False covers both a missing key and one that is off, so a file can ask for something with a
// switch but cannot undo what an earlier file asked for.
bool ReadSwitch(const XML::Node& node, const wchar_t* key)
{
    bool on = false;
    return node.GetAttribute(on, key) && on;
}

} // namespace

GUISystemParams::~GUISystemParams()
{
    // The slots still hold the managers in use at this point, because members are destroyed only
    // after this body has run.
    for (const auto& made : m_textureManager.made)
        Release(made);
    for (const auto& made : m_animationManager.made)
        Release(made);
    for (const auto& made : m_animatedMeshManager.made)
        Release(made);
}

// Each value is stored on its own, so another thread may see the new click timer together with the
// old switch. When making a manager throws, the values stored before it stay and the FFD part is
// not reached.
void GUISystemParams::Load(const XML::Node& node)
{
    bool flag = false;
    if (node.GetAttribute(flag, L"SET_INPUTWINDOW_ON_DBL_ONLY"))
        SetSetInputWindowOnDblOnly(flag);
    float seconds = 0.0f;
    if (node.GetAttribute(seconds, L"CLICK_TIMER"))
        SetClickTimer(seconds);
    // Read after CLICK_TIMER, so the ticks win when a node has both: 250 ticks become 0.25
    // seconds.
    if (float milliseconds = 0.0f; node.GetAttribute(milliseconds, L"CLICK_TICKS"))
        SetClickTimer(milliseconds / 1000.0f);
    if (node.GetAttribute(flag, L"USE_CLICK_TIMER"))
        SetUseClickTimer(flag);
    if (node.GetAttribute(flag, L"CONSTANT_FOCUS_CHECK"))
        SetConstantFocusCheck(flag);
    if (node.GetAttribute(flag, L"USE_CACHING"))
        SetCachingMode(flag ? GUICachingMode::CACHE_DRAW_CALLS : GUICachingMode::OFF);
    // Comes after USE_CACHING so that a named mode overrides the one the plain switch chose.
    if (std::wstring mode; node.GetAttribute(mode, L"CACHING_MODE"))
        SetCachingMode(GUICachingMode::FromString(mode));
    if (std::uint32_t delay = 0; node.GetAttribute(delay, L"CACHING_AFTER"))
        SetCachingDelay(delay);
    if (node.GetAttribute(flag, L"SEND_INPUTCHANGE_ON_CHANGE_ONLY"))
        SetSendInputChangeOnChangeOnly(flag);
    if (std::wstring mode; node.GetAttribute(mode, L"LAZY_UPDATES"))
        SetLazyUpdates(GUIUpdateMode::FromString(mode));

    if (ReadSwitch(node, L"CREATE_NEW_TEXTURE_MANAGER"))
        CreateTextureManager();
    if (ReadSwitch(node, L"CREATE_NEW_ANIMATIONS_MANAGER"))
        CreateAnimationManager();
    if (ReadSwitch(node, L"CREATE_NEW_ANIMATIONMESH_MANAGER"))
        CreateAnimatedMeshManager();
    // Covers textures and animations; meshes need their own key. Together with a single switch
    // above, it makes a second manager of that kind, which is then the one in use.
    if (ReadSwitch(node, L"CREATE_NEW_MANAGERS")) {
        CreateTextureManager();
        CreateAnimationManager();
    }

    if (const XML::Node* ffd = node.GetChild(L"FFD_PARAMS"))
        LoadFFDParams(*ffd);
    // The child node takes precedence over the switch, which gives a matrix of 64 by 64.
    if (const XML::Node* matrix = node.GetChild(L"SHARED_FFD_MATRIX"))
        FFD::CreateSharedMatrixTexture(*matrix);
    else if (ReadSwitch(node, L"CREATE_SHARED_FFD_MATRIX"))
        FFD::CreateSharedMatrixTexture(kSharedFFDMatrixSize, kSharedFFDMatrixSize);
}

// The values land in one object shared by all GUI systems, so for each key the file loaded last
// decides.
void GUISystemParams::LoadFFDParams(const XML::Node& node)
{
    FFD::GlobalParams& params = FFD::GetGlobalParams();
    if (float value = 0.0f; node.GetAttribute(value, L"MAX_ACCELERATION"))
        params.maxAcceleration.store(value);
    if (float value = 0.0f; node.GetAttribute(value, L"MAX_VELOCITY"))
        params.maxVelocity.store(value);
    if (std::wstring text; node.GetAttribute(text, L"TIMESTEP")) {
        // A zero divisor or step would stall or blow up every spring mover of the process.
        if (const std::optional<double> step = ReadTimeStep(text))
            params.timeStep.store(*step);
        else if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
            Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                << L"Engine::GUISystemParams::Load" << L": TIMESTEP \"" << text
                << L"\" is no time step above 0, keeping " << params.timeStep.load();
    }
    if (float value = 0.0f; node.GetAttribute(value, L"USER_DAMPING"))
        params.damping.store(value);
}

QUAD<float> GUISystemParams::GetGUIArea() const
{
    // The quad is copied under the lock, so a reader cannot get corners from two different areas.
    const std::lock_guard lock(m_lock);
    return m_guiArea;
}

void GUISystemParams::SetGUIArea(const QUAD<float>& area)
{
    const std::lock_guard lock(m_lock);
    m_guiArea = area;
}

namespace {

// Puts the manager in use and hands back the one that goes when it was made here, dropped from
// the made list: the caller releases it outside the lock.
template <class Slot, class Ptr>
Ptr Replace(std::mutex& lock, Slot& slot, Ptr manager, bool made)
{
    // Only a manager made here and pushed out by one from outside is handed back. When the new one
    // is made here too, the old one stays on the made list and the result is empty, which is why
    // the Create methods ignore it.
    const std::lock_guard held(lock);
    Ptr released;
    if (slot.owned && slot.inUse && !made) {
        // This reference keeps the manager alive once the slot lets go of it, so the weak pointer
        // the caller passes to Release has not expired yet.
        released = slot.inUse;
        std::erase_if(slot.made, [&](const auto& entry) { return entry.expired() || entry.lock() == released; });
    }
    slot.inUse = std::move(manager);
    slot.owned = made;
    if (made) {
        std::erase_if(slot.made, [](const auto& entry) { return entry.expired(); });
        slot.made.push_back(slot.inUse);
    }
    return released;
}

} // namespace

std::shared_ptr<TextureManager> GUISystemParams::GetTextureManager() const
{
    // The returned copy shares ownership, so the manager stays alive for the caller even if
    // another thread replaces it meanwhile.
    const std::lock_guard lock(m_lock);
    return m_textureManager.inUse;
}

std::shared_ptr<AnimationManager> GUISystemParams::GetAnimationManager() const
{
    const std::lock_guard lock(m_lock);
    return m_animationManager.inUse;
}

std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> GUISystemParams::GetAnimatedMeshManager() const
{
    const std::lock_guard lock(m_lock);
    return m_animatedMeshManager.inUse;
}

void GUISystemParams::SetTextureManager(std::shared_ptr<TextureManager> manager)
{
    if (auto released = Replace(m_lock, m_textureManager, std::move(manager), false))
        Release(std::weak_ptr<TextureManager>(released));
}

void GUISystemParams::SetAnimationManager(std::shared_ptr<AnimationManager> manager)
{
    if (auto released = Replace(m_lock, m_animationManager, std::move(manager), false))
        Release(std::weak_ptr<AnimationManager>(released));
}

void GUISystemParams::SetAnimatedMeshManager(std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> manager)
{
    if (auto released = Replace(m_lock, m_animatedMeshManager, std::move(manager), false))
        Release(std::weak_ptr<AnimatedMesh2D::AnimatedMeshManager>(released));
}

bool GUISystemParams::OwnsTextureManager() const
{
    const std::lock_guard lock(m_lock);
    return m_textureManager.owned;
}

bool GUISystemParams::OwnsAnimationManager() const
{
    const std::lock_guard lock(m_lock);
    return m_animationManager.owned;
}

bool GUISystemParams::OwnsAnimatedMeshManager() const
{
    const std::lock_guard lock(m_lock);
    return m_animatedMeshManager.owned;
}

void GUISystemParams::CreateTextureManager()
{
    // Checked before anything is made, so the slot keeps its old manager when this throws.
    IRenderer* renderer = MyEngine::Instance().GetRenderer();
    if (renderer == nullptr)
        throw error(L"No Texturemanager assigned");
    // An earlier one made here stays registered and in use by the windows that loaded into it.
    Replace(m_lock, m_textureManager, TextureManagerAccess::Get().CreateTextureManager(*renderer).lock(), true);
}

void GUISystemParams::CreateAnimationManager()
{
    // Arguments are evaluated before the call, so the engine makes the manager before Replace
    // takes the lock.
    Replace(m_lock, m_animationManager, MyEngine::Instance().CreateAnimationManager().lock(), true);
}

void GUISystemParams::CreateAnimatedMeshManager()
{
    Replace(m_lock, m_animatedMeshManager, MyEngine::Instance().CreateAnimatedMeshManager().lock(), true);
}

} // namespace Engine
