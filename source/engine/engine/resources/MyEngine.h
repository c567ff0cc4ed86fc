#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/resources/AppSavePath.h"
#include "engine/engine/resources/ConsoleCommandManager.h"
#include "engine/engine/resources/ConsoleCommandReceiver.h"
#include "engine/engine/resources/MyEngineInitParams.h"
#include "engine/engine/resources/MyEngineInitProgress.h"
#include "engine/engine/resources/PlayerFile.h"
#include "engine/engine/resources/StartOptions.h"

namespace Engine {

class AnimationManager;
class ApplicationParams;
class ConsoleCommand;
class ConsoleInput;
class ConsoleLineEditor;
struct ConsoleSignals;
class Cursor;
class DebugConsole;
class Display;
class Environment;
class FontManager;
template <typename Coord>
class RECTANGLE;
class GUISystem;
class ICursorReceiver;
class IDebugConsole;
class IJoyInput;
class IThread;
class IKeyInput;
class IMouseInput;
class InputControllerManager;
class InputManager;
class IRenderer;
class ISound;
class KeyState;
class LanguageManager;
class MouseState;
class ProcessedList;
class SoundManager;
class TextManager;
class Texture2D;
class TextureManager;
class TimerSlot;
class TypedConsoleCommand;
namespace XML {
class Node;
}
namespace AnimatedMesh2D {
class AnimatedMeshManager;
}
namespace XML {
class Node;
}

// Width and height of a display mode in pixels.
struct DisplayModeSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The one engine object of the process. It owns the engine's managers and its loop timers and
// hands them out through getters that never return an absent one: a missing object is thrown
// as Engine::error "No ... created!".
//
// Loop steps may run on worker threads while the main thread pumps messages, so the managers
// the engine holds are guarded by a lock of their own: a getter never sees a manager half
// dropped. A getter returns a plain pointer, valid while the engine holds the manager, which is
// until Release on the main thread after every loop has ended.
//
// The class sits below the subsystems so that they can ask it for managers. What only reads
// the engine's state lives down here (MyEngineAccessors.cpp); what makes, starts, runs and
// releases the managers lives in the engine core above every subsystem. The accessors that
// reach into a manager are virtual: their code is in the core, and a caller down here reaches
// it through the engine object without linking the core.
class MyEngine : public ConsoleCommandReceiver {
public:
    // Built on first call by the construction the engine core installs, destroyed at process
    // exit. Throws Engine::error when no engine core is linked in.
    static MyEngine& Instance();
    // The engine core hands in its construction at start-up: a function that builds the one
    // engine object on its first call and returns it on every call.
    using Construction = MyEngine& (*)();
    static void SetConstruction(Construction construction);
    // Tests share the process's one engine: puts its run state and settings back as a new
    // engine has them, so that a stopped engine starts again. The managers stay as they are.
    // Does nothing while no engine was built.
    static void ResetForTests();

    ~MyEngine() override;
    MyEngine(const MyEngine&) = delete;
    MyEngine& operator=(const MyEngine&) = delete;

    // The getters throw Engine::error "No ... created!" when the engine does not hold the
    // manager; one that forwards to a manager's back-end passes on the manager's own error.
    InputManager* GetInputManager() const;
    virtual IKeyInput* GetKeyInput() const;
    virtual IMouseInput* GetMouseInput() const;
    virtual IJoyInput* GetJoyInput() const;
    virtual KeyState* GetKeyState() const;
    virtual MouseState* GetMouseState() const;
    InputControllerManager* GetInputControllerManager() const;
    Cursor* GetCursor() const;
    ApplicationParams* GetApplicationParams() const;
    // Also the process-wide environment lookup while the engine holds it.
    Environment* GetEnvironment() const;
    FontManager* GetFontManager() const;
    TextManager* GetTextManager() const;
    LanguageManager* GetLanguageManager() const;
    AnimationManager* GetAnimationManager() const;
    AnimatedMesh2D::AnimatedMeshManager* GetAnimatedMeshManager() const;
    GUISystem* GetGUISystem() const;
    SoundManager* GetSoundManager() const;
    virtual ISound* GetSound() const;
    Display* GetDisplay() const;
    virtual IRenderer* GetRenderer() const;
    virtual TextureManager* GetTextureManager() const;
    // The default language manager's language-changed signal (the name of the language just
    // activated). Throws as GetLanguageManager.
    virtual SigSlot::signal1<const std::wstring&>& GetLanguageChangedSignal() const;
    // A one-frame animation of the texture under the name, in the given animation manager or,
    // when none is given, in the default one; false when the name is taken. Throws as
    // GetAnimationManager.
    virtual bool AddDefaultAnimationFromTexture(AnimationManager* manager, const std::wstring& name,
                                                const std::weak_ptr<Texture2D>& texture) const;

