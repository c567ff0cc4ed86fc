#pragma once
// The log file and category of one source file. A source file that logs declares one:
//
//     namespace {
//     constinit Engine::LogSource s_log(L"BaseTexture", L"TEXTURE"); // "Logs\BaseTexture.log"
//     }
//
// and writes its records through it (Log.h shows the statement). The log file opens with the
// first record that passes the tests; sources that name the same file share one stream.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine/foundation/Log.h"

namespace Engine {

class LogSource {
public:
    // fileName: the log file's name without folder and extension. Both texts must outlive the
    // source (literals).
    constexpr LogSource(std::wstring_view fileName, std::wstring_view category)
        : m_fileName(fileName)
        , m_category(category)
    {
    }
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;

    std::wstring_view Category() const { return m_category; }
    // "Logs\" + file name + ".log".
    std::wstring LogFilePath() const;
    LogOutput& LogFile() const;

    // The severity's reporting level passes the detail, and the category reaches the console or
    // the log files.
    bool IsEnabled(std::int32_t severity, std::int32_t detail) const;

private:
    std::wstring_view m_fileName;
    std::wstring_view m_category;
    mutable std::atomic<LogOutput*> m_logFile{nullptr};
};

} // namespace Engine
