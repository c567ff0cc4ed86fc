// The engine's start-up: everything Init does before the game is created.
#include "engine/engine/resources/MyEngine.h"

#include <system_error>
#include <thread>

#include "engine/engine/core/ConsoleLineEditor.h"
#include "engine/engine/core/IDebugConsole.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Property.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/ConfigSection.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/engine/text/LanguageManager.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/MessageBox.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"MyEngine", L"ENGINE");

// Checks IsEnabled first, so a disabled level never creates a Log object. The arguments are
// evaluated before the call all the same, so a tail joined from several strings is built even when
// nothing is logged.
void LogLine(std::int32_t severity, std::int32_t detail, std::wstring_view text, std::wstring_view tail = {})
{
    if (s_log.IsEnabled(severity, detail))
        Log(s_log, severity, detail).Get() << text << tail;
}

// Every file the registry finds for the pattern, in registry order, each loaded into a tree.
template <class Apply>
void ForEachNodeFile(const wchar_t* pattern, Apply apply)
{
    for (const FileSystems::FileEntry& entry : FileSystems::Instance().FindFiles(pattern, 0)) {
        // A fresh tree for each entry, so nothing from one file carries over into the next. A file
        // that does not load is skipped without a message and the loop goes on.
        XML::Node root;
        if (XML::NodeFile::Load(root, entry))
            apply(root);
    }
}

// The texts are joined with nothing between them: two properties holding "-a" and "-b" give
// "-a-b", so any space has to be in the texts themselves. A node without properties gives an empty
// string.
std::wstring ConcatenatedTexts(const XML::Node& node)
{
    std::wstring text;
    for (const XML::Property& property : node.GetProperties())
        text += property.GetText();
    return text;
}

// Adds to the end and clears nothing, so entries already in the list, such as plug-ins the caller
// of Init passed in, stay and come first.
void AppendTexts(std::vector<std::wstring>& list, const XML::Node& node)
{
    for (const XML::Property& property : node.GetProperties())
        list.push_back(property.GetText());
}

// The key plug-in sends on the console bank while console input is on.
constexpr int kNormalBank = 0;
constexpr int kConsoleBank = 1;

} // namespace

// Registers nothing itself: the work is done by whatever is connected to SignalRegisterPlugins, so
// a handler has to be connected before Init reaches this call.
void MyEngine::registerAllLoadedPlugins()
{
    LogLine(LogSeverity::INFO, LogLevel::L0, L"Engine::MyEngine::registerAllLoadedPlugins");
    SignalRegisterPlugins.emit();
}

// Init runs this twice. The first pass comes before the start-up file is read; the second comes
// after the configuration, the command line and plug-in registration, and can also find files in
// file systems added in between. Both passes load into the same two objects, so a matching file
// may be loaded more than once.
void MyEngine::loadAppParamsEnvironment()
{
    LogLine(LogSeverity::DBG, LogLevel::L3, L"Engine::MyEngine::loadAppParamsEnvironment");
    ApplicationParams* applicationParams = GetApplicationParams();
    ForEachNodeFile(L"app_params*.app", [&](const XML::Node& root) { applicationParams->Load(root); });
    Environment* environment = GetEnvironment();
    ForEachNodeFile(L"auto_environment_*.env", [&](const XML::Node& root) { environment->Load(root); });
}

// Builds a writable file system on the current save path and registers it. The path is read from
// the application parameters at the moment of the call, which lets onSavePathChanged reuse this
// with just the stored type and priority.
void MyEngine::AddSaveFolderFileSystem(int fileSystemType, std::int32_t priority)
{
    ApplicationParams* applicationParams = GetApplicationParams();
    FileSystemInfo info;
    info.TYPE = static_cast<FileSystemType::Enumeration>(fileSystemType);
    info.PRIORITY = priority;
    info.FOLDER_FILE = applicationParams->GetSavePath();
    info.READONLY = false;

    std::shared_ptr<IFileSystem> fileSystem = FileSystems::CreateFileSystem(info);
    // Stored before the null check, so a failed creation replaces the earlier pointer with null
    // and onSavePathChanged then returns early.
    applicationParams->SetSaveFolderFileSystem(fileSystem);
    if (!fileSystem)
        return;
    // Remembered for onSavePathChanged, which has to rebuild the same kind of file system at the
    // new path.
    m_saveFolderFileSystemType = fileSystemType;
    m_saveFolderFileSystemPriority = priority;
    FileSystems::Instance().Add(fileSystem);
    // Exactly one connection, however often the save folder changes.
    applicationParams->SignalSavePathChanged.disconnect(this);
    applicationParams->SignalSavePathChanged.connect(this, &MyEngine::onSavePathChanged, SigSlot::kDefaultPriority);
}

