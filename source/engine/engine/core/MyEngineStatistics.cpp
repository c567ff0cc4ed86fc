// The engine's developer aids: the developer keys, screenshots and the statistics overlay.
#include "engine/engine/resources/MyEngine.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine/core/Screenshot.h"
#include "engine/engine/core/StatisticsOverlay.h"
#include "engine/engine/core/internal/LoopRest.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/IJoyInput.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/sound/ISound.h"
#include "platform/kernel/ProgramStates.h"

namespace Engine {
namespace {

// The single-precision 1.1 widened, as the speed keys have always stepped by it.
constexpr double kSpeedStep = static_cast<double>(1.1f);

// Labels the overlay's drawing for a graphics debugger; the end is sent however drawing ends.
class ProfilerEvent {
public:
    explicit ProfilerEvent(const wchar_t* name)
    {
        GraphicsDebugProfiler::Slot& slot = GraphicsDebugProfiler::Global();
        m_profiler = slot.enabled.load() ? slot.profiler.load() : nullptr;
        if (m_profiler)
            m_profiler->BeginEvent(name);
    }
    ~ProfilerEvent()
    {
        if (m_profiler)
            m_profiler->EndEvent();
    }
    ProfilerEvent(const ProfilerEvent&) = delete;
    ProfilerEvent& operator=(const ProfilerEvent&) = delete;

private:
    GraphicsDebugProfiler* m_profiler;
};

} // namespace

std::wstring MyEngine::GetScreenshotFileName() const
{
    std::lock_guard lock(m_screenshotLock);
    return m_screenshotFileName;
}

int MyEngine::GetScreenshotKind() const
{
    std::lock_guard lock(m_screenshotLock);
    return m_screenshotKind;
}

int MyEngine::onKeyDown(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList&)
{
    const bool shift = state.DownTime(VirtualKeyCode::VKC_SHIFT) != 0;
    const bool control = state.DownTime(VirtualKeyCode::VKC_CONTROL) != 0;

    if (key == VirtualKeyCode::VKC_F7 && (shift || control)) {
        const int kind = shift ? ImageFileFormat::JPG : ImageFileFormat::PNG;
        std::wstring fileName = MakeScreenshotFileName(Platform::GetLocalTime());
        // The render step reads the request once per frame: the frame that leaves the overlay
        // out is the frame it saves. So the request comes in at the start of a step, never
        // between the two.
        LoopChanges::Render().Post([this, kind, fileName = std::move(fileName)] {
            {
                std::lock_guard lock(m_screenshotLock);
                m_screenshotKind = kind;
                m_screenshotFileName = fileName;
            }
            m_screenshotPending.store(true, std::memory_order_release);
        });
    }
    if (!GetDebugMode())
        return 0;

    static constexpr std::array<VirtualKeyCode::Enumeration, 1> kPageKey{VirtualKeyCode::VKC_F1};
    if (state.AreKeysDown(kPageKey, true))
        m_statisticsPage.store((m_statisticsPage.load(std::memory_order_relaxed) + 1) % 3, std::memory_order_relaxed);

    // The update step reads the clock's pause and speed: the change waits for its next step
    // when it runs on a thread of its own.
    Timer& update = m_updateTimer;
    switch (key) {
    case VirtualKeyCode::VKC_F2:
        if (shift)
            LoopChanges::Update().Post([&update] { update.SetTimeFactor(1.0); });
        else
            LoopChanges::Update().Post([&update] { update.SetPaused(update.GetPaused() ^ kDebugPause); });
        break;
    case VirtualKeyCode::VKC_F3:
        if (shift)
            LoopChanges::Update().Post([&update] { update.SetTimeFactor(update.GetTimeFactor() * kSpeedStep); });
        else
            m_debugSingleStep = true;
        break;
    case VirtualKeyCode::VKC_F4:
        if (shift)
            LoopChanges::Update().Post([&update] { update.SetTimeFactor(update.GetTimeFactor() / kSpeedStep); });
        else
            m_debugRun = true;
        break;
    default:
        break;
    }
    return 0;
}

int MyEngine::onKeyUp(KeyState&, VirtualKeyCode::Enumeration key, ProcessedList&)
{
    if (GetDebugMode() && key == VirtualKeyCode::VKC_F4)
        m_debugRun = false;
    return 0;
}

void MyEngine::SaveScreenshot()
{
    if (!m_screenshotPending.exchange(false, std::memory_order_acq_rel))
        return;
    std::wstring fileName;
    int kind = 0;
    {
        std::lock_guard lock(m_screenshotLock);
        fileName = m_screenshotFileName;
        kind = m_screenshotKind;
    }
    // The display is asked once the managers' lock is let go: while the display starts, its
    // renderer asks the engine for the display under the display's lock.
    std::shared_ptr<Display> display;
    {
        std::shared_lock lock(m_managersLock);
        display = m_display;
    }
    std::shared_ptr<Texture2D> texture;
    if (display) {
        try {
            if (const auto target = display->GetRenderer()->GetWindowRenderTarget().lock())
                texture = target->GetTexture().lock();
        } catch (const error&) {
            // No renderer installed: nothing to read; WriteScreenshot reports it.
        }
    }
    WriteScreenshot(texture.get(), static_cast<ImageFileFormat::Enumeration>(kind), fileName,
                    ImageLibrary::Instance(), FileSystems::Instance());
    // Also when it failed: a script waiting for it goes on, and finds no file.
    Platform::ProgramStates::Raise("SCREENSHOTS");
}

bool MyEngine::TakeFrameRequest()
{
    // Both flags are taken, so that neither is left for a second frame.
    bool wanted = m_frameRequested.exchange(false, std::memory_order_acq_rel);
    m_wholeFrame = wanted;
    try {
        wanted = GetGUISystem()->TakeFrameChange() || wanted;
    } catch (const error&) {
        // No GUI system to ask: every frame may differ.
        wanted = true;
        m_wholeFrame = true;
    }
    // The overlay's figures change with every frame.
    if (IsScreenshotPending() || GetDebugMode()) {
        wanted = true;
        m_wholeFrame = true;
    }
    if (wanted)
        LoopRest::grantedFrames.fetch_add(1, std::memory_order_relaxed);
    return wanted;
}

bool MyEngine::GetFrameArea(RECTANGLE<std::int32_t>& pixels)
{
    if (m_wholeFrame)
        return false;
    RECTANGLE<float> area;
    try {
        if (!GetGUISystem()->GetDrawnArea(area))
            return false;
    } catch (const error&) {
        return false;
    }
    if (area.GetWidth() <= 0.0f || area.GetHeight() <= 0.0f) {
        pixels = RECTANGLE<std::int32_t>();
        return true;
    }
    // A pixel beyond each edge: filtering and edge coverage reach past the quads' own extent.
    const auto low = [](float value) { return static_cast<std::int32_t>(std::clamp(std::floor(value) - 1.0f, -1.0e6f, 1.0e6f)); };
    const auto high = [](float value) { return static_cast<std::int32_t>(std::clamp(std::ceil(value) + 1.0f, -1.0e6f, 1.0e6f)); };
    pixels = RECTANGLE<std::int32_t>(low(area.L), low(area.T), high(area.R), high(area.B));
    return true;
}

void MyEngine::DrawStatistics(const std::wstring& extraText)
{
    if (!GetDebugMode() || IsScreenshotPending())
        return;
    const ProfilerEvent event(L"DrawStatistics");

    Display* display = GetDisplay();
    IRenderer* renderer = display->GetRenderer();
    StatisticsValues values;
    values.page = GetStatisticsPage();
    values.rendererName = renderer->GetName();
    values.workersInUse = AreWorkersInUse();
    values.updateFPS = m_updateTimer.GetFPS();
    values.inputFPS = m_inputTimer.GetFPS();
    values.renderFPS = m_renderTimer.GetFPS();
    values.drawCalls = RenderCounters::drawCalls.load(std::memory_order_relaxed);
    values.sprites = RenderCounters::sprites.load(std::memory_order_relaxed);
    values.quads = RenderCounters::quads.load(std::memory_order_relaxed);
    if (values.page != 0) {
        values.windowPlugin = display->GetWindow()->GetName();
        values.soundPlugin = GetSound()->GetName();
        values.keyPlugin = GetKeyInput()->GetName();
        values.mousePlugin = GetMouseInput()->GetName();
        values.joyPlugin = GetJoyInput()->GetName();
        values.windowSize = display->GetWindowSize();
    }
    values.debugPause = (m_updateTimer.GetPaused() & kDebugPause) != 0;
    values.timeFactor = m_updateTimer.GetTimeFactor();
    values.guiCaching = GetGUISystem()->GetCachingStatus();
    values.drawnWindows = GUIWindowCounters::drawnWindows.load(std::memory_order_relaxed);
    values.updatedWindows = GUIWindowCounters::updatedWindows.load(std::memory_order_relaxed);
    const cml::vector2f cursor = GetCursorPosition();
    values.cursorX = cursor[0];
    values.cursorY = cursor[1];
    values.displayMode = display->GetDisplayMode();

    StatisticsOverlay::DrawLayout(*renderer, StatisticsOverlay::MakeLayout(values, extraText));
}

} // namespace Engine
