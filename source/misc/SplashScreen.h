#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Timer.h"

namespace Engine {
class AnimationManager;
class GUISystem;
class GUIWindow;
class IRenderer;
class MyEngine;
class TextureManager;
class TimerSlot;
namespace XML {
class Node;
}
}

namespace Misc {

// What the game shows while it loads, before the main loop runs: logo images one after the
// other, then progress bars that follow the loading steps. It draws through a GUI system, an
// animation manager and a texture manager of its own, so it can show its windows before the
// game's GUI files exist, and it renders its frames itself: it pumps the window's messages,
// clears, draws and presents.
//
// The splash node ("splash.spl"), every part optional: "GUI_FILE" children (file descriptions of
// GUI files, loaded in order), a "GUI" child (a GUI file given inline, loaded after them), the
// attribute "SPLASH_WINDOW" (the window that shows the images), the attribute "PROGRESSBAR" (a
// bar covering the whole loading, 0 to 1) and "PROGRESS_BAR" children (attribute "PROGRESSBAR"
// and "PERCENT" with from and to; without "PERCENT" 0 to 100).
//
// Main thread only, before the engine's loops start.
class SplashScreen : public SigSlot::has_slots {
public:
    // One progress bar window and the part of the loading it covers.
    struct ProgressBar {
        std::wstring window;
        float from = 0.0f;
        float to = 1.0f;
    };

    // A float's sixtieth of a second, as the frame slot is started with.
    static constexpr double kFrameSeconds = static_cast<double>(1.0f / 60.0f);
    // Progress bar entries read from one node; the rest are dropped (with a warning).
    static constexpr std::size_t kMaxProgressBars = 64;

    // Needs the engine's display with its renderer and window (throws Engine::error as the engine
    // does without them). ignoreDrawFailures: a frame the display cannot draw is skipped; without
    // it Render throws Engine::error.
    SplashScreen(const Engine::XML::Node& node, const bool& ignoreDrawFailures);
    // The private GUI system and animation manager leave the engine, the texture manager goes
    // back to the renderer.
    ~SplashScreen() override;
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // Every image file of the folder, each shown in the splash window for the seconds given,
    // rendering at most 60 frames a second; files that do not open or decode are passed over.
    // Returns at once without the window, the folder or any image, and as soon as the engine is
    // stopped.
    void ShowImages(const std::wstring& folder, const double& seconds);
    // Each progress bar is set to the fraction mapped into its range (ProgressOf); it moves there
    // at its own speed. Then, when asked, one frame.
    void SetProgress(const float& fraction, const bool& render);
    // One frame: the window's messages (a closed window stops the engine, so its loop will not
    // run), the private GUI system's update by the time since the last frame, a clear to grey,
    // the GUI drawn, the frame presented. Nothing once the GUI system is gone.
    void Render();

    // Slots of the image timer's "RENDER" and "STOP" slots; both return 0.
    int OnRenderSlot(Engine::TimerSlot& slot, double overshoot);
    int OnStopSlot(Engine::TimerSlot& slot, double overshoot);

    // The fraction of a bar from `from` to `to` at that point of the loading: the share of its
    // range the loading has passed, or the fraction itself when the range is empty; within 0 and
    // 1 (0 for a range that gives no number).
    static float ProgressOf(float fraction, float from, float to);

    std::shared_ptr<Engine::GUISystem> GetGUISystem() const { return m_guiSystem.lock(); }
    std::shared_ptr<Engine::TextureManager> GetTextureManager() const { return m_textureManager.lock(); }
    std::shared_ptr<Engine::AnimationManager> GetAnimationManager() const { return m_animationManager.lock(); }
    const std::wstring& GetSplashWindowName() const { return m_splashWindow; }
    const std::vector<ProgressBar>& GetProgressBars() const { return m_progressBars; }
    bool IsRunning() const { return m_running; }

private:
    void ReadNode(const Engine::XML::Node& node);
    // What the splash put into the engine and the renderer leaves them; twice is harmless.
    void Release();
    // The window of that name in the private GUI system; empty when none.
    std::shared_ptr<Engine::GUIWindow> FindWindow(const std::wstring& name) const;
    // The engine was stopped (its loop will not run): the splash has nothing more to show.
    bool IsStopped() const;
    // Shows one image until the "STOP" slot fires.
    void RunImageTimer(double seconds);

    Engine::MyEngine& m_engine;
    Engine::IRenderer* m_renderer;
    bool m_ignoreDrawFailures;
    std::weak_ptr<Engine::TextureManager> m_textureManager;
    std::weak_ptr<Engine::GUISystem> m_guiSystem;
    std::weak_ptr<Engine::AnimationManager> m_animationManager;
    std::wstring m_splashWindow;
    std::vector<ProgressBar> m_progressBars;
    bool m_running = false;
    // Steps the private GUI system from one frame to the next; the engine's update loop does not
    // run yet.
    Engine::Timer m_frameClock;
};

} // namespace Misc