// Swaps the save folder's file system for one at the new path. The signal's arguments are ignored
// because AddSaveFolderFileSystem asks the application parameters for the path.
int MyEngine::onSavePathChanged(const APP_SAVE_PATH::Enumeration&, const std::wstring&)
{
    ApplicationParams* applicationParams = GetApplicationParams();
    const std::shared_ptr<IFileSystem> current = applicationParams->GetSaveFolderFileSystem();
    if (!current)
        return 0;
    // Has to come before the new one is added: AddSaveFolderFileSystem overwrites the stored
    // pointer, and the old file system would stay registered beside the new one.
    FileSystems::Instance().Remove(current);
    AddSaveFolderFileSystem(m_saveFolderFileSystemType, m_saveFolderFileSystemPriority);
    return 0;
}

// Merges the INIT element into m_initParams, which the later steps of Init read. Scalar settings
// replace the caller's values, while the plug-in lists are extended.
void MyEngine::ApplyInitNode(const XML::Node& init)
{
    MyEngineInitParams& params = m_initParams;
    init.GetAttribute(params.configFile, L"CONFIG_FILE");
    std::wstring sections;
    if (init.GetAttribute(sections, L"CONFIG_FILE_PARTS"))
        params.configSections = ConfigSection::FlagsFromString(sections);
    init.GetAttribute(params.commandLine, L"COMMAND_LINE_OVERRIDE");
    std::wstring extension;
    // Appended without a separator, after the override attribute has been applied: an override of
    // "-a" and an extension of " -b" give "-a -b".
    if (init.GetAttribute(extension, L"COMMAND_LINE_EX"))
        params.commandLine += extension;
    init.GetAttribute(params.soundParamsFile, L"SOUND_PARAMS_FILE");
    if (const XML::Node* plugins = init.GetChild(L"PLUGINS"))
        AppendTexts(params.plugins, *plugins);
    if (const XML::Node* fallbackPlugins = init.GetChild(L"FALLBACK_PLUGINS"))
        AppendTexts(params.fallbackPlugins, *fallbackPlugins);
    // The child element is read last and replaces the whole string, including anything
    // COMMAND_LINE_EX added. With "-a -b" built so far and a child text of "-c", the result is
    // "-c".
    if (const XML::Node* commandLine = init.GetChild(L"COMMAND_LINE_OVERRIDE"))
        params.commandLine = ConcatenatedTexts(*commandLine);
    // Registered at once instead of being stored in the parameters, so the sections and files
    // loaded after this can already come from them.
    for (const XML::Node* fileSystemNode : init.GetChildren(L"FILE_SYSTEM")) {
        FileSystemInfo info;
        info.Load(*fileSystemNode);
        FileSystems::Instance().AddFromInfo(info);
    }
    init.GetAttribute(params.effectRootFolder, L"EFFECT_ROOT_FOLDER");
}

// INIT goes first because it can add file systems that the later steps may need. Each section is
// optional, and a missing one leaves its settings as they were.
void MyEngine::ApplyInitFile(const XML::Node& root)
{
    if (const XML::Node* init = root.GetChild(L"INIT"))
        ApplyInitNode(*init);
    if (const XML::Node* node = root.GetChild(L"APP_PARAMS"))
        GetApplicationParams()->Load(*node);
    if (const XML::Node* node = root.GetChild(L"ENVIRONMENT"))
        GetEnvironment()->Load(*node);
    if (const XML::Node* node = root.GetChild(L"TEXTURE_PARAMS"))
        TextureManager::LoadTextureParams(*node);
    if (const XML::Node* node = root.GetChild(L"FFD_PARAMS"))
        FFD::LoadParams(*node);
    if (const XML::Node* node = root.GetChild(L"LOG_PARAMS"))
        Log::LoadParams(*node);
    // Every part, whatever the configuration parts say: the configuration file overrides these.
    if (const XML::Node* node = root.GetChild(L"DEFAULT_CONFIG"))
        LoadConfigSections(*node, ConfigSection::ALL);
}

