#pragma once
// Stand-in for the log screen buffer of the debug console (SetConsoleTextAttribute and
// WriteConsoleW on it).
//
// The buffer is stderr: a text is written in the colour of the current attributes, as ANSI
// escape sequences when stderr is a terminal and as plain text otherwise. The colour is reset
// after each text, because stderr is shared with everything else the process writes; the current
// attributes stay until they are set again, as on a Windows console.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Windows console character attributes (same values).
inline constexpr std::uint16_t FOREGROUND_BLUE = 0x0001;
inline constexpr std::uint16_t FOREGROUND_GREEN = 0x0002;
inline constexpr std::uint16_t FOREGROUND_RED = 0x0004;
inline constexpr std::uint16_t FOREGROUND_INTENSITY = 0x0008;
inline constexpr std::uint16_t BACKGROUND_BLUE = 0x0010;
inline constexpr std::uint16_t BACKGROUND_GREEN = 0x0020;
inline constexpr std::uint16_t BACKGROUND_RED = 0x0040;
inline constexpr std::uint16_t BACKGROUND_INTENSITY = 0x0080;

// Grey on black, a new console's attributes.
inline constexpr std::uint16_t kDefaultConsoleAttributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

void SetConsoleTextAttribute(std::uint16_t attributes);
void WriteConsole(std::wstring_view text);

// The SGR escape sequence that selects the colours of the attributes: "\x1b[31m" for red, with
// 90-97 for an intense foreground and 40-47 / 100-107 for a background (only when a background
// bit is set).
std::string AnsiColourSequence(std::uint16_t attributes);

struct ConsoleWrite {
    std::uint16_t attributes;
    std::wstring text;

    friend bool operator==(const ConsoleWrite&, const ConsoleWrite&) = default;
};

// Collects every text written to the console while it lives, each with the attributes it was
// written in. Captures nest; each sees the writes made during its own lifetime. Thread-safe.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<ConsoleWrite> Writes() const;
    void Clear();

private:
    friend void WriteConsole(std::wstring_view text);

    std::vector<ConsoleWrite> m_writes;
};

} // namespace Platform
