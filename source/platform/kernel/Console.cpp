#include "platform/kernel/Console.h"

#include <cstdio>
#include <mutex>

#include <unistd.h>

#include "platform/kernel/internal/Utf8.h"

namespace Platform {
namespace {

std::mutex s_mutex;
std::uint16_t s_attributes = kDefaultConsoleAttributes;
std::vector<ConsoleCapture*> s_captures;

// Windows orders the colour bits blue, green, red; ANSI numbers its colours red 1, green 2, blue 4.
int AnsiColourIndex(unsigned windowsBits)
{
    return ((windowsBits & FOREGROUND_RED) ? 1 : 0) | ((windowsBits & FOREGROUND_GREEN) ? 2 : 0) |
           ((windowsBits & FOREGROUND_BLUE) ? 4 : 0);
}

bool StderrIsTerminal()
{
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

} // namespace

void SetConsoleTextAttribute(std::uint16_t attributes)
{
    std::lock_guard lock(s_mutex);
    s_attributes = attributes;
}

void WriteConsole(std::wstring_view text)
{
    std::lock_guard lock(s_mutex);
    for (ConsoleCapture* capture : s_captures)
        capture->m_writes.push_back({s_attributes, std::wstring(text)});

    std::string bytes;
    const bool coloured = StderrIsTerminal();
    if (coloured)
        bytes = AnsiColourSequence(s_attributes);
    bytes += Internal::EncodeUtf8(text, Internal::Utf8Escapes::Replace);
    if (coloured) {
        // Reset before a closing line end, so the terminal's next line starts uncoloured.
        const bool endsLine = !bytes.empty() && bytes.back() == '\n';
        if (endsLine)
            bytes.pop_back();
        bytes += "\x1b[0m";
        if (endsLine)
            bytes += '\n';
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

std::string AnsiColourSequence(std::uint16_t attributes)
{
    const int foregroundBase = (attributes & FOREGROUND_INTENSITY) ? 90 : 30;
    std::string sequence = "\x1b[" + std::to_string(foregroundBase + AnsiColourIndex(attributes & 0x7));
    if ((attributes & 0xF0) != 0) {
        const int backgroundBase = (attributes & BACKGROUND_INTENSITY) ? 100 : 40;
        sequence += ';' + std::to_string(backgroundBase + AnsiColourIndex((attributes >> 4) & 0x7));
    }
    return sequence + 'm';
}

ConsoleCapture::ConsoleCapture()
{
    std::lock_guard lock(s_mutex);
    s_captures.push_back(this);
}

ConsoleCapture::~ConsoleCapture()
{
    std::lock_guard lock(s_mutex);
    std::erase(s_captures, this);
}

std::vector<ConsoleWrite> ConsoleCapture::Writes() const
{
    std::lock_guard lock(s_mutex);
    return m_writes;
}

void ConsoleCapture::Clear()
{
    std::lock_guard lock(s_mutex);
    m_writes.clear();
}

} // namespace Platform