bool MyEngine::Init(const MyEngineInitParams& params)
{
    // A second call after a successful start returns false and changes nothing, so false does not
    // always mean that the engine is not running.
    if (m_initialised)
        return false;
    LogLine(LogSeverity::DBG, LogLevel::L0, L"Engine::MyEngine::Init", L" Start");
    // Works on a copy, since the start-up file may change the parameters and the caller's object
    // is const.
    m_initParams = params;
    // The new display's first frame.
    m_frameRequested.store(true, std::memory_order_release);

    SignalRegisterFileSystems.emit();
    for (const FileSystemInfo& info : m_initParams.fileSystems)
        FileSystems::Instance().AddFromInfo(info);
    SignalInitProgress.emit(MyEngineInitProgress::FIRST_FILESYSTEMS_ADDED);

    loadAppParamsEnvironment();
    SignalInitProgress.emit(MyEngineInitProgress::APP_ENVIRONMENT_LOADED);

    {
        XML::Node initFile;
        XML::NodeFile::ReadReport report;
        // Load can succeed on a file whose elements are not all closed, so the report is checked
        // as well. An empty name or a file that is not found falls through both branches, and
        // start-up goes on with the caller's parameters without a warning.
        if (XML::NodeFile::Load(initFile, m_initParams.initFile, true, report) && report.unclosedElements == 0) {
            ApplyInitFile(initFile);
        } else if (!m_initParams.initFile.empty() && !FileSystems::Instance().FindFiles(m_initParams.initFile, 0).empty()) {
            // A start-up file that is there but cannot be read whole (cut short, damaged) is
            // not taken in part: the defaults, in a window, for a broken file never takes the
            // whole screen.
            GetDisplay()->GetBaseParams().actualMode.fullscreen = false;
            LogLine(LogSeverity::WARN, LogLevel::L0, L"Engine::MyEngine::Init",
                    L" " + m_initParams.initFile + L" could not be read! Starting with the defaults in a window.");
        }
    }

    // Set before the save folder's file system is created, because that reads the save path. END
    // as the type means that no such file system is wanted.
    GetApplicationParams()->SetSaveMode(static_cast<APP_SAVE_PATH::Enumeration>(m_initParams.savePathMode));
    if (m_initParams.saveFolderFileSystemType != FileSystemType::END)
        AddSaveFolderFileSystem(m_initParams.saveFolderFileSystemType, m_initParams.saveFolderFileSystemPriority);
    EffectManager::SetEffectRootFolder(m_initParams.effectRootFolder);

    LoadConfig();
    SignalInitProgress.emit(MyEngineInitProgress::CONFIG_LOADED);

    // Parsed after LoadConfig so that the command line has the last word over the configuration.
    // The string may be the one the start-up file put together, not the caller's.
    ParseCommandLine(m_initParams.commandLine);
    SignalInitProgress.emit(MyEngineInitProgress::COMMANDLINE_PARSED);

    registerAllLoadedPlugins();
    SignalInitProgress.emit(MyEngineInitProgress::ALL_PLUGINS_REGISTERED);

    // Loaded before the sound thread starts, so the parameters are not being written while
    // PrepareInit runs.
    XML::NodeFile::Load(GetSoundManager()->GetSoundParams(), m_initParams.soundParamsFile);
    Register(m_consoleCommandManager);
    // A missing console counts as not shown, and ShowConsole is called only when the wanted state
    // differs from the actual one.
    const bool consoleShown = m_debugConsole != nullptr && m_debugConsole->IsWindowShown();
    if (m_showConsole != consoleShown)
        ShowConsole(m_showConsole);

    bool ok = false;
    // The sound back-end opens its device while the window and the renderer start; its Init
    // below waits for that and goes on as if it had done it itself.
    std::thread soundAhead;
    // The joinable test lets this run more than once: before the sound manager's Init and again at
    // scope exit. It also does nothing when the thread was never started.
    const auto joinSoundAhead = [&soundAhead] {
        if (soundAhead.joinable())
            soundAhead.join();
    };
    // Destroying a std::thread that is still joinable ends the program, so this joins on every way
    // out, including a failed display, an early return or an exception. It is declared after
    // soundAhead and the lambda, and is therefore destroyed before them.
    struct JoinOnExit {
        const decltype(joinSoundAhead)& join;
        ~JoinOnExit() { join(); }
    } joinOnExit{joinSoundAhead};
    try {
        loadAppParamsEnvironment();
        try {
            soundAhead = std::thread([soundManager = GetSoundManager()] {
                // An exception leaving a thread function would end the program, so everything is
                // caught here.
                try {
                    soundManager->PrepareInit();
                } catch (...) {
                    // Init tries again and reports.
                }
            });
        } catch (const std::system_error&) {
            // No thread to spare: Init does it all.
        }
        Display* display = GetDisplay();
        ok = display->Init();
        if (ok) {
            // The window is taken from the display only after display->Init has succeeded.
            display->GetWindow()->SignalFocusChanged.connect(this, &MyEngine::onFocusChanged, SigSlot::kDefaultPriority);
            // Each step runs only if the one before it succeeded. The comma expression joins the
            // thread first and then yields the result of the sound manager's Init, so PrepareInit
            // and Init never overlap. If the input manager fails, the join is left to joinOnExit.
            ok = GetInputManager()->Init() && (joinSoundAhead(), GetSoundManager()->Init()) &&
                 GetInputControllerManager()->Init() && GetCursor()->Init();
        }
    } catch (const error& failure) {
        // Only the engine's own error type is handled here; other exceptions leave Init, with the
        // thread still joined on the way.
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << L"Engine::MyEngine::Init" << L" " << failure.message;
        Platform::OutputDebugString(failure.message);
        Platform::MessageBox(failure.message, L"Error!");
        SignalInitProgress.emit(MyEngineInitProgress::INIT_FAILED);
        return false;
    }

    if (ok) {
        m_initialised = true;
        GetDisplay()->GetWindow()->Show(true);
        // The developer keys work with and without console input.
        IKeyInput* keyInput = GetKeyInput();
        for (const int bank : {kConsoleBank, kNormalBank}) {
            // Turns the bank number into the flag GetSignals takes: 1 gives true for the console
            // bank, 0 gives false for the normal one.
            KeySignalBank& signals = keyInput->GetSignals(bank != 0);
            signals.KeyDown.connect(this, &MyEngine::onKeyDown, SigSlot::kDefaultPriority);
            signals.KeyUp.connect(this, &MyEngine::onKeyUp, SigSlot::kDefaultPriority);
        }
        // The console switch key on both banks, typing and line editing on the console bank.
        m_consoleLineEditor->ConnectToKeyInput(*keyInput, [this] { return GetDebugMode(); });
        LogLine(LogSeverity::DBG, LogLevel::L0, L"Engine::MyEngine::Init", L" Succeded!");
        SignalInitProgress.emit(MyEngineInitProgress::INIT_SUCCEDDED);
    } else if (GetEngineState() == -1) {
        // Stopped while it started (the window closed during the intro): no failure.
        LogLine(LogSeverity::INFO, LogLevel::L0, L"Engine::MyEngine::Init", L" Canceled!");
        // Listeners get the same signal for a cancelled start as for a failed one; only the log
        // entry tells them apart.
        SignalInitProgress.emit(MyEngineInitProgress::INIT_FAILED);
    } else {
        LogLine(LogSeverity::ERR, LogLevel::L0, L"Engine::MyEngine::Init", L" Failed!");
        SignalInitProgress.emit(MyEngineInitProgress::INIT_FAILED);
    }
    return m_initialised;
}

} // namespace Engine
