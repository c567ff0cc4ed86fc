/*
 * Draws the loading screens with a private GUI system, animation manager and texture manager, held
 * as weak pointers and handed back in Release. The constructor wires the three together and reads
 * window and bar names from the node; the windows are looked up by name at each use. SetProgress,
 * when asked, and ShowImages lead to Render, which pumps messages, advances the frame clock and
 * draws. ShowImages runs a local timer loop per image, in which one slot renders and the other
 * clears m_running. A closed window stops the engine, which the image loops notice through
 * IsStopped.
 */
#include "misc/SplashScreen.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIProgressbar.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "platform/kernel/Clock.h"

namespace Misc {
namespace {

using Engine::LogLevel;
using Engine::LogSeverity;

// constinit has it initialised at compile time, so it does not depend on the order in which static
// objects are built.
constinit Engine::LogSource s_log(L"Splash", L"SPLASH");

// The frames' clock hands the GUI at most this step after a long loading step, as the game's
// update timer does.
constexpr double kMaxFrameStep = 0.5;
// The image loop looks at the window at least this often while it waits.
constexpr std::uint32_t kMaxWaitMilliseconds = 100;

// Milliseconds until the slot fires, rounded up so that the wait ends with the slot due; 0 for
// an idle slot.
std::uint32_t MillisecondsUntilDue(const Engine::TimerSlot& slot)
{
    if (!slot.IsArmed())
        return 0;
    const double left = (slot.GetInterval() - slot.GetAccumulated()) * 1000.0;
    // Written as a negated comparison so that an overdue slot and a NaN both give 0.
    if (!(left > 0.0))
        return 0;
    // With 4.2 ms left this gives 5; with 2 seconds left it gives the cap of 100, which also keeps
    // the cast in range.
    return left >= kMaxWaitMilliseconds ? kMaxWaitMilliseconds : static_cast<std::uint32_t>(std::ceil(left));
}

} // namespace

// The flag is copied, so a later change to the caller's variable has no effect. The engine and the
// renderer are kept as a plain reference and pointer, and Release uses both, so they must outlive
// this object.
SplashScreen::SplashScreen(const Engine::XML::Node& node, const bool& ignoreDrawFailures)
    : m_engine(Engine::MyEngine::Instance())
    , m_renderer(m_engine.GetRenderer())
    , m_ignoreDrawFailures(ignoreDrawFailures)
    , m_frameClock(L"SPLASH_FRAMES", true)
{
    m_frameClock.SetMaxStep(kMaxFrameStep);
    m_guiSystem = m_engine.CreateGUISystem();
    m_textureManager = m_renderer->CreateTextureManager();
    m_animationManager = m_engine.CreateAnimationManager();
    // The renderer without a sprite batcher and a GUI file's reader throw: what the splash put
    // into the engine goes with it.
    try {
        const std::shared_ptr<Engine::AnimationManager> animations = m_animationManager.lock();
        if (animations)
            animations->SetTextureManager(m_textureManager);
        if (const std::shared_ptr<Engine::GUISystem> system = m_guiSystem.lock()) {
            system->SetTextureManager(m_textureManager.lock());
            system->SetAnimationManager(animations);
            system->SetSprite(m_renderer->GetSprite());
        }
        ReadNode(node);
    } catch (...) {
        // C++ runs no destructor for an object whose constructor throws, so the clean-up has to be
        // called here before the exception travels on.
        Release();
        throw;
    }
}

SplashScreen::~SplashScreen()
{
    Release();
}

// Goes from user to used: the GUI system was given both managers, and the animation manager was
// given the texture manager. The weak pointers are reset along the way, so FindWindow and Render
// find no GUI system afterwards and return early.
void SplashScreen::Release()
{
    if (const std::shared_ptr<Engine::GUISystem> system = m_guiSystem.lock())
        system->SetSprite(nullptr);
    m_engine.RemoveGUISystem(m_guiSystem);
    m_guiSystem.reset();
    m_engine.RemoveAnimationManager(m_animationManager);
    m_animationManager.reset();
    m_renderer->ReleaseTextureManager(m_textureManager);
    m_textureManager.reset();
    m_splashWindow.clear();
    m_progressBars.clear();
}

void SplashScreen::ReadNode(const Engine::XML::Node& node)
{
    if (const std::shared_ptr<Engine::GUISystem> system = m_guiSystem.lock()) {
        for (const Engine::XML::Node* description : node.GetChildren(L"GUI_FILE")) {
            // A fresh node for each description, so nothing of the previous file carries over. A
            // file that does not load is skipped and the next one is tried.
            Engine::XML::Node file;
            if (Engine::XML::NodeFile::LoadDescribed(file, *description))
                system->Load(file);
        }
        if (const Engine::XML::Node* inlined = node.GetChild(L"GUI"))
            system->Load(*inlined);
    }
    node.GetAttribute(m_splashWindow, L"SPLASH_WINDOW");
    ProgressBar whole;
    if (node.GetAttribute(whole.window, L"PROGRESSBAR"))
        m_progressBars.push_back(whole);
    const std::vector<const Engine::XML::Node*> children = node.GetChildren(L"PROGRESS_BAR");
    for (const Engine::XML::Node* child : children) {
        // The bar from the "PROGRESSBAR" attribute counts too: when it is present, 63 children
        // fit. Leaving the loop here also means the warning is logged once, not for each extra
        // child.
        if (m_progressBars.size() >= kMaxProgressBars) {
            if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
                Engine::Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                    << L"Misc::SplashScreen: more than " << kMaxProgressBars
                    << L" progress bars, the rest are left out";
            break;
        }
        ProgressBar bar{std::wstring(), 0.0f, 100.0f};
        child->GetAttribute(bar.window, L"PROGRESSBAR");
        float range[2] = {bar.from, bar.to};
        // The values go through a local array and reach the bar only on success, so a failed read
        // cannot leave it with half a range.
        if (child->GetFloatValues(L"PERCENT", std::span<float>(range), false)) {
            bar.from = range[0];
            bar.to = range[1];
        }
        // A child without a window name is still stored. FindWindow returns null for the empty
        // name, and SetProgress then passes over that entry.
        m_progressBars.push_back(std::move(bar));
    }
}


std::shared_ptr<Engine::GUIWindow> SplashScreen::FindWindow(const std::wstring& name) const
{
    const std::shared_ptr<Engine::GUISystem> system = m_guiSystem.lock();
    if (!system || name.empty())
        return nullptr;
    return system->FindWindow(name);
}

float SplashScreen::ProgressOf(float fraction, float from, float to)
{
    float progress = fraction;
    // Guards the division against an empty range. For a bar from 0.25 to 0.75, a fraction of 0.5
    // gives 0.25 / 0.5 = 0.5, and 0.9 gives 1.3, which is cut to 1 below.
    if (to != from)
        progress = (fraction - from) / (to - from);
    // The negated test also catches NaN, which would pass through a plain "less than zero" check.
    if (!(progress > 0.0f))
        return 0.0f;
    return std::min(progress, 1.0f);
}

void SplashScreen::SetProgress(const float& fraction, const bool& render)
{
    for (const ProgressBar& bar : m_progressBars) {
        const auto progressbar = std::dynamic_pointer_cast<Engine::GUIProgressbar>(FindWindow(bar.window));
        // A name that is missing, or that belongs to a window of another type, gives null here,
        // and the other bars still move.
        if (progressbar)
            progressbar->SetPercent(ProgressOf(fraction, bar.from, bar.to), false);
    }
    if (render)
        Render();
}

void SplashScreen::Render()
{
    const std::shared_ptr<Engine::GUISystem> system = m_guiSystem.lock();
    if (!system)
        return;
    std::uint32_t exitValue = 0;
    // Stopping the engine does not end this frame; it is still updated and drawn, and the image
    // loops check IsStopped afterwards.
    if (!m_engine.GetDisplay()->GetWindow()->ProcessMessages(exitValue))
        m_engine.Stop(static_cast<int>(exitValue));
    // The clock must advance before the GUI reads it. After a loading step of 3 seconds the GUI
    // moves on by 0.5, the largest step the constructor allows.
    m_frameClock.Update(false);
    system->Update(m_frameClock);
    // Nothing of the splash's own GUI changed since the frame on screen: it stays. The game's
    // GUI keeps its changes for the game's first frame.
    if (!system->TakeFrameChange() && !m_engine.IsScreenshotPending())
        return;

    Engine::ClearRequest clear;
    clear.clearColor = clear.clearDepth = clear.clearStencil = true;
    const float grey = 128.0f / 255.0f;
    clear.color[0] = clear.color[1] = clear.color[2] = grey;
    clear.color[3] = 1.0f;
    clear.depth = 1.0f;
    clear.stencil = 0;
    m_renderer->Clear(clear);
    bool drawn = m_renderer->BeginScene();
    if (drawn) {
        system->Draw();
        drawn = m_renderer->EndScene();
        // Present stands before the && so that it runs even when EndScene failed; either failure
        // makes the frame count as not drawn.
        drawn = m_renderer->Present() && drawn;
    }
    if (!drawn && !m_ignoreDrawFailures)
        throw Engine::error(L"Misc::SplashScreen::Render: the display cannot draw");
}

void SplashScreen::ShowImages(const std::wstring& folder, const double& seconds)
{
    // The folder with or without its closing separator: a doubled one would match no name in a
    // file system that takes the pattern as written.
    const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    const std::vector<Engine::FileSystems::FileEntry> files =
        Engine::FileSystems::Instance().FindFiles(folder + (separated ? L"*.*" : L"\\*.*"), 0);
    const std::shared_ptr<Engine::TextureManager> textures = m_textureManager.lock();
    const std::shared_ptr<Engine::AnimationManager> animations = m_animationManager.lock();
    if (files.empty() || !textures || !animations)
        return;
    // One texture serves all the images: each file is loaded into it in turn, and it is removed
    // after the loop, also when there was no window.
    const std::weak_ptr<Engine::Texture2D> texture = textures->CreateTexture2D();
    const std::shared_ptr<Engine::GUIWindow> window = FindWindow(m_splashWindow);
    if (window) {
        for (const Engine::FileSystems::FileEntry& entry : files) {
            const std::shared_ptr<Engine::Texture2D> image = texture.lock();
            if (!image || IsStopped())
                break;
            Engine::File file;
            // A file that cannot be shown takes none of the display time, because the timer starts
            // only after a successful load.
            if (!file.Open(entry) || !image->CreateFromFile(file, Engine::TextureLoadParams()).ok)
                continue;
            // On the look the blend starts from, so the blend keeps it when "SHOW" leaves the
            // NORMAL layer alone.
            window->GetActualState().Layer(Engine::GUIAnimKind::NORMAL)
                .SetAnimation(animations->CreateAnimationFromTexture(entry.name, texture));
            window->MarkGUIChanged();
            Engine::AnimGoalRequest show(L"SHOW", 1.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
            window->BlendToAnimGoal(show);

            RunImageTimer(seconds);

            // The animation is taken off before the next pass loads another file into the shared
            // texture. The "HIDE" blend is only started here; its frames come with later Render
            // calls.
            window->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).SetAnimation(nullptr);
            window->MarkGUIChanged();
            Engine::AnimGoalRequest hide(L"HIDE", 1.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
            window->BlendToAnimGoal(hide);
        }
    }
    textures->RemoveTexture(texture);
}

void SplashScreen::RunImageTimer(double seconds)
{
    Engine::Timer timer(L"SPLASH", true);
    const std::shared_ptr<Engine::TimerSlot> render = timer.AddTimerSlot(L"RENDER");
    const std::shared_ptr<Engine::TimerSlot> stop = timer.AddTimerSlot(L"STOP");
    stop->SignalElapsed.connect(this, &SplashScreen::OnStopSlot, SigSlot::kDefaultPriority);
    render->SignalElapsed.connect(this, &SplashScreen::OnRenderSlot, SigSlot::kDefaultPriority);
    // Set before the slots start, because OnStopSlot clears it and the loop below runs only while
    // it is true.
    m_running = true;
    // Negative and NaN durations become 0, so the stop slot is started with no waiting time.
    stop->Start(seconds > 0.0 ? seconds : 0.0);
    render->Start(kFrameSeconds);
    while (m_running) {
        timer.Update(true);
        // The update may have run either slot: the stop slot clears m_running, and a frame may
        // have stopped the engine. Checking here avoids one more sleep.
        if (!m_running || IsStopped())
            break;
        // Until the next frame or the end is due, instead of spinning on the clock.
        const std::uint32_t wait = std::min(MillisecondsUntilDue(*render), MillisecondsUntilDue(*stop));
        // With the frame due in 12.3 ms and the end in 2 seconds, the waits are 13 and 100, so it
        // sleeps 13 ms. An idle slot gives 0 and the loop goes round at once.
        if (wait > 0)
            Platform::Sleep(wait);
    }
    render->SignalElapsed.disconnect(this);
    stop->SignalElapsed.disconnect(this);
}

bool SplashScreen::IsStopped() const
{
    return m_engine.GetEngineState() == -1;
}

int SplashScreen::OnRenderSlot(Engine::TimerSlot& slot, double)
{
    // The slot is started again by hand for the next frame; one that is still armed is left alone
    // and keeps the time it has gathered.
    if (!slot.IsArmed())
        slot.Start(kFrameSeconds);
    Render();
    return 0;
}

int SplashScreen::OnStopSlot(Engine::TimerSlot&, double)
{
    // Only sets the flag; RunImageTimer sees it once the timer's update returns.
    m_running = false;
    return 0;
}

} // namespace Misc