    // GetGUISystems as the cursor reaches them: the GUI systems lie above the input layer.
    virtual std::vector<ICursorReceiver*> GetCursorReceivers() const;

    // The default GUI system first, then the additional ones in creation order.
    std::vector<GUISystem*> GetGUISystems() const;

    // Additional managers: the engine holds each until it is removed or the engine is released.
    // Virtual, so that the subsystems below the core (a GUI system's settings) can ask for one.
    std::weak_ptr<GUISystem> CreateGUISystem();
    virtual std::weak_ptr<AnimationManager> CreateAnimationManager();
    virtual std::weak_ptr<AnimatedMesh2D::AnimatedMeshManager> CreateAnimatedMeshManager();
    // Removes every entry holding the object; an expired reference removes nothing.
    void RemoveGUISystem(const std::weak_ptr<GUISystem>& system);
    void RemoveAnimationManager(const std::weak_ptr<AnimationManager>& manager);
    void RemoveAnimatedMeshManager(const std::weak_ptr<AnimatedMesh2D::AnimatedMeshManager>& manager);

    Timer& GetRenderTimer() { return m_renderTimer; }
    Timer& GetUpdateTimer() { return m_updateTimer; }
    Timer& GetInputTimer() { return m_inputTimer; }
    // Whether the main loop slept its longer sleep at rest within the last `milliseconds`: the
    // loops' step rates over that time tell how still the screen was, not what a frame costs.
    // Any thread.
    bool RestedWithin(std::uint32_t milliseconds) const;

    ConsoleCommandManager& GetConsoleCommandManager() { return m_consoleCommandManager; }
    // The typed-command history and its editing; Init connects it to the key plug-in.
    ConsoleLineEditor& GetConsoleLineEditor() { return *m_consoleLineEditor; }
    // Draws the history into the console window once connected to the console signals.
    ConsoleInput& GetConsoleInput() { return *m_consoleInput; }
    ConsoleSignals GetConsoleSignals();

    // The cursor's position in pixels and the display's current mode, for the text macros.
    // Throw like GetCursor and GetDisplay.
    virtual cml::vector2f GetCursorPosition() const;
    virtual DisplayModeSize GetDisplayModeSize() const;

    // The engine's own start parameters: the defaults until Init copies the caller's.
    MyEngineInitParams& GetInitParams() { return m_initParams; }
    const MyEngineInitParams& GetInitParams() const { return m_initParams; }

    // Start-up: file systems, application parameters and environment, the init file, the
    // configuration file and the command line, then the back-ends. True once every back-end
    // started; a second call after that returns false and does nothing. Progress is announced
    // on SignalInitProgress.
    bool Init(const MyEngineInitParams& params);
    // Reads every "app_params*.app", then every "auto_environment_*.env" the file systems find.
    void loadAppParamsEnvironment();
    // Makes a file system of that type on the save folder and puts it in place of the one the
    // application parameters hold; it follows later changes of the save folder.
    void AddSaveFolderFileSystem(int fileSystemType, std::int32_t priority);
    // Returns 0.
    int onSavePathChanged(const APP_SAVE_PATH::Enumeration& mode, const std::wstring& saveFolder);
    // Lets the compiled-in back-ends create and install themselves.
    void registerAllLoadedPlugins();

