// Start-up from a temporary install folder: the init file, the application parameter and
// environment files (one inside a game archive) and the save folder. Each test runs in a child
// process of its own, because the engine and the file-system registry live once per process
// and the registry takes the working folder when it is first used.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../engine/plugins/gobfs/ArchiveBuilder.h"
#include "EngineProcess.h"
#include "engine/engine/core/ConsoleLineEditor.h"
#include "engine/engine/core/DebugConsoleWindow.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/ConsoleCommandManager.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/MyEngineInitProgress.h"
#include "engine/engine/resources/TypedConsoleCommand.h"
#include "engine/engine/sound/SoundManager.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "platform/kernel/MessageBox.h"
#include "support/EngineReset.h"
#include "support/LogLines.h"
#include "support/TempFolder.h"

namespace {

using Engine::MyEngine;
using Engine::MyEngineInitProgress;
using EngineProcess::InInstallFolder;

// Keeps the start-up stages in the order in which they are signalled, so a test can compare the
// whole sequence or just its last entry. The stages are stored as plain ints, which lets them be
// checked against a list of numbers. The has_slots base is what allows onProgress to be connected
// to SignalInitProgress.
class ProgressRecorder : public SigSlot::has_slots {
public:
    int onProgress(const MyEngineInitProgress::Enumeration& progress)
    {
        stages.push_back(progress);
        return 0;
    }
    std::vector<int> stages;
};

// Bridges the archive builder's bytes and TempFolder::Write, which is given text. Building from
// the iterator range keeps zero bytes, where a C string would end at the first one.
std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(Startup, ReadsTheInitFileAndBothPassesOfParameterFiles)
{
    TestSupport::TempFolder folder;
    const std::string extra = (folder.Path() / "extra").string();
    // The file lies only in the subfolder, so finding it later by its bare name shows that the
    // FILE_SYSTEM entry of Init.ini took effect.
    folder.Write("extra/keep.txt", "x");
    // The values set here are the ones checked after Init. COMMAND_LINE_OVERRIDE replaces the
    // caller's command line and COMMAND_LINE_EX is appended as it stands, with its own leading
    // space: "-IGNORED" becomes "-A 1" and then "-A 1 -B 2".
    folder.Write("Init.ini",
                 "<ROOT>"
                 "<INIT CONFIG_FILE=\"settings.cfg\" CONFIG_FILE_PARTS=\"DISPLAY SOUND\""
                 " COMMAND_LINE_OVERRIDE=\"-A 1\" COMMAND_LINE_EX=\" -B 2\" SOUND_PARAMS_FILE=\"snd.tload\""
                 " EFFECT_ROOT_FOLDER=\"Fx\\\">"
                 "<PLUGINS> \"|P1|\" \"|P2|\" </PLUGINS>"
                 "<FILE_SYSTEM TYPE=\"NATIVE\" PRIORITY=\"5\" FOLDER_FILE=\"extra\"/>"
                 "</INIT>"
                 "<ENVIRONMENT><VARIABLE KEY=\"FROM_INIT\" VALUE=\"init\"/></ENVIRONMENT>"
                 "<TEXTURE_PARAMS SUSPEND_ON_TEX_CREATE=\"1\" DEFAULT_AUTO_SUSPEND_TIME=\"42\"/>"
                 "<FFD_PARAMS MAX_ACCELAERATION=\"2.5\" USE_FFD=\"0\"/>"
                 "</ROOT>");
    folder.Write("auto_environment_main.env",
                 "<ENV><VARIABLE KEY=\"FROM_FOLDER\" VALUE=\"folder\"/></ENV>");
    // These two files exist nowhere but inside the archive, so their values can reach the engine
    // only after the archive's file system has been set up. The loose environment file above needs
    // no archive.
    const GOBFSTest::Bytes archive = GOBFSTest::BuildTableArchive(
        {{"app_params_game.app", GOBFSTest::ToBytes("<APP PRODUCT_NAME=\"Archived Mahjong\"/>")},
         {"auto_environment_game.env",
          GOBFSTest::ToBytes("<ENV><VARIABLE KEY=\"FROM_ARCHIVE\" VALUE=\"archive\"/></ENV>")}});
    folder.Write("mahjong_test.gob", Text(archive));

    InInstallFolder(folder, [&] {
        MyEngine& engine = MyEngine::Instance();
        STATIC_INIT registration(engine);
        ProgressRecorder recorder;
        // Connected before Init, because the stages are signalled while Init runs.
        engine.SignalInitProgress.connect(&recorder, &ProgressRecorder::onProgress);

        Engine::MyEngineInitParams params;
        params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
        params.commandLine = L"-IGNORED";
        // The pattern matches mahjong_test.gob, written above; the archive is found by wildcard
        // and not by its full name.
        params.fileSystems.push_back({Engine::FileSystemType::GOB, 0, L"mahjong*.gob", false});
        // A failing ASSERT returns from this lambda only, which skips the checks below it and the
        // Release at its end.
        ASSERT_TRUE(engine.Init(params));

        EXPECT_EQ(recorder.stages, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        const Engine::MyEngineInitParams& applied = engine.GetInitParams();
        EXPECT_EQ(applied.configFile, L"settings.cfg");
        // The space-separated names in CONFIG_FILE_PARTS become flags joined by a bitwise or.
        EXPECT_EQ(applied.configSections, Engine::ConfigSection::DISPLAY | Engine::ConfigSection::SOUND);
        EXPECT_EQ(applied.commandLine, L"-A 1 -B 2");
        EXPECT_EQ(applied.soundParamsFile, L"snd.tload");
        EXPECT_EQ(applied.plugins, (std::vector<std::wstring>{L"P1", L"P2"}));
        EXPECT_EQ(Engine::EffectManager::EffectRootFolder(), L"Fx\\");

        std::wstring value;
        // Each key comes from a different source: Init.ini, the loose file and the file in the
        // archive. std::pair deduces plain wchar_t pointers from the literals, so the three
        // entries share one type although their lengths differ, and the comparison with the
        // wstring is by content.
        for (const auto& [key, expected] : {std::pair{L"FROM_INIT", L"init"}, std::pair{L"FROM_FOLDER", L"folder"},
                                            std::pair{L"FROM_ARCHIVE", L"archive"}}) {
            SCOPED_TRACE(Engine::ToNarrowString(key));
            EXPECT_TRUE(engine.GetEnvironment()->GetText(key, value));
            EXPECT_EQ(value, expected);
        }
        EXPECT_EQ(engine.GetApplicationParams()->GetProductName(), L"Archived Mahjong");
        EXPECT_TRUE(Engine::TextureManager::SuspendOnTexCreate);
        EXPECT_EQ(Engine::TextureManager::DefaultAutoSuspendTime.load(), 42);
        EXPECT_FLOAT_EQ(Engine::FFD::GetGlobalParams().maxAcceleration, 2.5f);
        EXPECT_FALSE(Engine::FFD::GetGlobalParams().useFFD);

        // The init file's file system and the save folder's take part in the search.
        EXPECT_EQ(Engine::FileSystems::Instance().FindFiles(L"keep.txt", 0).size(), 1u);
        EXPECT_NE(engine.GetApplicationParams()->GetSaveFolderFileSystem(), nullptr);

        // The first start left six stages in the recorder. Emptying it lets the next checks show
        // that a second Init on a running engine is refused before any stage is signalled.
        recorder.stages.clear();
        EXPECT_FALSE(engine.Init(params));
        EXPECT_TRUE(recorder.stages.empty());
        engine.Release();
    });
}

// Changing the save mode must swap the registered file system and not merely add one: the old
// object leaves the registry and the new one is in it exactly once.
TEST(Startup, TheSaveFolderFileSystemFollowsTheSaveFolder)
{
    TestSupport::TempFolder folder;
    InInstallFolder(folder, [&] {
        MyEngine& engine = MyEngine::Instance();
        STATIC_INIT registration(engine);
        Engine::MyEngineInitParams params;
        params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
        ASSERT_TRUE(engine.Init(params));

        Engine::ApplicationParams& applicationParams = *engine.GetApplicationParams();
        // Holding the old file system by shared_ptr keeps it alive past the switch, so the new one
        // cannot be given the same address and the comparison of the two pointers stays
        // meaningful.
        const std::shared_ptr<Engine::IFileSystem> first = applicationParams.GetSaveFolderFileSystem();
        ASSERT_NE(first, nullptr);
        applicationParams.SetSaveMode(Engine::APP_SAVE_PATH::WORKINGDIR);

        const std::shared_ptr<Engine::IFileSystem> second = applicationParams.GetSaveFolderFileSystem();
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        const auto& registered = Engine::FileSystems::Instance().GetFileSystems();
        EXPECT_EQ(std::count(registered.begin(), registered.end(), first), 0);
        EXPECT_EQ(std::count(registered.begin(), registered.end(), second), 1);
        engine.Release();
    });
}

// The default volume is 0.25 and config.cfg says 0.75. With only DISPLAY listed, the file's SOUND
// part is passed over and 0.25 stays; with DISPLAY SOUND listed, 0.75 wins.
TEST(Startup, TheConfigurationFileOverridesTheDefaultsOnlyInItsParts)
{
    struct {
        const char* parts;
        const wchar_t* volume;
    } cases[] = {{"DISPLAY", L"0.25"}, {"DISPLAY SOUND", L"0.75"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        TestSupport::TempFolder folder;
        folder.Write("Init.ini", std::string("<ROOT><INIT CONFIG_FILE_PARTS=\"") + c.parts +
                                     "\"/><DEFAULT_CONFIG><SOUND SOUND_VOLUME=\"0.25\"/></DEFAULT_CONFIG></ROOT>");
        // Init.ini gives no CONFIG_FILE here, so the file has to carry the name the engine uses by
        // default.
        folder.Write("config.cfg", "<CONFIG><SOUND SOUND_VOLUME=\"0.75\"/></CONFIG>");
        EngineProcess::OnStartedEngine(folder, [&](MyEngine& engine) {
            Engine::XML::Node sound(L"SOUND");
            // The volume is read back by letting the sound manager save itself into a node, so the
            // comparison is with the text it would write to a configuration file.
            engine.GetSoundManager()->Save(sound);
            const Engine::XML::Attribute* volume = sound.FindAttribute(L"SOUND_VOLUME");
            ASSERT_NE(volume, nullptr);
            EXPECT_EQ(volume->GetText(), c.volume);
        });
    }
}

// Stands in for the desktop window once the back-ends are registered, and cannot be opened.
class UnopenableWindow final : public Engine::IWindow, public SigSlot::has_slots {
public:
    UnopenableWindow()
        : IWindow(L"UnopenableWindow", nullptr)
    {
    }
    // This refusal is what makes the start-up fail in the second case; the other overrides are
    // there because the interface needs them.
    bool Init() override { return false; }
    bool ApplySettings() override { return false; }
    void Show(bool) override {}
    void SetTitle(const std::wstring&) override {}
    cml::vector2i& GetClientSize(cml::vector2i& size) override { return size; }
    Handle GetHandle() override { return nullptr; }
    bool ProcessMessages(std::uint32_t&) override { return true; }
};

class WindowReplacer : public SigSlot::has_slots {
public:
    // After the registration, whose input plug-ins want the desktop window: a display takes a
    // window only while it has none.
    int onRegisterPlugins()
    {
        // The display is used without a null check, so this slot relies on the engine having
        // created it before SignalRegisterPlugins is emitted.
        Engine::Display& display = *MyEngine::Instance().GetDisplay();
        // Uninstall compares the pointer only; the registration keeps its window alive.
        display.UninstallWindow(std::shared_ptr<Engine::IWindow>(std::shared_ptr<Engine::IWindow>(), display.GetWindow()));
        display.InstallWindow(std::make_shared<UnopenableWindow>());
        return 0;
    }
};

// Compares whole lines, so the expected text must be the complete message and not a part of it.
bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Covers two ways to fail: nothing registered, so there is no window at all, and a registered
// window that refuses to open. Both must end in INIT_FAILED with the engine not initialised, but
// they differ in what is logged and whether a message box appears.
TEST(Startup, AFailingBackEndFailsTheStartUp)
{
    struct {
        const char* name;
        bool registerBackEnds;
        std::vector<Platform::MessageBoxCapture::Box> boxes;
        // Chooses between two log lines of which exactly one must appear: the general failure line
        // when true, the missing window plug-in line when false.
        bool failedLine;
    } cases[] = {
        {"no back-ends: the error is shown", false, {{L"Error!", L"No Window Plugin attached!"}}, false},
        {"the window cannot be opened", true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        InInstallFolder(folder, [&] {
            MyEngine& engine = MyEngine::Instance();
            // Held by pointer so that the first case can go without it, while in the second it
            // lives until after Release.
            std::unique_ptr<STATIC_INIT> registration;
            WindowReplacer replacer;
            if (c.registerBackEnds) {
                registration = std::make_unique<STATIC_INIT>(engine);
                // Connected only once the registration object exists, since the slot expects to
                // find a window that it can take out.
                engine.SignalRegisterPlugins.connect(&replacer, &WindowReplacer::onRegisterPlugins);
            }
            ProgressRecorder recorder;
            engine.SignalInitProgress.connect(&recorder, &ProgressRecorder::onProgress);
            // Both captures are in place before Init so that they catch the box and the lines it
            // produces.
            Platform::MessageBoxCapture boxes;
            Engine::LogCapture log;

            EXPECT_FALSE(engine.Init({}));
            EXPECT_FALSE(engine.IsInitialised());
            EXPECT_EQ(recorder.stages.back(), MyEngineInitProgress::INIT_FAILED);
            EXPECT_EQ(boxes.Boxes(), c.boxes);
            const auto messages = TestSupport::LogMessages(log);
            EXPECT_EQ(Contains(messages, L"Engine::MyEngine::Init Failed!"), c.failedLine);
            EXPECT_EQ(Contains(messages, L"Engine::MyEngine::Init No Window Plugin attached!"), !c.failedLine);
            engine.Release();
        });
    }
}

TEST(Startup, AConfigurationTheDisplayCannotStartWithIsSetAsideAndTheDefaultsStart)
{
    // The text is well-formed, but names a colour format where a depth and stencil format belongs.
    // The order matters too: SOUND comes after FORMAT, so cutting at FORMAT loses both.
    const std::string display = "<CONFIG><DISPLAY><ACTUAL_MODE RESOLUTION=\"800 600\" FULLSCREEN=\"0\"/>"
                                "<FORMAT FORMAT_DEPTH_STENCIL=\"XRGB8_U\" USE_DEPTH_STENCIL=\"1\"/></DISPLAY>"
                                "<SOUND SOUND_VOLUME=\"0.75\"/></CONFIG>";
    struct {
        const char* name;
        std::string config;
        const wchar_t* logged;
    } cases[] = {
        {"a colour format for depth and stencil", display,
         L"Engine::MyEngine::Init config.cfg ignored: the display does not start with its settings"},
        {"cut inside its display part", display.substr(0, display.find("<FORMAT")),
         L"Engine::PlayerFile config.cfg ignored, it does not read whole (cut short): kept as config.cfg.bad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        const std::string saveFolder = "data/Verdalune Mahjong/";
        folder.Write(saveFolder + "config.cfg", c.config);
        InInstallFolder(folder, [&] {
            MyEngine& engine = MyEngine::Instance();
            STATIC_INIT registration(engine);
            Engine::LogCapture log;
            Engine::MyEngineInitParams params;
            params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
            ASSERT_TRUE(engine.Init(params));
            // The lines are joined so that one search covers them all and a failure prints the
            // whole log.
            std::wstring messages;
            for (const std::wstring& line : TestSupport::LogMessages(log))
                messages += line + L"\n";
            EXPECT_NE(messages.find(c.logged), std::wstring::npos) << Engine::ToNarrowString(messages);
            // The default depth format is in force, not the XRGB8_U from the file.
            EXPECT_EQ(engine.GetDisplay()->GetBaseParams().depthStencilFormat, Engine::TextureFormat::D24S8_U);
            // The game's next save writes a new file beside the one set aside.
            EXPECT_EQ(folder.Read(saveFolder + "config.cfg.bad"), c.config);
            ASSERT_TRUE(engine.SaveConfig());
            // The saved file holds two bytes per character, low byte first, so SOUND is searched
            // for as 5 x 2 = 10 bytes. The length must be given, because a string built from the
            // literal alone would stop at the first zero byte, after the S.
            EXPECT_NE(folder.Read(saveFolder + "config.cfg").find(std::string("S\0O\0U\0N\0D\0", 10)), std::string::npos);
            engine.Release();
        });
    }
}

// Sends F2 through each of the two key banks and expects the debug pause to toggle both times.
TEST(Startup, TheDeveloperKeysWorkWithAndWithoutConsoleInput)
{
    TestSupport::TempFolder folder;
    EngineProcess::OnStartedEngine(folder, [](MyEngine& engine) {
        engine.SetDebugMode(true);
        for (const int bank : {0, 1}) {
            SCOPED_TRACE(bank);
            // Taken anew for each bank, because the pause left by the first press is still there
            // at the second. The exclusive or below keeps just the bits that changed: the first
            // press sets kDebugPause, the second clears it, and both give kDebugPause. A change to
            // any other pause bit would fail the check.
            const std::int32_t pausedBefore = engine.GetUpdateTimer().GetPaused();
            Engine::IKeyInput* keys = engine.GetKeyInput();
            Engine::ProcessedList processed;
            // The signal is emitted directly, with the state of the same bank, so no real key
            // press is needed.
            keys->GetSignals(bank != 0).KeyDown.emit(keys->GetState(bank != 0), Engine::VirtualKeyCode::VKC_F2, processed);
            EXPECT_EQ(engine.GetUpdateTimer().GetPaused() ^ pausedBefore, MyEngine::kDebugPause);
        }
    });
}

TEST(Startup, TheConsoleSwitchKeyTogglesTheConsoleOnceAndTheEnginesCommandsReachIt)
{
    TestSupport::TempFolder folder;
    InInstallFolder(folder, [&] {
        MyEngine& engine = MyEngine::Instance();
        STATIC_INIT registration(engine);
        ASSERT_TRUE(engine.Init({}));
        engine.SetDebugMode(true);
        Engine::ConsoleLineEditor& console = engine.GetConsoleLineEditor();
        const auto switchKey = static_cast<Engine::VirtualKeyCode::Enumeration>(Engine::ConsoleLineEditor::kSwitchKey);
        Engine::ProcessedList processed;
        // Each press reaches the switch once, from either bank, and routes the keys to the other.
        for (const bool opened : {true, false}) {
            SCOPED_TRACE(opened);
            Engine::IKeyInput* keys = engine.GetKeyInput();
            // Read again on each pass, since the press before it moved the keys. The first press
            // goes out on bank false and opens the console, leaving bank true; the second goes out
            // on bank true and closes it, leaving bank false.
            const bool bank = keys->GetBank();
            keys->GetSignals(bank).KeyDown.emit(keys->GetState(bank), switchKey, processed);
            EXPECT_EQ(console.IsInputActive(), opened);
            EXPECT_EQ(keys->GetBank(), opened);
        }
        // The history must hold a line at this point, or finding it empty after Release would
        // prove nothing.
        ASSERT_EQ(console.GetHistory().size(), 1u);

        for (const wchar_t* command : {L"E_MaxConsoleHistory 0", L"SHOW_CONSOLE 1"}) {
            Engine::TypedConsoleCommand line(command);
            bool found = false;
            // The commands go out through the manager's signal, as typed lines; the reply is
            // written back into the line object, which is why it is a named variable.
            engine.GetConsoleCommandManager().SignalExecute.emit(line, found);
            EXPECT_EQ(line.GetReply(), L"Set!");
        }
        // The command asked for 0 and the length ends up as 2, so a smaller request does not go
        // below that.
        EXPECT_EQ(console.GetMaxHistoryLength(), 2u);
        EXPECT_TRUE(Engine::DebugConsoleWindow::Instance().IsShown());

        engine.Release();
        // The console reference is still used after Release: the editor object outlives it and is
        // only emptied, with no current line left.
        EXPECT_TRUE(console.GetHistory().empty());
        EXPECT_EQ(console.GetCurrentLine(), nullptr);
    });
}

} // namespace
