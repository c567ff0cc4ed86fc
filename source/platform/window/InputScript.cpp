/*
 * Turns the text of an input script into timed window messages and the waits between them.
 * ParseInputScript cuts the text into lines and hands them in order to one ScriptReader, which
 * collects messages, waits and errors; Finish then sorts the messages and gives up the result. A
 * faulty line is recorded with its number and adds nothing, while the other lines still count.
 * Loading from the environment writes those errors to the debug output and returns what could be
 * read.
 */
#include "platform/window/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/internal/Utf8.h"

namespace Platform {
namespace {

std::string_view TrimLeadingBlanks(std::string_view text)
{
    // A text of blanks only makes the search return npos; the minimum turns that into the full
    // length, which leaves an empty view.
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    return text;
}

// Cuts the next blank-separated word off the front of text.
std::string_view NextWord(std::string_view& text)
{
    text = TrimLeadingBlanks(text);
    // The last word has no blank after it, so the end of the text closes it. At the end of a line
    // the word comes back empty, which callers use as their stop.
    const auto end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// Reads decimal or 0x numbers with an optional sign: "-0x10" loses its sign and prefix, is read as
// 16 and returns -16. Magnitudes above 0xFFFFFFFF are refused, so a value that is not negative
// fits 32 bits.
std::optional<std::int64_t> ReadNumber(std::string_view word)
{
    bool negative = false;
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // The whole word must be used up: "12ms" stops at the m and is no number, and a bare "0x"
    // stops at the x.
    if (word.empty() || error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    if (value > 0xFFFFFFFFLL)
        return std::nullopt;
    return negative ? -value : value;
}

const std::map<std::string_view, std::uint32_t, std::less<>>& ButtonMessages()
{
    static const std::map<std::string_view, std::uint32_t, std::less<>> messages = {
        {"LBUTTONDOWN", WM_LBUTTONDOWN}, {"LBUTTONUP", WM_LBUTTONUP}, {"RBUTTONDOWN", WM_RBUTTONDOWN},
        {"RBUTTONUP", WM_RBUTTONUP},     {"MBUTTONDOWN", WM_MBUTTONDOWN}, {"MBUTTONUP", WM_MBUTTONUP},
        {"MOUSEMOVE", WM_MOUSEMOVE},
    };
    return messages;
}

// Carries what later lines depend on: the keys held so far, for marking repeats, and the waits
// read so far, for grouping messages. Lines must therefore come in file order, and Finish comes
// last, once, because it moves the script out.
class ScriptReader {
public:
    void ReadLine(std::size_t lineNumber, std::string_view line)
    {
        m_lineNumber = lineNumber;
        // Only the line end is cut off at the back: a CHAR text may end in blanks.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = TrimLeadingBlanks(line);
        if (line.empty() || line.front() == '#')
            return;
        // A WAIT line has no time in front, so it is tried before the time is read. The word is
        // cut from a copy, leaving line whole for the other commands.
        if (std::string_view rest = line; NextWord(rest) == "WAIT")
            return ReadWait(rest);
        const std::optional<std::int64_t> time = ReadNumber(NextWord(line));
        if (!time || *time < 0)
            return Fail(L"the line does not begin with a time in milliseconds");
        m_time = static_cast<std::uint32_t>(*time);
        const std::string_view command = NextWord(line);

        // Handled before the arguments are read as numbers, since its text may be anything.
        if (command == "CHAR") {
            // Exactly one blank separates the command from the text.
            const std::string_view rest = line.empty() ? line : line.substr(1);
            const std::wstring text = Internal::DecodeUtf8(rest);
            if (text.empty())
                return Fail(L"CHAR needs a text");
            for (wchar_t c : text) {
                // Bits 16 and up hold the scan code, above a repeat count of 1: a space gives
                // 0x00390001. The characters of one text share its time and keep their order
                // through the stable sort.
                const auto scanCode = static_cast<std::int32_t>(ScanCodeOfCharacter(c) << 16);
                Add(WM_CHAR, static_cast<std::uint32_t>(c), 1 | scanCode);
            }
            return;
        }

        std::vector<std::int64_t> numbers;
        while (true) {
            const std::string_view word = NextWord(line);
            if (word.empty())
                break;
            const std::optional<std::int64_t> number = ReadNumber(word);
            if (!number)
                return Fail(L"an argument is no number");
            numbers.push_back(*number);
        }

        if (command == "KEYDOWN" || command == "KEYUP") {
            if (numbers.size() != 1 || numbers[0] < 0 || numbers[0] > 0xFF)
                return Fail(L"a key message needs one virtual key from 0 to 255");
            const auto key = static_cast<std::uint32_t>(numbers[0]);
            if (command == "KEYDOWN") {
                // insert reports false for a key already in the set, so a second KEYDOWN 65
                // without a KEYUP between is marked as a repeat. This follows the order of the
                // lines in the text, not their times.
                const bool repeat = !m_keysDown.insert(key).second;
                Add(WM_KEYDOWN, key, 1 | (repeat ? kKeyPreviouslyDown : 0));
            } else {
                m_keysDown.erase(key);
                // Repeat count 1, previous state down, transition state up.
                Add(WM_KEYUP, key, static_cast<std::int32_t>(0xC0000001u));
            }
        } else if (command == "SCANDOWN" || command == "SCANUP") {
            if (numbers.size() != 1 || !ValidScanCode(numbers[0]))
                return Fail(L"a scan code runs from 0x01 to 0x7F, extended ones from 0xE001 to 0xE07F");
            const bool extended = numbers[0] > 0xFF;
            // 0xE01D is above 0xFF, so it becomes 0x1D with the extended flag; plain 0x1D stays as
            // it is. The flag keeps the two apart in m_scanKeysDown as well.
            const std::uint32_t key = static_cast<std::uint32_t>(numbers[0] & 0x7F) | (extended ? kScriptedKeyExtended : 0);
            if (command == "SCANDOWN") {
                const bool repeat = !m_scanKeysDown.insert(key).second;
                Add(kScriptedKeyPress, key | (repeat ? kScriptedKeyRepeat : 0), 0);
            } else {
                m_scanKeysDown.erase(key);
                Add(kScriptedKeyRelease, key, 0);
            }
        } else if (const auto button = ButtonMessages().find(command); button != ButtonMessages().end()) {
            if (numbers.size() != 2)
                return Fail(L"a mouse message needs x and y");
            // Each coordinate keeps its low 16 bits. wParam is 0, so no held buttons or modifier
            // keys are reported with the mouse.
            Add(button->second, 0, MAKELPARAM(static_cast<std::int32_t>(numbers[0]), static_cast<std::int32_t>(numbers[1])));
        } else if (command == "ACTIVATE") {
            if (numbers.size() != 1)
                return Fail(L"ACTIVATE needs 0 or 1");
            Add(WM_ACTIVATE, numbers[0] != 0 ? WA_ACTIVE : WA_INACTIVE, 0);
        } else if (command == "SIZE") {
            if (numbers.size() != 2)
                return Fail(L"SIZE needs a width and a height");
            // As WM_SIZE carries them: 16 bits a side, so -5 arrives as 65531.
            Add(kScriptedResize, SIZE_RESTORED,
                MAKELPARAM(static_cast<std::int32_t>(numbers[0]), static_cast<std::int32_t>(numbers[1])));
        } else if (command == "CLOSE") {
            if (!numbers.empty())
                return Fail(L"CLOSE takes no argument");
            Add(WM_CLOSE, 0, 0);
        } else if (command == "QUIT") {
            if (numbers.size() != 1)
                return Fail(L"QUIT needs an exit code");
            // The cast keeps a negative code's bits: -1 is carried as 0xFFFFFFFF.
            Add(WM_QUIT, static_cast<std::uint32_t>(numbers[0]), 0);
        } else {
            Fail(L"unknown command");
        }
    }

    InputScript Finish()
    {
        SortScript(m_script.messages);
        // Waits with no line after them hold nothing.
        std::uint32_t used = 0;
        // No message can have more waits before it than were read, so the resize below only
        // shrinks. With three waits and the last line after the second, used is 2 and the third is
        // dropped.
        for (const ScriptedMessage& message : m_script.messages)
            used = std::max(used, message.afterWaits);
        m_script.waits.resize(used);
        return std::move(m_script);
    }

private:
    // Adds a wait that holds back the lines read after it. A faulty one is not added, so those
    // lines join the group before it and count their times from that group's start.
    void ReadWait(std::string_view rest)
    {
        const std::string_view what = NextWord(rest);
        ScriptWait wait;
        // A copy, because the wait outlives the text the view points into.
        wait.name = std::string(what);
        if (what == "WINDOW") {
            // The window's name is the rest of the line, as GUI files may put blanks in names.
            const std::string_view name = TrimLeadingBlanks(rest);
            // Blanks at the end of the line stay part of the name.
            if (name.empty())
                return Fail(L"WAIT WINDOW needs a window's name");
            wait.kind = ScriptWait::Kind::Window;
            wait.name = std::string(name);
        } else {
            if (what.empty() || !std::all_of(what.begin(), what.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }))
                return Fail(L"WAIT needs a state in capitals");
            const std::string_view countWord = NextWord(rest);
            if (!TrimLeadingBlanks(rest).empty())
                return Fail(L"WAIT takes a state and a count");
            if (!countWord.empty()) {
                const std::optional<std::int64_t> count = ReadNumber(countWord);
                if (!count || *count < 1)
                    return Fail(L"a WAIT's count is a number from 1");
                // Without a count word, the count stays as ScriptWait initialises it.
                wait.count = static_cast<std::uint64_t>(*count);
            }
            // FRAMES gets a kind of its own because it counts from the beginning of the wait,
            // unlike the other states.
            wait.kind = what == "FRAMES" ? ScriptWait::Kind::Frames : ScriptWait::Kind::State;
        }
        m_script.waits.push_back(std::move(wait));
    }

    // The number of waits read so far becomes the message's afterWaits: a line below two WAIT
    // lines gets 2 and stays back until both are met.
    void Add(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
    {
        // The message's time is kept relative to the window's creation until it is queued.
        m_script.messages.push_back(ScriptedMessage{m_time, WindowMessage{message, wParam, lParam, m_time},
                                                    static_cast<std::uint32_t>(m_script.waits.size())});
    }

    void Fail(const std::wstring& problem)
    {
        m_script.errors.push_back(L"line " + std::to_wstring(m_lineNumber) + L": " + problem);
    }

    static bool ValidScanCode(std::int64_t code)
    {
        return (code >= 0x01 && code <= 0x7F) || (code >= 0xE001 && code <= 0xE07F);
    }

    // The scan code of the key that types a character, for the characters whose key the
    // receivers ask for.
    static std::uint32_t ScanCodeOfCharacter(wchar_t c)
    {
        // Characters not listed get 0, which leaves the scan code bits of their WM_CHAR empty.
        switch (c) {
        case L' ': return 0x39;
        case L'\t': return 0x0F;
        case L'\r': return 0x1C;
        case L'\b': return 0x0E;
        case 0x1B: return 0x01;
        default: return 0;
        }
    }

    InputScript m_script;
    // Virtual keys and scan codes are tracked apart: a SCANDOWN does not turn a KEYDOWN of the
    // same key into a repeat.
    std::set<std::uint32_t> m_keysDown;
    std::set<std::uint32_t> m_scanKeysDown;
    std::size_t m_lineNumber = 0;
    std::uint32_t m_time = 0;
};

} // namespace

// Orders by group first, because times start again after a wait: a line at 500 before a wait comes
// ahead of one at 0 after it. The sort is stable, so lines with the same group and time keep their
// order in the text, such as a press and its release.
void SortScript(std::vector<ScriptedMessage>& messages)
{
    std::stable_sort(messages.begin(), messages.end(), [](const ScriptedMessage& a, const ScriptedMessage& b) {
        return a.afterWaits != b.afterWaits ? a.afterWaits < b.afterWaits : a.atMilliseconds < b.atMilliseconds;
    });
}

InputScript ParseInputScript(std::string_view text)
{
    ScriptReader reader;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        reader.ReadLine(++lineNumber, text.substr(0, end));
        // Steps over the line feed too. A last line without one ends at the text's size, and the
        // minimum keeps the cut from going past it.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return reader.Finish();
}

InputScript LoadInputScriptFromEnvironment()
{
    const char* path = std::getenv(kInputScriptVariable);
    // An unset or empty variable means no script and is not reported, unlike a file that cannot be
    // opened.
    if (path == nullptr || *path == '\0')
        return {};
    // Binary mode passes line ends through unchanged; ReadLine takes off the carriage return of a
    // CR LF pair.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        OutputDebugString(L"Input script \"" + Internal::DecodeUtf8(path) + L"\" cannot be read\n");
        return {};
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    InputScript script = ParseInputScript(text);
    for (const std::wstring& error : script.errors)
        OutputDebugString(L"Input script \"" + Internal::DecodeUtf8(path) + L"\" " + error + L'\n');
    // The errors have been written out above, so the caller gets only messages and waits.
    script.errors.clear();
    return script;
}

} // namespace Platform
