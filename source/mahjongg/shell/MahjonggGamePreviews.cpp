/*
 * Draws the mahjongg game's still pictures off screen: level previews, the preview of the selected
 * tile set and PNG screenshots of the running board. The preview getters look in a cache first and
 * on a miss clone a prefab window, build a level into it and render that into a texture, while a
 * screenshot sends the live board window down the same drawing path. Locks shape the code: the
 * render lock comes before the frame lock, and m_previewLock covers just the cached pictures,
 * never a drawing. Work asked for under the frame lock is therefore put off or refused.
 */
#include "mahjongg/shell/MahjonggGame.h"

#include <cmath>
#include <optional>
#include <utility>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/core/Screenshot.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/RenderToTexture.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/StonesManager.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "platform/gfx/GfxDevice.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");

constexpr const wchar_t* kLevelPreviewPrefab = L"PREVIEW_LEVEL_HG";
constexpr const wchar_t* kTileSetPreviewPrefab = L"PREVIEW_STONES_HG";
constexpr const wchar_t* kPreviewBoardWindow = L"PREVIEW_LEVEL";
constexpr const wchar_t* kPreviewWindow = L"V_VORSCHAU";
// Without a device to ask, the graphics layer's own limit.
constexpr std::int32_t kFallbackMaxTextureSide = 8192;

// These names open the log lines, and the two preview ones are handed down through DrawPreview so
// that a failed build names the getter that asked.
constexpr const wchar_t* kGetLevelPreview = L"Mahjongg::MahjonggGame::GetLevelPreview";
constexpr const wchar_t* kGetTileSetPreview = L"Mahjongg::MahjonggGame::GetTileSetPreview";
constexpr const wchar_t* kTakeIngameScreenshot = L"Mahjongg::MahjonggGame::TakeIngameScreenshot";

void LogError(const std::wstring& line)
{
    if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get() << line;
}

// The largest texture side the renderer's device takes.
std::int32_t MaxTextureSide(Engine::IRenderer& renderer)
{
    // The cast gives null for a renderer of another kind. That case, a renderer without a device
    // and a failed caps query all end at the fallback.
    const auto* d3d = dynamic_cast<const D3D9::D3D9Renderer*>(&renderer);
    Platform::GfxCaps caps{};
    if (d3d == nullptr || d3d->GetDevice() == nullptr || d3d->GetDevice()->GetDeviceCaps(&caps) != Platform::D3D_OK)
        return kFallbackMaxTextureSide;
    // One limit serves both sides, so the smaller counts: a device that takes 16384 by 8192 yields
    // 8192.
    return static_cast<std::int32_t>(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight));
}

// A drawing cannot wait for the render lock here: the render step holds it while it waits for
// the frame lock.
bool MustNotDraw()
{
    // Both halves are needed: holding the frame lock or an active barrier forbids drawing only
    // while workers are in use. Callers get no picture then, and since nothing is cached for it, a
    // later call tries again.
    return (Engine::GUISystem::HoldsFrameLock() || Engine::LoopLockBarrier::Active()) &&
           Engine::MyEngine::Instance().AreWorkersInUse();
}

} // namespace

// Keeps what LockRender returned, because the destructor must hand exactly that back to
// UnlockRender. These objects nest on one thread: ShowTileSetPreview, DrawPreview and
// DrawOffscreen each hold one at the same time.
MahjonggGame::RenderLock::RenderLock()
    : m_held(Engine::MyEngine::Instance().LockRender(true))
{
}

MahjonggGame::RenderLock::~RenderLock()
{
    Engine::MyEngine::Instance().UnlockRender(m_held);
}

// The numbers are not padded: 7 March 2024, 09:05:02 gives "Screenshot_Ingame_2024.3.7_9.5.2.png".
// Names therefore do not sort by time, and two calls within one second give the same name.
std::wstring MahjonggGame::IngameScreenshotName(const Platform::LocalTime& time)
{
    return L"Screenshot_Ingame_" + std::to_wstring(time.year) + L"." + std::to_wstring(time.month) + L"." +
           std::to_wstring(time.day) + L"_" + std::to_wstring(time.hour) + L"." + std::to_wstring(time.minute) +
           L"." + std::to_wstring(time.second) + L".png";
}

// Empties both caches, so that the next request draws again. The refresh flag is raised only
// afterwards, with release order, so a reader that sees it with acquire order also sees the
// emptied caches.
int MahjonggGame::onDisplayModeChanged(const Engine::DisplayModeFullscreen&)
{
    {
        const std::lock_guard lock(m_previewLock);
        m_tileSetPreview.reset();
        m_previewCache.Clear();
    }
    m_refreshRequested.store(true, std::memory_order_release);
    return 0;
}

