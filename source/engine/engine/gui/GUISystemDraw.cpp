// The GUI system's drawing of its top-level windows, and the frame lock that keeps its update,
// drawing and cursor routing apart.
#include "engine/engine/gui/GUISystem.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GUIWindowDrawing.h"
#include "engine/engine/rendering/CachedSprites.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/RenderToTexture.h"
#include "engine/engine/rendering/SharedTexture.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/SlimReaderWriterLock.h"

namespace Engine {

namespace {

constinit LogSource s_drawLog(L"GUISystem", L"GUI");

// Frame locks this thread holds, over all GUI systems, and what waits for the last to go.
thread_local int t_frameLocks = 0;
thread_local std::vector<std::function<void()>> t_afterFrameLock;

// The top-level windows being drawn on this thread: each Draw appends its snapshot and cuts it
// off again, so a steady frame allocates nothing and a draw-step slot may change the list.
std::vector<GUISystem::WindowPtr>& DrawWalkStack()
{
    thread_local std::vector<GUISystem::WindowPtr> stack;
    return stack;
}

// The whole texture once, stretched, in white.
SpriteDrawParams WhiteSprite()
{
    const cml::vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    return SpriteDrawParams(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f), SpriteDrawType::DEFAULT, SpriteDrawType::DEFAULT,
                            cml::vector2f(1.0f, 1.0f), zero, zero, SpriteScaleOptions::NONE, cml::vector2f(1.0f, 1.0f),
                            cml::vector2i(1, 1), zero);
}

void RunWaitingActions()
{
    while (!t_afterFrameLock.empty()) {
        std::vector<std::function<void()>> actions;
        actions.swap(t_afterFrameLock);
        for (auto& action : actions) {
            try {
                action();
            } catch (...) {
                // It runs from a lock's release, where nothing can take the failure over.
                if (s_drawLog.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                    Log(s_drawLog, LogSeverity::ERR, LogLevel::L0).Get()
                        << L"Engine::GUISystem::RunAfterFrameLock: an action failed and was dropped";
            }
        }
    }
}

} // namespace

GUISystem::FrameLock::FrameLock(const GUISystem& system)
    : m_system(system)
{
    // The render step draws inside its scene; before it sleeps here it gives the graphics
    // context back, since the holder (an update measuring a new text) may be waiting for it.
    if (!m_system.m_frameLock.try_lock()) {
        Platform::BeforeBlocking();
        m_system.m_frameLock.lock();
    }
    ++t_frameLocks;
    m_barrier.emplace();
}

GUISystem::FrameLock::~FrameLock()
{
    m_barrier.reset();
    --t_frameLocks;
    m_system.m_frameLock.unlock();
    if (t_frameLocks == 0)
        RunWaitingActions();
}

void GUISystem::RunAfterFrameLock(std::function<void()> action)
{
    if (!action)
        return;
    if (t_frameLocks == 0) {
        action();
        return;
    }
    t_afterFrameLock.push_back(std::move(action));
}

bool GUISystem::HoldsFrameLock() { return t_frameLocks > 0; }

void GUISystem::Draw()
{
    ISprite* sprite = GetSprite();
    if (sprite == nullptr)
        return;
    const FrameLock lock(*this);
    const GUIWindowDrawing::ProfilerEvent event(L"GUISystem::Draw()");
    // A text's change is placed by the windows that lay it out anew during the walk; any other
    // change, or a picture of the windows kept as a texture, makes the frame change whole.
    m_drawAreaOnly = !m_wholeChanged.exchange(false, std::memory_order_acq_rel) &&
                     m_params.GetCachingMode() != GUICachingMode::CACHE_TEXTURE;
    m_drawArea.reset();
    switch (m_params.GetCachingMode()) {
    case GUICachingMode::OFF:
        DrawWindows(*sprite);
        break;
    case GUICachingMode::CACHE_DRAW_CALLS:
        DrawCachingDrawCalls(*sprite);
        break;
    case GUICachingMode::CACHE_TEXTURE:
        DrawCachingTexture(*sprite);
        break;
    }
    // A change that came in during the walk may have been drawn in part.
    if (m_wholeChanged.load(std::memory_order_acquire))
        m_drawAreaOnly = false;
}

bool GUISystem::GetDrawnArea(RECTANGLE<float>& area) const
{
    area = m_drawArea.value_or(RECTANGLE<float>());
    return m_drawAreaOnly;
}

void GUISystem::AddDrawnArea(const RECTANGLE<float>* before, const RECTANGLE<float>* after)
{
    for (const RECTANGLE<float>* rect : {before, after}) {
        if (rect == nullptr)
            continue;
        if (m_drawArea)
            m_drawArea->Unite(*rect);
        else
            m_drawArea = *rect;
    }
}

void GUISystem::DrawWindows(ISprite& sprite)
{
    SpriteParam params(0, 0, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    params.SetMode(GetSpriteModeWord());
    const SpriteParam previous = sprite.SetSpriteParam(params);
    m_blinkingCursorDrawn.store(false, std::memory_order_release);

    std::vector<WindowPtr>& stack = DrawWalkStack();
    const std::size_t begin = stack.size();
    {
        const RWLock::Hold held = m_windowsLock.LockShared();
        stack.insert(stack.end(), m_windows.begin(), m_windows.end());
        m_windowsLock.Unlock(held);
    }
    const std::size_t end = stack.size();
    struct Cut {
        std::vector<WindowPtr>& stack;
        std::size_t begin;
        ~Cut() { stack.resize(begin); }
    } cut{stack, begin};
    // Once a frame, not once a window: it asks the display each time.
    const RECTANGLE<float> screen = GetScreenQuad().GetBoundingRect();
    for (std::size_t i = begin; i < end; ++i) {
        // The entry keeps the window alive while nested walks grow the stack.
        GUIWindow* window = stack[i].get();
        window->DrawToScreen(screen);
    }
    sprite.Flush();
    sprite.SetSpriteParam(previous);
}

bool GUISystem::TakeChange(bool dropCache, std::uint32_t now)
{
    const bool changed = m_guiChanged.exchange(false, std::memory_order_acq_rel) || dropCache;
    if (changed)
        m_lastChange.store(now, std::memory_order_release);
    return changed;
}

void GUISystem::DrawCachingDrawCalls(ISprite& sprite)
{
    const std::uint32_t now = Platform::GetTickCount();
    std::shared_ptr<CachedSprites> cache;
    {
        const std::lock_guard held(m_cacheLock);
        cache = m_drawCache;
    }
    if (cache && !m_guiChanged.load(std::memory_order_acquire)) {
        cache->Draw();
        return;
    }
    if (cache) {
        const std::lock_guard held(m_cacheLock);
        m_drawCache.reset();
    }
    TakeChange(cache != nullptr, now);
    // Signed over the wrapping tick count, so a change "after" now (another thread's) waits.
    const auto since = static_cast<std::int32_t>(now - m_lastChange.load(std::memory_order_acquire));
    const bool record = since > static_cast<std::int64_t>(m_params.GetCachingDelay());
    std::shared_ptr<CachedSprites> recording;
    const bool recorded = record && sprite.BeginCaching(recording);
    DrawWindows(sprite);
    if (recorded && sprite.EndCaching() && recording) {
        const std::lock_guard held(m_cacheLock);
        m_drawCache = std::move(recording);
    }
}

void GUISystem::DrawCachingTexture(ISprite& sprite)
{
    const std::uint32_t now = Platform::GetTickCount();
    bool hasTexture = false;
    {
        const std::lock_guard held(m_cacheLock);
        hasTexture = m_cacheTexture != nullptr;
    }
    if (!hasTexture || m_guiChanged.load(std::memory_order_acquire)) {
        if (hasTexture) {
            const std::lock_guard held(m_cacheLock);
            m_cacheTexture.reset();
        }
        TakeChange(hasTexture, now);
        const auto since = static_cast<std::int32_t>(now - m_lastChange.load(std::memory_order_acquire));
        const bool ready = since >= static_cast<std::int64_t>(m_params.GetCachingDelay());
        std::shared_ptr<Texture2D> texture;
        if (ready)
            texture = RenderWindowsToTexture(sprite);
        else
            DrawWindows(sprite);
        if (!texture)
            return;
        const std::lock_guard held(m_cacheLock);
        m_cacheTexture = std::move(texture);
    }
    // A change that came in while the texture was made shows at the next Draw.
    std::shared_ptr<Texture2D> texture;
    {
        const std::lock_guard held(m_cacheLock);
        texture = m_cacheTexture;
    }
    if (!texture || m_guiChanged.load(std::memory_order_acquire))
        return;
    SpriteParam params(0, 0, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    params.SetMode(GetSpriteModeWord());
    const SpriteParam previous = sprite.SetSpriteParam(params);
    const RECTANGLE<float> area = GetScreenQuad().GetBoundingRect();
    const SpritePlacement placement(area, 0.0f, cml::vector2f(0.0f, 0.0f), 0);
    sprite.DrawSprite(texture, placement, WhiteSprite());
    sprite.Flush();
    sprite.SetSpriteParam(previous);
}

std::shared_ptr<Texture2D> GUISystem::RenderWindowsToTexture(ISprite& sprite)
{
    IRenderer* renderer = sprite.GetRenderer();
    RenderTargetManager* targets = nullptr;
    std::shared_ptr<RenderToTexture> pass;
    try {
        if (renderer != nullptr) {
            targets = renderer->GetRenderTargetManager();
            pass = targets->CreateRenderToTexture().lock();
        }
    } catch (const error&) {
        // No render-target manager: drawn directly, tried again next frame.
    }
    cml::vector2i size(0, 0);
    try {
        const RECTANGLE<std::uint32_t> rect = MyEngine::Instance().GetDisplay()->GetRenderRect();
        size = cml::vector2i(static_cast<int>(rect.GetWidth()), static_cast<int>(rect.GetHeight()));
    } catch (const error&) {
        // No display: no pass.
    }
    const bool made = pass && size[0] > 0 && size[1] > 0 &&
                      pass->Create(true, TextureFormat::DEFAULT, size, TextureFormat::DEFAULT);
    if (!made || !pass->Begin()) {
        if (pass && targets != nullptr)
            targets->RemoveRenderToTexture(pass);
        DrawWindows(sprite);
        return nullptr;
    }
    // A new target holds whatever the device left there.
    ClearRequest clear;
    clear.clearColor = true;
    clear.clearDepth = true;
    clear.clearStencil = true;
    renderer->Clear(clear);
    DrawWindows(sprite);
    pass->End();
    std::shared_ptr<Texture2D> texture = pass->GetTextureAt(0).lock();
    targets->RemoveRenderToTexture(pass);
    return texture;
}

std::wstring GUISystem::GetCachingStatus() const
{
    if (m_params.GetCachingMode() == GUICachingMode::OFF)
        return L"GUI Caching off!";
    {
        const std::lock_guard held(m_cacheLock);
        if (m_drawCache || m_cacheTexture)
            return L"GUI cached!";
    }
    const std::uint32_t due = m_lastChange.load(std::memory_order_acquire) + m_params.GetCachingDelay();
    return L"GUI Caching in " + std::to_wstring(static_cast<std::int32_t>(due - Platform::GetTickCount()));
}

bool GUISystem::HasDrawCallCache() const
{
    const std::lock_guard held(m_cacheLock);
    return m_drawCache != nullptr;
}

bool GUISystem::HasCacheTexture() const
{
    const std::lock_guard held(m_cacheLock);
    return m_cacheTexture != nullptr;
}

void GUISystem::SetAllDirty()
{
    const RWLock::Hold held = m_windowsLock.LockShared();
    const std::vector<WindowPtr> windows = m_windows;
    m_windowsLock.Unlock(held);
    for (const WindowPtr& window : windows)
        window->SetDirty(true, true, true, true, true);
}

int GUISystem::OnDisplayModeChanged(const DisplayModeFullscreen&)
{
    // The mode changes on the main thread, while the update loop may be updating the windows.
    const FrameLock lock(*this);
    SetAllDirty();
    SetGUIChanged(true);
    return 0;
}

int GUISystem::OnSharedFFDMatrixChanged()
{
    SetAllDirty();
    return 0;
}

void GUISystem::ConnectDisplay(Display& display)
{
    display.ModeChangedSignal.disconnect(this);
    display.ModeChangedSignal.connect(this, &GUISystem::OnDisplayModeChanged, SigSlot::kDefaultPriority);
}

void GUISystem::ConnectSharedFFDMatrix()
{
    const std::shared_ptr<SharedTexture>& matrix = FFD::GetSharedMatrixTexture();
    if (!matrix)
        return;
    matrix->Changed.disconnect(this);
    matrix->Changed.connect(this, &GUISystem::OnSharedFFDMatrixChanged, SigSlot::kDefaultPriority);
}

} // namespace Engine
