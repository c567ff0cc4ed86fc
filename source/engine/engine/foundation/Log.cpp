#include "engine/engine/foundation/Log.h"

#include <algorithm>
#include <iomanip>
#include <mutex>
#include <optional>
#include <sstream>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogOutput.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Output2FILEStream.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/foundation/ValueText.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Console.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/ThreadId.h"
#include "platform/kernel/TimeFormat.h"

namespace Engine {
namespace {

constexpr int kSeverityCount = 4;
constexpr std::streamoff kCategoryColumns = 10;
constexpr std::streamoff kThreadColumns = 18;

constinit std::atomic<std::int32_t> s_reportingLevel[kSeverityCount] = {LogLevel::L0, LogLevel::L0, LogLevel::L0,
                                                                         LogLevel::L0};
constinit std::atomic<std::int32_t> s_consoleLevel[kSeverityCount] = {LogLevel::L0, LogLevel::L0, LogLevel::L0,
                                                                       LogLevel::L0};
constinit std::atomic<bool> s_toOutput{true};
constinit std::atomic<bool> s_toConsole{true};
constinit std::atomic<std::int32_t> s_indent{1};

// Guards the two category maps.
std::mutex s_categoriesMutex;
// Held while a finished line goes to all its destinations, so lines never mix.
std::mutex s_outputMutex;

// Never destroyed, so that objects destroyed at exit can still log.
LogCategoryMap& ConsoleMap()
{
    static auto* const map = new LogCategoryMap;
    return *map;
}

LogCategoryMap& OutputMap()
{
    static auto* const map = new LogCategoryMap;
    return *map;
}

int SeverityIndex(std::int32_t severity)
{
    return severity >= LogSeverity::WARN && severity <= LogSeverity::DBG ? severity : LogSeverity::ERR;
}

bool IsEnabledIn(const LogCategoryMap& map, std::wstring_view category, const std::atomic<bool>& globalSwitch)
{
    std::lock_guard lock(s_categoriesMutex);
    const auto found = map.find(category);
    return found != map.end() ? found->second : globalSwitch.load();
}

void SetIn(LogCategoryMap& map, std::wstring_view category, bool enabled, std::atomic<bool>& globalSwitch)
{
    if (category.empty()) {
        globalSwitch = enabled;
        return;
    }
    std::lock_guard lock(s_categoriesMutex);
    map.insert_or_assign(std::wstring(category), enabled);
}

std::uint16_t ConsoleAttributes(std::int32_t severity)
{
    switch (SeverityIndex(severity)) {
    case LogSeverity::WARN:
        return Platform::FOREGROUND_RED | Platform::FOREGROUND_GREEN;
    case LogSeverity::INFO:
        return Platform::FOREGROUND_GREEN;
    case LogSeverity::DBG:
        return Platform::FOREGROUND_RED | Platform::FOREGROUND_BLUE;
    default:
        return Platform::FOREGROUND_RED;
    }
}

struct LevelKey {
    const wchar_t* key;
    std::int32_t severity;
};

constexpr LevelKey kReportingLevelKeys[] = {
    {L"LOG_ERROR", LogSeverity::ERR},
    {L"LOG_DEBUG", LogSeverity::DBG},
    {L"LOG_INFO", LogSeverity::INFO},
    {L"LOG_WARNING", LogSeverity::WARN},
};

constexpr LevelKey kConsoleLevelKeys[] = {
    {L"LOG_CON_ERROR", LogSeverity::ERR},
    {L"LOG_CON_DEBUG", LogSeverity::DBG},
    {L"LOG_CON_INFO", LogSeverity::INFO},
    {L"LOG_CON_WARNING", LogSeverity::WARN},
};

struct CategoryListKey {
    const wchar_t* key;
    void (*set)(std::wstring_view category, bool enabled);
    bool enabled;
};

// DISABLE last, so a category in both lists of one node ends disabled.
constexpr CategoryListKey kCategoryListKeys[] = {
    {L"LOG_TO_CONSOLE_CAT_ENABLE", &Log::SetConsoleCategory, true},
    {L"LOG_TO_OUTPUT_CAT_ENABLE", &Log::SetOutputCategory, true},
    {L"LOG_TO_CONSOLE_CAT_DISABLE", &Log::SetConsoleCategory, false},
    {L"LOG_TO_OUTPUT_CAT_DISABLE", &Log::SetOutputCategory, false},
};

template <std::size_t N>
const LevelKey* FindLevelKey(const LevelKey (&keys)[N], std::wstring_view key)
{
    const auto found = std::find_if(std::begin(keys), std::end(keys), [key](const LevelKey& k) { return k.key == key; });
    return found != std::end(keys) ? found : nullptr;
}

const CategoryListKey* FindCategoryListKey(std::wstring_view key)
{
    const auto found = std::find_if(std::begin(kCategoryListKeys), std::end(kCategoryListKeys),
                                    [key](const CategoryListKey& k) { return k.key == key; });
    return found != std::end(kCategoryListKeys) ? found : nullptr;
}

} // namespace

Log::Log(std::int32_t severity, std::int32_t detail, std::wstring_view category)
    : m_stream(std::make_unique<std::wostringstream>())
    , m_severity(severity)
    , m_detail(detail)
    , m_hasCategory(true)
    , m_category(category)
{
}

Log::Log(std::int32_t severity, std::int32_t detail)
    : m_stream(std::make_unique<std::wostringstream>())
    , m_severity(severity)
    , m_detail(detail)
    , m_hasCategory(false)
{
}

Log::Log(const LogSource& source, std::int32_t severity, std::int32_t detail)
    : m_stream(std::make_unique<std::wostringstream>())
    , m_source(&source)
    , m_severity(severity)
    , m_detail(detail)
    , m_hasCategory(true)
    , m_category(source.Category())
{
}

Log::~Log()
{
    try {
        *m_stream << std::endl;
        Output(m_stream->str());
    } catch (...) {
        // Logging reports none of its own failures; a line that cannot be written is lost.
    }
}

std::wostream& Log::Get(LogOutput* output)
{
    m_output = output;
    *m_stream << m_category;
    PadTo(kCategoryColumns);
    *m_stream << L"T:" << std::hex << Platform::GetCurrentThreadId() << std::dec;
    PadTo(kThreadColumns);
    *m_stream << NowTime() << L' ' << LevelToString(m_severity) << L' ' << (m_detail - 1) << L' ';
    *m_stream << std::setw(std::max(0, s_indent.load())) << L"";
    return *m_stream;
}

std::wostream& Log::Get()
{
    return Get(m_source != nullptr ? &m_source->LogFile() : nullptr);
}

std::wostream& Log::GetBrief(LogOutput* output)
{
    m_output = output;
    *m_stream << L"T:" << Platform::GetCurrentThreadId() << L' ' << m_category << L' ';
    return *m_stream;
}

void Log::PadTo(std::streamoff width)
{
    const std::streamoff length = m_stream->tellp();
    if (length >= 0 && length < width)
        *m_stream << std::setw(static_cast<int>(width - length)) << L"";
}

void Log::Output(const std::wstring& line) const
{
    const bool toFile = m_output != nullptr && (m_hasCategory ? IsOutputEnabled(m_category) : s_toOutput.load());
    const bool toConsole = (m_hasCategory ? IsConsoleEnabled(m_category) : s_toConsole.load()) &&
                           ConsoleLevel(m_severity) >= m_detail;
    const int severity = SeverityIndex(m_severity);
    const bool toDebugger = severity == LogSeverity::ERR || severity == LogSeverity::WARN;

    std::lock_guard lock(s_outputMutex);
    MainOutput().Output(line);
    LogCapture::Deliver(line);
    if (toFile)
        m_output->Output(line);
    if (toConsole) {
        Platform::SetConsoleTextAttribute(ConsoleAttributes(m_severity));
        Platform::WriteConsole(line);
    }
    if (toDebugger)
        Platform::OutputDebugString(line);
}

std::atomic<std::int32_t>& Log::ReportingLevel(std::int32_t severity)
{
    return s_reportingLevel[SeverityIndex(severity)];
}

std::atomic<std::int32_t>& Log::ConsoleLevel(std::int32_t severity)
{
    return s_consoleLevel[SeverityIndex(severity)];
}

const wchar_t* Log::LevelToString(std::int32_t severity)
{
    switch (severity) {
    case LogSeverity::WARN:
        return L"WAR";
    case LogSeverity::INFO:
        return L"INF";
    case LogSeverity::DBG:
        return L"DBG";
    default:
        return L"ERR";
    }
}

bool Log::IsConsoleEnabled(std::wstring_view category)
{
    return IsEnabledIn(ConsoleMap(), category, s_toConsole);
}

bool Log::IsOutputEnabled(std::wstring_view category)
{
    return IsEnabledIn(OutputMap(), category, s_toOutput);
}

void Log::SetConsoleCategory(std::wstring_view category, bool enabled)
{
    SetIn(ConsoleMap(), category, enabled, s_toConsole);
}

void Log::SetOutputCategory(std::wstring_view category, bool enabled)
{
    SetIn(OutputMap(), category, enabled, s_toOutput);
}

LogCategoryMap Log::ConsoleCategories()
{
    std::lock_guard lock(s_categoriesMutex);
    return ConsoleMap();
}

LogCategoryMap Log::OutputCategories()
{
    std::lock_guard lock(s_categoriesMutex);
    return OutputMap();
}

void Log::LoadParams(const XML::Node& node)
{
    bool enabled = false;
    if (node.GetAttribute(enabled, L"LOG_TO_OUTPUT"))
        s_toOutput = enabled;
    if (node.GetAttribute(enabled, L"LOG_TO_CONSOLE"))
        s_toConsole = enabled;

    std::wstring text;
    for (const LevelKey& level : kReportingLevelKeys) {
        if (node.GetAttribute(text, level.key))
            ReportingLevel(level.severity) = LogLevel::FromString(text);
    }
    for (const LevelKey& level : kConsoleLevelKeys) {
        if (node.GetAttribute(text, level.key))
            ConsoleLevel(level.severity) = LogLevel::FromString(text);
    }
    for (const CategoryListKey& list : kCategoryListKeys) {
        if (!node.GetAttribute(text, list.key))
            continue;
        for (const std::wstring& category : XML::ValueList(text, L' ').ToStrings())
            list.set(category, list.enabled);
    }
}

void Log::ApplyParams(const LogOptions& options)
{
    for (const auto& [key, value] : options) {
        if (const LevelKey* level = FindLevelKey(kReportingLevelKeys, key)) {
            ReportingLevel(level->severity) = LogLevel::FromString(value);
        } else if (const LevelKey* consoleLevel = FindLevelKey(kConsoleLevelKeys, key)) {
            ConsoleLevel(consoleLevel->severity) = LogLevel::FromString(value);
        } else if (key == L"LOG_TO_CONSOLE") {
            s_toConsole = XML::IsSwitchOn(value);
        } else if (key == L"LOG_TO_OUTPUT") {
            s_toOutput = XML::IsSwitchOn(value);
        } else if (const CategoryListKey* list = FindCategoryListKey(key)) {
            for (const std::wstring& category : SplitString(ReplaceChar(value, L'"', 0), L'&'))
                list->set(category, list->enabled);
        }
    }
}

void Log::IncIndent()
{
    ++s_indent;
}

void Log::DecIndent()
{
    --s_indent;
}

LogOutput& Log::MainOutput()
{
    static LogOutput& mainOutput = SharedLogFile(L"Logs\\log.log");
    return mainOutput;
}

std::wstring NowTime()
{
    return LogTimeText(Platform::GetLocalTime());
}

std::wstring LogTimeText(const Platform::LocalTime& time)
{
    const std::optional<std::wstring> minutesSeconds = Platform::GetTimeFormat(time, L"mm':'ss");
    if (!minutesSeconds)
        return L"Error in NowTime()";
    std::wstring text = *minutesSeconds;
    text += L'.';
    const unsigned milliseconds = time.milliseconds;
    text += static_cast<wchar_t>(L'0' + milliseconds / 100 % 10);
    text += static_cast<wchar_t>(L'0' + milliseconds / 10 % 10);
    text += static_cast<wchar_t>(L'0' + milliseconds % 10);
    return text;
}

} // namespace Engine