// Hands out copies, so the caller needs no lock to read them. The tile set picture lives outside
// this cache and is not listed.
std::vector<std::wstring> MahjonggGame::GetPreviewNames() const
{
    const std::lock_guard lock(m_previewLock);
    std::vector<std::wstring> names;
    for (const PreviewCache::Entry& entry : m_previewCache.GetEntries())
        names.push_back(entry.name);
    return names;
}

void MahjonggGame::RefreshPreviews()
{
    // Reading and clearing the wish is one step, so a wish raised while the picture is being drawn
    // stays for the next call.
    if (m_tileSetPreviewWanted.exchange(false, std::memory_order_acq_rel))
        ShowTileSetPreview();
}

// Returns null for a null item, when drawing is not allowed now, or when the drawing fails.
// Failures are not stored in the cache.
std::shared_ptr<Engine::Animation2D> MahjonggGame::GetLevelPreview(const std::shared_ptr<MahjonggLevelCategories>& item,
                                                                   const std::wstring& prefix)
{
    if (!item)
        return nullptr;
    // This name is the cache key as well as the animation's name. ShowLevelDetails passes the
    // selected tile set's name as the prefix.
    const std::wstring name = item->GetPreviewFileName(prefix);
    std::shared_ptr<Engine::Texture2D> texture;
    {
        // Held for the lookup only. The drawing takes the render lock, and ShowTileSetPreview
        // calls in with that lock already held, so waiting for it while holding m_previewLock
        // would reverse the order.
        const std::lock_guard lock(m_previewLock);
        texture = m_previewCache.Find(name);
    }
    if (!texture) {
        if (MustNotDraw())
            return nullptr;
        texture = DrawPreview(kLevelPreviewPrefab, item->GetDescription(), kGetLevelPreview);
        if (!texture)
            return nullptr;
        const std::lock_guard lock(m_previewLock);
        m_previewCache.Add(name, texture);
    }
    // The animation only points at the texture, which the cache keeps.
    return Engine::MyEngine::Instance().GetAnimationManager()->CreateAnimationFromTexture(name, texture);
}

// Keeps a single picture, recognised by the name stored on its texture: asking for set B after set
// A draws B and replaces A, and going back to A draws again.
std::shared_ptr<Engine::Animation2D> MahjonggGame::GetTileSetPreview(const std::wstring& tileSetName)
{
    std::shared_ptr<Engine::Texture2D> texture;
    {
        const std::lock_guard lock(m_previewLock);
        if (m_tileSetPreview && m_tileSetPreview->GetName() == tileSetName)
            texture = m_tileSetPreview;
    }
    if (!texture) {
        if (MustNotDraw())
            return nullptr;
        LevelDescription board;
        board.levelFile = kTileSetPreviewBoard;
        texture = DrawPreview(kTileSetPreviewPrefab, std::move(board), kGetTileSetPreview);
        if (!texture)
            return nullptr;
        // The name must be set before the texture is shared, since the lookup above compares it to
        // tell which set the picture shows.
        texture->SetName(tileSetName);
        const std::lock_guard lock(m_previewLock);
        m_tileSetPreview = texture;
    }
    return Engine::MyEngine::Instance().GetAnimationManager()->CreateAnimationFromTexture(tileSetName, texture);
}

void MahjonggGame::ShowTileSetPreview()
{
    // The render lock must be taken before the frame lock, so a caller already inside the frame
    // lock has the whole call repeated once that lock is released.
    if (Engine::GUISystem::HoldsFrameLock()) {
        Engine::GUISystem::RunAfterFrameLock([this] { ShowTileSetPreview(); });
        return;
    }
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const std::shared_ptr<Engine::GUIWindow> window = gui.FindWindow(kPreviewWindow);
    if (!window || !m_stones)
        return;
    const auto selected = m_stones->GetSelected();
    if (!selected)
        return;
    // Held across both the drawing and the handover to the window, with the frame lock taken
    // inside it.
    const RenderLock render;
    const std::shared_ptr<Engine::Animation2D> preview = GetTileSetPreview(selected->GetName());
    // The render step draws the window's layers under the frame lock, which comes after the
    // render lock.
    const Engine::GUISystem::FrameLock frame(gui);
    window->GetActualState().Layer(Engine::GUIAnimKind::BACKGROUND).SetAnimation(preview);
    window->SetDirty(true, true, true, true, false);
    window->MarkGUIChanged();
}

// Only the direct path reports whether a file was saved. A posted request returns true and one put
// off until the frame lock is released returns false, both before anything is drawn.
bool MahjonggGame::TakeIngameScreenshot()
{
    // The posted step may run after this object is gone, so it carries a weak pointer to
    // m_lifeToken and does nothing once that has expired.
    if (Engine::LoopChanges::IsDeferred()) {
        Engine::LoopChanges::Update().Post([this, alive = std::weak_ptr<int>(m_lifeToken)] {
            if (alive.lock())
                TakeIngameScreenshotNow();
        });
        return true;
    }
    if (Engine::GUISystem::HoldsFrameLock()) {
        Engine::GUISystem::RunAfterFrameLock([this] { TakeIngameScreenshotNow(); });
        return false;
    }
    return TakeIngameScreenshotNow();
}

