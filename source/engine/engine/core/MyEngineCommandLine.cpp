// The engine's command line: cutting it into options and applying them.

#include "engine/engine/resources/MyEngine.h"

#include <algorithm>
#include <locale>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/engine/core/EngineThreads.h"
#include "engine/engine/core/internal/LoopRate.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/ValueText.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/FileSystemInfo.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/text/LanguageManager.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"MyEngine", L"ENGINE");

using XML::IsSwitchOn;
using XML::ReadValue;

// One option's text: the key up to the first blank after it, the rest as the value.
void AddOption(StartOptions& options, std::wstring_view piece)
{
    const std::size_t keyStart = piece.find_first_not_of(L' ');
    if (keyStart == std::wstring_view::npos)
        return;
    const std::size_t keyEnd = piece.find(L' ', keyStart);
    const std::wstring key(piece.substr(keyStart, keyEnd - keyStart));
    std::wstring value = keyEnd == std::wstring_view::npos ? std::wstring() : TrimChar(piece.substr(keyEnd + 1), L' ', true, true);
    options[key] = value.empty() ? L"1" : std::move(value);
}

// Words at blanks outside double quotes, with every quote removed; empty words are dropped.
std::vector<std::wstring> SplitQuotedWords(const std::wstring& text)
{
    std::vector<std::wstring> words;
    std::wstring word;
    bool quoted = false;
    for (const wchar_t character : text) {
        if (character == L'"') {
            quoted = !quoted;
        } else if (character == L' ' && !quoted) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += character;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// The program quotes a value that holds a blank or a '-' so that the splitter keeps it whole;
// the quotes are no part of the value.
StartOptions WithoutQuotes(const StartOptions& options)
{
    StartOptions values;
    for (const auto& [key, value] : options)
        values.emplace_hint(values.end(), key, ReplaceChar(value, L'"', 0));
    return values;
}

// The loop period for a rate given on the command line. Text that is no number changes nothing;
// a rate below one step a second, 0 and negative ones included, runs the loop once a second.
std::optional<double> CommandLinePeriod(const std::wstring& value)
{
    std::wistringstream stream(value);
    stream.imbue(std::locale::classic());
    double rate = 0.0;
    if (!(stream >> rate))
        return std::nullopt;
    return PeriodOfRate(std::max(rate, 1.0));
}

const wchar_t* RendererPlugin(const std::wstring& api)
{
    if (api == L"GLFW")
        return L"GLFWPlugin";
    if (api == L"D3D11")
        return L"D3D11Renderer";
    return L"D3D9Renderer";
}

} // namespace

StartOptions MyEngine::SplitCommandLine(const std::wstring& commandLine)
{
    StartOptions options;
    std::size_t pieceStart = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const wchar_t character = commandLine[i];
        if (character == L'"')
            quoted = !quoted;
        if (character == L'-' && !quoted) {
            AddOption(options, std::wstring_view(commandLine).substr(pieceStart, i - pieceStart));
            pieceStart = i + 1;
        } else if (i + 1 == commandLine.size()) {
            AddOption(options, std::wstring_view(commandLine).substr(pieceStart));
        }
    }
    return options;
}

bool MyEngine::ParseCommandLine(const std::wstring& commandLine)
{
    ApplyCommandLine(SplitCommandLine(commandLine));
    return true;
}

void MyEngine::ApplyCommandLine(const StartOptions& options)
{
    auto setPeriod = [](const std::wstring& value, std::initializer_list<std::atomic<double>*> periods) {
        if (const auto period = CommandLinePeriod(value))
            for (std::atomic<double>* target : periods)
                target->store(*period, std::memory_order_relaxed);
    };

    // Every reader takes the values without their quotes, but for the file systems, whose
    // words the quotes group.
    const StartOptions values = WithoutQuotes(options);
    for (const auto& [key, value] : values) {
        if (key == L"API") {
            loadPlugin(RendererPlugin(value));
        } else if (key == L"PLUGINS") {
            for (const std::wstring& name : SplitString(value, L'&'))
                loadPlugin(name);
        } else if (key == L"DEBUG") {
            SetDebugMode(IsSwitchOn(value));
            GraphicsDebugProfiler::Global().enabled = IsSwitchOn(value);
        } else if (key == L"SHOW_CONSOLE") {
            ShowConsole(IsSwitchOn(value));
        } else if (key == L"MAX_FPS") {
            setPeriod(value, {&m_renderPeriod, &m_updatePeriod, &m_inputPeriod});
        } else if (key == L"MAX_FPS_RENDER") {
            setPeriod(value, {&m_renderPeriod});
        } else if (key == L"MAX_FPS_UPDATE") {
            setPeriod(value, {&m_updatePeriod});
        } else if (key == L"MAX_FPS_INPUT") {
            setPeriod(value, {&m_inputPeriod});
        } else if (key == L"THREADS") {
            // The names are one value: -THREADS "RENDER UPDATE" as well as -THREADS RENDER UPDATE.
            SetLoopThreads(EngineThreads::FlagsFromString(value));
        } else if (key == L"ADD_FILESYSTEM") {
            AddCommandLineFileSystems(options.at(key));
        } else if (key == L"LANGUAGE") {
            GetLanguageManager()->RequestLanguage(value);
        } else if (key == L"DISABLE_FOCUS_CHANGE") {
            SetFocusChangesDisabled(IsSwitchOn(value));
        } else if (key == L"EFFECT_ROOT_FOLDER") {
            // The start-up copies the start parameters' folder to the effects; a folder set
            // after that copy takes effect at once.
            m_initParams.effectRootFolder = value;
            EffectManager::SetEffectRootFolder(value);
        }
    }

    Log::ApplyParams(values);
    FFD::ApplyParams(values);
    TextureManager::ApplyInitParameters(values);
}

// Groups of three words: TYPE, PRIORITY, FOLDER_FILE; an incomplete last group is ignored.
void MyEngine::AddCommandLineFileSystems(const std::wstring& value)
{
    const std::vector<std::wstring> words = SplitQuotedWords(value);
    for (std::size_t i = 0; i + 3 <= words.size(); i += 3) {
        FileSystemInfo info;
        info.TYPE = FileSystemType::FromString(words[i]);
        info.PRIORITY = ReadValue<std::int32_t>(words[i + 1]);
        info.FOLDER_FILE = words[i + 2];
        info.READONLY = false;
        FileSystems::Instance().AddFromInfo(info);
    }
}

void MyEngine::loadPlugin(const std::wstring& name)
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << L"Engine::MyEngine::loadPlugin" << L" " << name;
}

} // namespace Engine
