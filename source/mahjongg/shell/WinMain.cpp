#include "mahjongg/shell/WinMain.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>

#include "engine/engine/core/ConsoleInput.h"
#include "engine/engine/core/ConsoleSignals.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "misc/Video.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/MessageBox.h"

namespace {

constexpr double kLoopPeriod = 1.0 / 120.0;

// An ERR line without category, then the debugger output and the "Error!" box.
void ReportError(const std::wstring& message)
{
    if (Engine::Log::IsReported(Engine::LogSeverity::ERR, Engine::LogLevel::L0) && Engine::Log::IsConsoleEnabled({}))
        Engine::Log(Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get(nullptr) << L"WinMain " << message;
    Platform::OutputDebugString(message);
    Platform::MessageBox(message, L"Error!");
}

// what() of the standard library and of most libraries is UTF-8; anything else still shows.
std::wstring ExceptionText(const char* what)
{
    const std::string_view text = what != nullptr ? what : "";
    if (auto wide = Platform::MultiByteToWideChar(Platform::CP_UTF8, text))
        return *wide;
    return Engine::ToWideString(text, 0);
}

// Saves what the player changed. The file system's error (which file, and why) is reported as
// the handler below reports any error; a save that fails changes neither the exit value nor the
// rest of the shutdown.
void SaveConfigAtExit(Engine::MyEngine& engine)
{
    std::wstring failure;
    try {
        if (!engine.WriteConfig() && !engine.GetInitParams().configFile.empty())
            failure = L"SaveConfig " + engine.GetInitParams().configFile + L" not saved!";
    } catch (const Engine::error& error) {
        failure = error.message;
    } catch (const std::exception& error) {
        failure = ExceptionText(error.what());
    } catch (...) {
        failure = L"SaveConfig " + engine.GetInitParams().configFile + L" not saved!";
    }
    if (failure.empty())
        return;
    // Nothing may leave: the shutdown must still run.
    try {
        ReportError(failure);
    } catch (...) {
    }
}

// A '-' and a key; "-5" and "-.5" are values.
bool IsOption(std::string_view argument)
{
    return argument.size() >= 1 && argument[0] == '-' &&
           !(argument.size() >= 2 && (std::isdigit(static_cast<unsigned char>(argument[1])) || argument[1] == '.'));
}

// Options pass as they are; a value is quoted where the engine's splitter would cut it (at a
// '-' outside quotes) or where a list of words would (at a blank). The splitter has no escape:
// quotes only toggle and stay in the text, so quotes the argument brings are kept, each run
// outside them that needs it is enclosed, and a quote left open is closed so that it cannot
// swallow the options after it.
void AppendArgument(std::string& line, std::string_view argument)
{
    if (IsOption(argument)) {
        line += argument;
        if (std::count(argument.begin(), argument.end(), '"') % 2 != 0)
            line += '"';
        return;
    }
    if (argument.empty()) {
        line += "\"\"";
        return;
    }
    std::size_t start = 0;
    while (start < argument.size()) {
        if (argument[start] == '"') {
            const std::size_t close = argument.find('"', start + 1);
            if (close == std::string_view::npos) {
                line += argument.substr(start);
                line += '"';
                return;
            }
            line += argument.substr(start, close + 1 - start);
            start = close + 1;
            continue;
        }
        const std::size_t end = std::min(argument.find('"', start), argument.size());
        const std::string_view run = argument.substr(start, end - start);
        if (run.find_first_of(" -") != std::string_view::npos) {
            line += '"';
            line += run;
            line += '"';
        } else {
            line += run;
        }
        start = end;
    }
}

} // namespace

std::string WinMainCommandLine(const std::vector<std::string_view>& arguments)
{
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0)
            line += ' ';
        AppendArgument(line, arguments[i]);
    }
    const std::wstring wide = Platform::MultiByteToWideChar(Platform::CP_UTF8, line).value_or(std::wstring());
    return Platform::WideCharToMultiByte(Platform::CP_ACP, wide).value_or(std::string());
}

int WinMain(void*, void*, const char* commandLine, int)
{
    // Before anything builds a sprite parameter: every mode the sprites get is 0.
    Engine::DisableSpriteModes();

    int exitValue = -1;

    Engine::TextureManager::SuspendOnTexLoad = true;
    Engine::TextureManager::DefaultAutoSuspend = true;
    Engine::TextureManager::SharedTickCount() = Platform::GetTickCount();

    // Lives until process exit and goes before the engine, which its constructor makes.
    static STATIC_INIT s_staticInit(Engine::MyEngine::Instance());

    // Once the main loop has run, the player's settings are saved on every way out.
    bool loopEntered = false;
    const auto failed = [&loopEntered](const std::wstring& message) {
        // Nothing may leave a handler: the shutdown below must still run.
        try {
            ReportError(message);
        } catch (...) {
        }
        if (loopEntered)
            SaveConfigAtExit(Engine::MyEngine::Instance());
    };

    try {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        engine.SetRenderPeriod(kLoopPeriod);
        engine.SetUpdatePeriod(kLoopPeriod);
        engine.SetInputPeriod(kLoopPeriod);

        auto params = std::make_unique<Engine::MyEngineInitParams>();
        params->saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
        params->commandLine = Engine::ToWideString(commandLine != nullptr ? commandLine : "", 0);
        params->fileSystems.push_back({Engine::FileSystemType::GOB, 0, L"mahjong*.gob", false});

        auto video = std::make_unique<Misc::Video>(L"intro.wmv");
        if (engine.Init(*params)) {
            engine.GetConsoleInput().ConnectToEngine(engine.GetConsoleSignals());
            auto game = std::make_unique<Mahjongg::MahjonggGame>(false);
            loopEntered = true;
            exitValue = engine.Start();
            loopEntered = false;
            SaveConfigAtExit(engine);
            game.reset();
        } else if (engine.GetEngineState() == -1) {
            // Stopped during the start (a close or a quit during the intro): the stop's exit
            // value, and the settings saved as at any end.
            exitValue = engine.GetExitValue();
            SaveConfigAtExit(engine);
        }
        video.reset();
        params.reset();
    } catch (const Engine::error& failure) {
        failed(failure.message);
    } catch (std::uint32_t) {
        // The splash screen's way out when the window is closed during loading.
    } catch (const std::exception& failure) {
        failed(ExceptionText(failure.what()));
    } catch (...) {
        failed(L"unknown exception");
    }

    Engine::MyEngine::Instance().Release();
    return exitValue;
}