    // Runs the render, update and input loops until the window closes or Stop is called;
    // returns the exit value. Each loop runs on the main thread, or on a worker of its own
    // when its EngineThreads bit is set and the system offers the thread pool and the locks.
    int Start();
    // The loop steps on the main thread; each returns 0, so the emission goes on.
    int onRenderTimer(TimerSlot& slot, double overshoot);
    int onUpdateTimer(TimerSlot& slot, double overshoot);
    int onInputTimer(TimerSlot& slot, double overshoot);

    // Milliseconds a loop sleeps when its timer's next slot is due in nextEvent milliseconds:
    // 0.8 of the wait, at most 100, none for a wait of 0.
    static std::uint32_t LoopSleepMilliseconds(std::uint32_t nextEvent);

    // While the debug pause is on: run the update loop as if it were off.
    void SetDebugRun(bool run) { m_debugRun.store(run, std::memory_order_release); }
    // While the debug pause is on: the next update step advances by the debug step length.
    void RequestDebugStep() { m_debugSingleStep.store(true, std::memory_order_release); }


    // 0 created, 1 while the main loop runs, -1 once it has ended or been stopped.
    int GetEngineState() const { return m_engineState.load(std::memory_order_acquire); }
    int GetExitValue() const { return m_exitValue.load(std::memory_order_acquire); }
    bool IsInitialised() const { return m_initialised; }

    // Ends every loop at its next test of the state. Only the first call after the loops ended
    // sets the exit value; later ones change nothing.
    void Stop(int exitValue);

    // Keep a render or update step out (exclusive) or run as one (shared). Only while loop
    // workers are in use; otherwise the steps share the caller's thread and nothing is locked.
    // The answer is what was taken: hand it to the unlock, which releases exactly that even if
    // the workers or the system's locks came or went in between. Inside an exclusive hold of the
    // render lock the same thread's further requests for it take nothing.
    RWLock::Hold LockRender(bool exclusive);
    void UnlockRender(RWLock::Hold held);
    RWLock::Hold LockUpdate(bool exclusive);
    void UnlockUpdate(RWLock::Hold held);
    bool AreWorkersInUse() const { return m_workersInUse.load(std::memory_order_acquire); }

    bool HasFocus() const { return m_focus.load(std::memory_order_acquire); }
    bool AreFocusChangesDisabled() const { return m_focusChangesDisabled.load(std::memory_order_acquire); }
    void SetFocusChangesDisabled(bool disabled) { m_focusChangesDisabled.store(disabled, std::memory_order_release); }

    // Seconds between two steps of each loop; any thread, a step takes its loop's period once.
    double GetRenderPeriod() const { return m_renderPeriod.load(std::memory_order_relaxed); }
    double GetUpdatePeriod() const { return m_updatePeriod.load(std::memory_order_relaxed); }
    double GetInputPeriod() const { return m_inputPeriod.load(std::memory_order_relaxed); }
    void SetRenderPeriod(double seconds) { m_renderPeriod.store(seconds, std::memory_order_relaxed); }
    void SetUpdatePeriod(double seconds) { m_updatePeriod.store(seconds, std::memory_order_relaxed); }
    void SetInputPeriod(double seconds) { m_inputPeriod.store(seconds, std::memory_order_relaxed); }

    // Debug mode: the console can be opened and the loops can be paused and stepped.
    bool GetDebugMode() const { return m_debugMode.load(std::memory_order_acquire); }
    void SetDebugMode(bool debugMode) { m_debugMode.store(debugMode, std::memory_order_release); }
    // Seconds a single debug step advances the update loop.
    double GetDebugStepLength() const { return m_debugStepLength.load(std::memory_order_relaxed); }
    void SetDebugStepLength(double seconds) { m_debugStepLength.store(seconds, std::memory_order_relaxed); }

