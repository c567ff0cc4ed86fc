#pragma once
// The log. A record is built like a stream and written, when it ends, as one line to the main
// log "Logs\log.log", to the writing source's own log file, to the debug console in a colour by
// severity and, for errors and warnings, to the debugger output.
//
// A source file declares its log file and category once (LogSource.h) and writes:
//
//     if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
//         Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "Engine::BaseTexture::Suspend" << " " << name;
//
// A record without category goes to the main log, the console and the debugger only; a
// category's console switch decides whether it is made at all:
//
//     if (Log::IsReported(LogSeverity::DBG, LogLevel::L3) && Log::IsConsoleEnabled(L"NAME"))
//         Log(LogSeverity::DBG, LogLevel::L3).Get(nullptr) << "Engine::Name::SetName" << " " << oldName;
//
// The pieces of a line are the method name, one blank and the message; a message that starts
// with a blank of its own takes no second one. Nothing is formatted unless both tests pass.
//
// Severities are LogSeverity values (ERR 0, WARN 1, INFO 2, DBG 3; any other value counts as
// ERR). A record's detail and every limit are LogLevel values (OFF 0, L0 1 ... L4 5); a record
// passes a limit when limit >= detail.
//
// Settings, category maps, indentation and outputs are shared by all threads and guarded here;
// lines written by several threads at once never mix within a line.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/LogSeverity.h"

namespace Platform {
struct LocalTime;
}

namespace Engine {

class LogOutput;
class LogSource;
namespace XML {
class Node;
}

// Category -> switch. Categories are case-sensitive.
using LogCategoryMap = std::map<std::wstring, bool, std::less<>>;
// Command-line options, key -> value.
using LogOptions = std::map<std::wstring, std::wstring>;

class Log {
public:
    Log(std::int32_t severity, std::int32_t detail, std::wstring_view category);
    // A record without category.
    Log(std::int32_t severity, std::int32_t detail);
    // A record of the source's category, written to the source's log file by Get().
    Log(const LogSource& source, std::int32_t severity, std::int32_t detail);
    // Writes the line.
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Writes the full line head and returns the stream for the message. The output (may be null)
    // is the record's own destination beside the main log.
    std::wostream& Get(LogOutput* output);
    // Get with the log file of the source the record was made from (none without a source).
    std::wostream& Get();
    // A short head: "T:", the thread id in decimal, a blank, the category, a blank.
    std::wostream& GetBrief(LogOutput* output);

    // Records of a severity are made only up to this limit (default L0).
    static std::atomic<std::int32_t>& ReportingLevel(std::int32_t severity);
    // Records that were made reach the console only up to this limit (default L0).
    static std::atomic<std::int32_t>& ConsoleLevel(std::int32_t severity);
    static bool IsReported(std::int32_t severity, std::int32_t detail) { return ReportingLevel(severity) >= detail; }
    // "ERR", "WAR", "INF" or "DBG".
    static const wchar_t* LevelToString(std::int32_t severity);

    // The category's listed switch, or the global one when it is not listed.
    static bool IsConsoleEnabled(std::wstring_view category);
    static bool IsOutputEnabled(std::wstring_view category);
    // Lists the category with the switch; the empty category sets the global switch instead.
    static void SetConsoleCategory(std::wstring_view category, bool enabled);
    static void SetOutputCategory(std::wstring_view category, bool enabled);
    // Copies of the listed categories.
    static LogCategoryMap ConsoleCategories();
    static LogCategoryMap OutputCategories();

    // The init file's "LOG_PARAMS" node.
    static void LoadParams(const XML::Node& node);
    // The command line's log keys; other keys are ignored.
    static void ApplyParams(const LogOptions& options);

    // One blank more or less before every message, on all threads.
    static void IncIndent();
    static void DecIndent();
    template <class T>
    static std::decay_t<T> Indent(T&& value)
    {
        IncIndent();
        return std::forward<T>(value);
    }
    template <class T>
    static std::decay_t<T> Unindent(T&& value)
    {
        DecIndent();
        return std::forward<T>(value);
    }

    // "Logs\log.log", opened by its first use.
    static LogOutput& MainOutput();

private:
    void PadTo(std::streamoff width);
    void Output(const std::wstring& line) const;

    // Made with the record, so this header needs no string stream.
    std::unique_ptr<std::wostringstream> m_stream;
    const LogSource* m_source = nullptr;
    LogOutput* m_output = nullptr;
    std::int32_t m_severity;
    std::int32_t m_detail;
    bool m_hasCategory;
    std::wstring m_category;
};

// Indents the log for its lifetime, so the indentation comes back also when an exception
// leaves the nested operation.
class LogIndentScope {
public:
    LogIndentScope() { Log::IncIndent(); }
    ~LogIndentScope() { Log::DecIndent(); }
    LogIndentScope(const LogIndentScope&) = delete;
    LogIndentScope& operator=(const LogIndentScope&) = delete;
};

// "mm:ss.mmm" of the local time: minutes of the hour, seconds, milliseconds.
std::wstring NowTime();
// NowTime of a given time; "Error in NowTime()" for one that is no valid time of day.
std::wstring LogTimeText(const Platform::LocalTime& time);

} // namespace Engine