bool MahjonggGame::TakeIngameScreenshotNow()
{
    BaseLevel* running = GetRunningLevel();
    const std::shared_ptr<Engine::GUIWindow> board = running != nullptr ? running->GetBoardWindow() : nullptr;
    if (!board) {
        LogError(std::wstring(kTakeIngameScreenshot) + L": no running board, no screenshot");
        return false;
    }
    // Named before waiting for the render lock, so the file carries the time of the request rather
    // than that of the drawing.
    const std::wstring name = IngameScreenshotName(Platform::GetLocalTime());
    const RenderLock render;
    const std::shared_ptr<BaseLevel> level = m_levelStarter->GetLevel();
    // Nothing is built here: the callback returns the level already running, so that DrawOffscreen
    // fits its cameras to the target. A null level makes the drawing fail.
    const std::shared_ptr<Engine::Texture2D> texture = DrawOffscreen(board, [&level] { return level; }, true);
    if (!texture) {
        LogError(std::wstring(kTakeIngameScreenshot) + L" " + name + L": the board could not be drawn");
        return false;
    }
    return Engine::WriteImageFile(texture.get(), Engine::ImageFileFormat::PNG, name, false, kTakeIngameScreenshot,
                                  Engine::ImageLibrary::Instance(), Engine::FileSystems::Instance()) ==
           Engine::ScreenshotResult::Saved;
}

