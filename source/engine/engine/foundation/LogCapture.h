#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Collects every line written to the main log while it lives, whether or not the log file could
// be opened (tests). Captures nest; each sees the lines written during its own lifetime.
// Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::wstring> Lines() const;
    void Clear();

private:
    friend class Log;
    static void Deliver(std::wstring_view line);

    std::vector<std::wstring> m_lines;
};

} // namespace Engine