    // The wish to see the debug console window; a console attached later reads it.
    bool GetShowConsole() const { return m_showConsole.load(std::memory_order_relaxed); }
    // The console the engine's commands and options work on; may be null (not owned).
    void SetDebugConsole(IDebugConsole* console) { m_debugConsole = console; }
    IDebugConsole* GetDebugConsole() const { return m_debugConsole; }
    // Stores the wish and shows or hides the attached console's window.
    void ShowConsole(bool show);
    // The attached console's history length, or the engine's own while none is attached.
    std::uint32_t GetMaxConsoleHistory() const;
    void SetMaxConsoleHistory(std::uint32_t length);

    // The command line, cut into options: a '-' outside double quotes starts an option, whose
    // first word is the key and whose rest, trimmed of blanks, is the value ("1" when there is
    // none). Quotes stay in the text. A key given twice keeps the later value.
    static StartOptions SplitCommandLine(const std::wstring& commandLine);
    // Splits the text and applies it (ApplyCommandLine). Returns true.
    bool ParseCommandLine(const std::wstring& commandLine);
    // Applies the engine's own options in key order, then hands every option on to the log, the
    // deformation and the texture settings. A loop rate that is no positive number is ignored.
    void ApplyCommandLine(const StartOptions& options);
    // Back-ends are compiled in: a plug-in named on the command line is only logged.
    void loadPlugin(const std::wstring& name);

    // Reads the configuration file named by the start parameters and hands its sections, as the
    // start parameters' section flags select, to their owners. False when the file cannot be
    // read.
    bool LoadConfig();
    // Hands each child of a "CONFIG" node (or of the init file's "DEFAULT_CONFIG") that the
    // ConfigSection flags select and that is readable to its owner's load.
    void LoadConfigSections(const XML::Node& config, int sections);
    // Writes the selected sections into the configuration file in the save folder's file system.
    // False without a file name or when writing failed; true, writing nothing, when no section
    // has content.
    bool SaveConfig();
    // SaveConfig that lets the file system's error through (Engine::error: what failed, on which
    // path, and why), for a caller that reports it; SaveConfig makes it a false.
    bool WriteConfig();

    // Engine::EngineThreads flags: the loops that run on workers of their own.
    int GetLoopThreads() const { return m_loopThreads.load(std::memory_order_relaxed); }
    void SetLoopThreads(int flags) { m_loopThreads.store(flags, std::memory_order_relaxed); }

    // The window's focus signal: stores the state, announces it and tells the sound back-end,
    // unless focus changes are disabled. Returns 0, so the emission goes on.
    int onFocusChanged(const bool& focus);
    // The application parameters' product-name signal: a window title that names the product
    // is shown again with the new name. Returns 0.
    int onProductNameChanged(const std::wstring& productName);

    // The engine's console commands; the answer goes into the line's reply.
    void onConsoleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;
    void onConsoleCommandArguments(ConsoleCommand& command, TypedConsoleCommand& line) override;

