#include "mahjongg/shell/WinMain.h"

#include <memory>

#include "engine/engine/core/FileSystemType.h"
#include "engine/engine/core/MyEngine.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/TextureManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "misc/Video.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/MessageBox.h"

namespace {

constexpr double kLoopPeriod = 1.0 / 120.0;

void ReportError(const Engine::error& failure)
{
    if (Engine::Log::IsReported(Engine::LogSeverity::ERR, Engine::LogLevel::L0) && Engine::Log::IsConsoleEnabled({}))
        Engine::Log(Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get(nullptr) << L"WinMain " << failure.message;
    Platform::OutputDebugString(failure.message);
    Platform::MessageBox(failure.message, L"Error!");
}

// Windows' quoting for one argument, so that splitting the line gives it back.
void AppendQuoted(std::string& line, std::string_view argument)
{
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

} // namespace

std::string WinMainCommandLine(const std::vector<std::string_view>& arguments)
{
    std::string line;
    for (const std::string_view argument : arguments) {
        if (!line.empty())
            line += ' ';
        if (argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos)
            AppendQuoted(line, argument);
        else
            line += argument;
    }
    const std::wstring wide = Platform::MultiByteToWideChar(Platform::CP_UTF8, line).value_or(std::wstring());
    return Platform::WideCharToMultiByte(Platform::CP_ACP, wide).value_or(std::string());
}

int WinMain(void*, void*, const char* commandLine, int)
{
    int exitValue = -1;

    Engine::TextureManager::SuspendOnTexLoad = true;
    Engine::TextureManager::DefaultAutoSuspend = true;
    Engine::TextureManager::SharedTickCount() = Platform::GetTickCount();

    // Lives until process exit and goes before the engine, which its constructor makes.
    static STATIC_INIT s_staticInit(Engine::MyEngine::Instance());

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
            exitValue = engine.Start();
            engine.SaveConfig();
            game.reset();
        }
        video.reset();
        params.reset();
    } catch (const Engine::error& failure) {
        ReportError(failure);
    } catch (std::uint32_t) {
        // The splash screen's way out when the window is closed during loading.
    }

    Engine::MyEngine::Instance().Release();
    return exitValue;
}
