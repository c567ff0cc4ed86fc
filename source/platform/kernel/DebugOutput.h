#pragma once
// Stand-in for the debugger output channel (OutputDebugStringW).
//
// Every text goes to the active captures (tests) and, when VERDALUNE_DEBUG_OUTPUT=1, to stderr.
// The text is written as given: no line end is added.

#include <string>
#include <string_view>

namespace Platform {

void OutputDebugString(std::wstring_view text);

// Collects everything written to the debug output while it lives. Captures nest; each one
// sees the texts written during its own lifetime. Thread-safe.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::wstring Text() const;
    void Clear();

private:
    friend void OutputDebugString(std::wstring_view text);
    void Append(std::wstring_view text);

    std::wstring m_text;
};

} // namespace Platform