    // The developer keys, on both banks of the key plug-in: F7 with SHIFT (JPG) or CTRL (PNG)
    // requests a screenshot; in debug mode F1 alone turns the statistics page and F2 to F4 pause,
    // step and run the update clock, with SHIFT they set its speed. Return 0.
    int onKeyDown(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    int onKeyUp(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    // The render step's call after the frame: saves a pending screenshot.
    void SaveScreenshot();
    // The debug overlay, drawn during rendering with the caller's own lines; never in a screenshot.
    void DrawStatistics(const std::wstring& extraText);

    // The update timer's pause bit for the developer pause (F2).
    static constexpr std::int32_t kDebugPause = 0x40000000;
    bool IsScreenshotPending() const { return m_screenshotPending.load(std::memory_order_acquire); }
    // A frame for what changed beside the GUI (the window shown again, the device made anew);
    // any thread.
    void RequestFrame() { m_frameRequested.store(true, std::memory_order_release); }
    // Whether the frame about to be drawn would show anything the last one did not: a change of
    // the default GUI system's or a request since the last call, a pending screenshot, the
    // statistics overlay. What draws and presents frames asks it first and draws nothing at
    // rest. Clears what it took.
    bool TakeFrameRequest();
    // After the default GUI system drew the frame TakeFrameRequest granted: true when that frame
    // changes the picture only inside `pixels` (window pixels, top-left origin; empty when it
    // changes nothing), false when it may change it anywhere.
    bool GetFrameArea(RECTANGLE<std::int32_t>& pixels);
    // The pending screenshot's name without extension, and its Engine::ImageFileFormat.
    std::wstring GetScreenshotFileName() const;
    int GetScreenshotKind() const;
    int GetStatisticsPage() const { return m_statisticsPage.load(std::memory_order_relaxed); }
    bool IsDebugRun() const { return m_debugRun; }
    bool IsDebugSingleStep() const { return m_debugSingleStep; }

    // Drops what the engine holds, in the order that lets each manager still reach the ones it
    // depends on; the getters throw afterwards. A second call finds nothing.
    void Release();

    // Emitted once by the start-up after the configuration and the command line are read; the
    // back-ends are created and installed on it.
    SigSlot::signal0 SignalRegisterPlugins;
    // Emitted by the start-up before the start parameters' file systems are added; file-system
    // factories are registered on it.
    SigSlot::signal0 SignalRegisterFileSystems;
    // Emitted by Release; the back-ends are dropped on it.
    SigSlot::signal0 SignalReleasePlugins;
    // Every renderer connects to these; nothing in the engine emits them.
    SigSlot::signal0 SignalSuspendAll;
    SigSlot::signal0 SignalResumeAll;
    SigSlot::signal1<const MyEngineInitProgress::Enumeration&> SignalInitProgress;
    // Each step of the render and the update loop, with that loop's timer.
    SigSlot::signal1<Timer&> SignalRender;
    SigSlot::signal1<Timer&> SignalUpdate;
    SigSlot::signal1<const bool&> SignalConsoleInputMode;
    SigSlot::signal1<TypedConsoleCommand*> SignalConsoleLineChanged;
    SigSlot::signal1<TypedConsoleCommand*> SignalConsoleLineRemoved;
    SigSlot::signal2<TypedConsoleCommand*, const int&> SignalConsoleLineAdded;
    SigSlot::signal1<const bool&> SignalFocusChanged;
    // (source, event name, data).
    SigSlot::signal3<const std::wstring&, const std::wstring&, const void*> SignalEvent;

private:
    class WThread;
    class RenderThread;
    class UpdateThread;
    class InputThread;

    MyEngine();
    // The engine core's construction, installed at start-up.
    static MyEngine& Construct();
    static const bool s_constructionInstalled;

    // One step of each loop, on whichever thread runs it.
    void RenderStep(TimerSlot& slot, double overshoot);
    void UpdateStep(TimerSlot& slot, double overshoot);
    void InputStep(TimerSlot& slot, double overshoot);
    void ApplyInitFile(const XML::Node& root);
    // Display::Init; when the display does not start with the configuration file's settings,
    // the file is set aside and the display starts once more with the settings from before it.
    bool InitDisplay();
    void ApplyInitNode(const XML::Node& init);
    // Enters the engine's console commands into its table.
    void AddConsoleCommands();
    void AddCommandLineFileSystems(const std::wstring& value);

    // The shutdown; at process exit the registry of file systems and the back-end registration
    // may already be gone, so only the engine's own references are dropped then.
    void ReleaseHeld(bool processExit);

    // Moves a held object out under the lock; the caller lets it go outside, because a
    // manager's destructor may call back into the engine.
    template <class T>
    std::shared_ptr<T> Take(std::shared_ptr<T>& held);
    template <class T>
    std::vector<std::shared_ptr<T>> TakeAll(std::vector<std::shared_ptr<T>>& held);
    template <class T>
    std::weak_ptr<T> CreateAdditional(std::vector<std::shared_ptr<T>>& list);
    template <class T>
    void RemoveAdditional(std::vector<std::shared_ptr<T>>& list, const std::weak_ptr<T>& item);

    std::atomic<int> m_engineState{0};
    std::atomic<int> m_exitValue{0};
    bool m_initialised = false;
    std::atomic<bool> m_focus{true};

    // Guards the manager pointers and lists below; held to read or swap one, never while a manager is called.
    mutable std::shared_mutex m_managersLock;
    std::shared_ptr<InputManager> m_inputManager;
    std::shared_ptr<InputControllerManager> m_inputControllerManager;
    std::shared_ptr<FontManager> m_fontManager;
    std::shared_ptr<ApplicationParams> m_applicationParams;
    std::shared_ptr<Environment> m_environment;

    ConsoleCommandManager m_consoleCommandManager;
    // After the console signals and the command manager, which they use. The debug console
    // belongs to the engine core, so the engine object holds it by pointer.
    std::unique_ptr<ConsoleLineEditor> m_consoleLineEditor;
    std::unique_ptr<ConsoleInput> m_consoleInput;
    std::unique_ptr<DebugConsole> m_ownDebugConsole;
    Timer m_renderTimer;
    Timer m_updateTimer;
    Timer m_inputTimer;

    std::shared_ptr<LanguageManager> m_languageManager;
    std::shared_ptr<TextManager> m_textManager;
    std::shared_ptr<GUISystem> m_guiSystem;
    std::vector<std::shared_ptr<GUISystem>> m_additionalGUISystems;
    std::shared_ptr<AnimationManager> m_animationManager;
    std::vector<std::shared_ptr<AnimationManager>> m_additionalAnimationManagers;
    std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> m_animatedMeshManager;
    std::vector<std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager>> m_additionalAnimatedMeshManagers;
    std::shared_ptr<Display> m_display;
    std::shared_ptr<SoundManager> m_soundManager;
    std::shared_ptr<Cursor> m_cursor;

    // Written by the console and the command line, read by the loop steps.
    std::atomic<double> m_renderPeriod{1.0 / 6000.0};
    std::atomic<double> m_updatePeriod{1.0 / 6000.0};
    std::atomic<double> m_inputPeriod{1.0 / 6000.0};

    std::atomic<bool> m_debugMode{false};
    // Set by the key thread, taken by the render step: the name and kind are guarded so that a
    // request during a save never tears the name being read.
    std::atomic<bool> m_screenshotPending{false};
    std::atomic<bool> m_frameRequested{true};
    // The drawing thread's: the frame TakeFrameRequest granted last was asked for beside the
    // GUI's changes, so it changes whole.
    bool m_wholeFrame = true;
    mutable std::mutex m_screenshotLock;
    std::wstring m_screenshotFileName;
    int m_screenshotKind = 0;

    RWLock m_updateLock;
    RWLock m_renderLock;
    std::atomic<int> m_loopThreads{0};

    std::unique_ptr<IThread> m_renderWorker;
    std::unique_ptr<IThread> m_updateWorker;
    std::unique_ptr<IThread> m_inputWorker;

    std::atomic<bool> m_showConsole{false};
    std::atomic<std::uint32_t> m_maxConsoleHistory{UINT32_MAX};
    IDebugConsole* m_debugConsole = nullptr;

    // Set by the key thread, read by the update step.
    std::atomic<bool> m_debugRun{false};
    std::atomic<bool> m_debugSingleStep{false};
    // The single-precision 1/30 widened, as the update step advances by it.
    std::atomic<double> m_debugStepLength{static_cast<double>(1.0f / 30.0f)};

    int m_saveFolderFileSystemType = 0;
    int m_saveFolderFileSystemPriority = INT32_MIN;
    MyEngineInitParams m_initParams;
    // The configuration file, not written over when it could not be read.
    PlayerFile m_configFile;
    // The display's settings from before the configuration file's: set while the file's are
    // what the display starts with, which InitDisplay falls back to once.
    std::unique_ptr<XML::Node> m_displayDefaults;
    std::atomic<bool> m_workersInUse{false};
    std::atomic<int> m_statisticsPage{0};
    std::atomic<bool> m_focusChangesDisabled{false};

    // Serialises Stop: the console's thread and the window's may both stop the engine.
    std::mutex m_stopLock;
};

} // namespace Engine