// The description is taken by value because the build receives it by non-const reference. The
// window is a clone, so the shared prefab keeps its own state.
std::shared_ptr<Engine::Texture2D> MahjonggGame::DrawPreview(const wchar_t* prefab, LevelDescription description,
                                                             const wchar_t* method)
{
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const std::shared_ptr<Engine::GUIWindow> pattern = gui.GetPrefab(prefab);
    if (!pattern)
        return nullptr;
    const std::shared_ptr<Engine::GUIWindow> clone = Engine::GUIWindow::CloneShared(pattern, true);
    if (!clone)
        return nullptr;
    // The preview records nothing into the item's statistics, and its deal leaves the item's
    // description as it was.
    description.statistics.reset();
    const RenderLock render;
    // Speed 0 sets the normal look at once; the clone is drawn a single time, so there are no
    // later frames to blend over.
    Engine::AnimGoalRequest shown(L"ANI_NORMAL", 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    clone->BlendToAnimGoal(shown);
    // The callback refers to locals of this method, which works because DrawOffscreen calls it
    // before returning and does not store it.
    return DrawOffscreen(
        clone, [this, &description, &clone, method] { return BuildPreviewLevel(description, clone, method); }, false);
}

// Null tells DrawOffscreen to give up. It runs from there, with the render lock held and
// showNotMoveable already switched off.
std::shared_ptr<BaseLevel> MahjonggGame::BuildPreviewLevel(LevelDescription& description,
                                                           const std::shared_ptr<Engine::GUIWindow>& clone,
                                                           const wchar_t* method)
{
    const std::shared_ptr<Engine::GUIWindow> board = clone->FindSubWindow(kPreviewBoardWindow);
    if (!board)
        return nullptr;
    std::shared_ptr<BaseLevel> level;
    try {
        level = LevelStarter::BuildInWindows(description, LevelStarter::KindOf(description), board, clone, m_options);
    } catch (const Engine::error& failure) {
        LogError(std::wstring(method) + L" \"" + description.levelFile + L"\" " + failure.message + L": no preview");
        return nullptr;
    }
    if (!level) {
        LogError(std::wstring(method) + L" \"" + description.levelFile +
                 L"\": the preview has no windows for this kind: no preview");
        return nullptr;
    }
    // Checked after the build, because the tile set board arrives with only its file name filled
    // in.
    if (description.stoneCount <= 0) {
        LogError(std::wstring(method) + L" \"" + description.levelFile + L"\" has no tiles: no preview");
        return nullptr;
    }
    // The tiles at their places, the opening moves made.
    bool settle = true;
    level->SkipAnimations(settle);
    return level;
}

// The order is fixed: create the pass, size it from the window, override the options, build the
// level, turn the display upright, fit the cameras, then draw. Any step that fails returns null,
// and the Restore object undoes just what was done so far.
std::shared_ptr<Engine::Texture2D> MahjonggGame::DrawOffscreen(const std::shared_ptr<Engine::GUIWindow>& window,
                                                               const std::function<std::shared_ptr<BaseLevel>()>& build,
                                                               bool clearDepth)
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::RenderTargetManager* targets = m_renderer->GetRenderTargetManager();
    Engine::ISprite* sprite = m_renderer->GetSprite();
    Engine::Display* display = engine.GetDisplay();
    if (targets == nullptr || sprite == nullptr)
        return nullptr;
    const RenderLock render;

    // Whatever happens below, the pass goes back and the options and the display are as they
    // were.
    struct Restore {
        Engine::RenderTargetManager& targets;
        std::shared_ptr<Engine::RenderToTexture> pass;
        MahjonggPropertys* options = nullptr;
        bool showNotMoveable = false;
        Engine::Display* display = nullptr;
        Engine::DisplayOrientation::Enumeration orientation = Engine::DisplayOrientation::DO_0DEG;
        // Options and display are put back only if their pointers were set, which happens right
        // where each is changed. Restore is declared after the render lock, so it is destroyed
        // first and all of this still runs under that lock.
        ~Restore()
        {
            if (options != nullptr)
                options->GetSettings().showNotMoveable = showNotMoveable;
            if (display != nullptr)
                display->SetOrientation(orientation);
            if (pass)
                targets.RemoveRenderToTexture(pass);
        }
    } restore{*targets, targets->CreateRenderToTexture().lock()};
    if (!restore.pass)
        return nullptr;

    const Engine::QUAD<float>& quad = window->GetQuad();
    window->GetColor();
    window->GetAlpha();
    window->IsEnabled();
    const Engine::RECTANGLE<float> bounds = quad.GetBoundingRect();
    // Fractions are cut off: edges at 10.25 and 210.75 are 200.5 apart and give a width of 200.
    const double width = std::trunc(double(bounds.R) - bounds.L);
    const double height = std::trunc(double(bounds.B) - bounds.T);
    // Below a pixel the target would take the screen's size; beyond the device's limit it
    // cannot be made.
    const double limit = MaxTextureSide(*m_renderer);
    // Written as a negated "all in range" so that a NaN size, which fails every comparison, is
    // refused as well. A window 0.8 wide has been cut to 0 and is refused too.
    if (!(width >= 1.0 && height >= 1.0 && width <= limit && height <= limit))
        return nullptr;
    if (!restore.pass->Create(true, Engine::TextureFormat::ARGB8_U,
                              cml::vector2i(static_cast<int>(width), static_cast<int>(height)),
                              Engine::TextureFormat::UNKNOWN))
        return nullptr;

    if (m_options) {
        restore.options = m_options.get();
        // Must come before the build, since BuildPreviewLevel passes these same options on to the
        // level.
        restore.showNotMoveable = std::exchange(m_options->GetSettings().showNotMoveable, false);
    }
    // An empty callback is allowed and draws the window without a level; a callback that returns
    // null ends the drawing.
    const std::shared_ptr<BaseLevel> level = build ? build() : nullptr;
    if (build && !level)
        return nullptr;
    // The old orientation is remembered only when it differs from 0 degrees, so an upright display
    // is not touched at all.
    if (display != nullptr && display->GetOrientation() != Engine::DisplayOrientation::DO_0DEG) {
        restore.display = display;
        restore.orientation = display->GetOrientation();
        display->SetOrientation(Engine::DisplayOrientation::DO_0DEG);
    }
    if (level) {
        for (const std::shared_ptr<CameraGUISlot>& camera : level->GetCameras()) {
            if (!camera)
                continue;
            camera->onWindowChanged();
            camera->FitToBoard();
        }
    }

    // Sprites still queued belong to the current target and must go out before the pass begins, or
    // they would end up in this picture.
    sprite->Flush();
    m_renderer->BeginScene();
    if (restore.pass->Begin()) {
        Engine::ClearRequest clear;
        clear.clearColor = true;
        // Only a pass with a depth target has depth to clear.
        clear.clearDepth = clearDepth && restore.pass->UsesDepthStencil();
        clear.depth = 1.0f;
        clear.stencil = 0;
        m_renderer->Clear(clear);
        // The caller's sprite settings are kept aside, and the window is drawn with plain white at
        // full opacity so that nothing left over tints it.
        const Engine::SpriteParam saved = sprite->GetSpriteParam();
        Engine::SpriteParam plain(0, 0, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        plain.SetMode(engine.GetGUISystem()->GetSpriteModeWord());
        sprite->SetSpriteParam(plain);
        window->DrawToScreen();
        // Flushed before the settings return and the pass ends, so that the queued window sprites
        // are drawn with the plain settings into this target.
        sprite->Flush();
        sprite->SetSpriteParam(saved);
        restore.pass->End();
    }
    m_renderer->EndScene();
    // The shared pointer is taken before Restore removes the pass, so the returned texture has an
    // owner by then.
    return restore.pass->GetTextureAt(0).lock();
}

} // namespace Mahjongg
