#pragma once
// One line typed into the debug console: its words, and what the console shows with it.

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class TypedConsoleCommand {
public:
    // Parses the text; reply and suggestions start empty, the cursor at -1 (none).
    explicit TypedConsoleCommand(std::wstring text = {});

    // Replaces the text and its words; reply, suggestions and cursor stay. The text is taken by
    // value, so a line may be parsed again from its own text.
    //
    // Only U+0020 separates words; several in a row count as one. The first word is the name,
    // the others are the arguments. A line without a word keeps the whole line as its name.
    void Parse(std::wstring text);

    const std::wstring& GetText() const { return m_text; }
    // The lowered forms have the letters A to Z lowered and every other character as typed.
    const std::wstring& GetLoweredText() const { return m_loweredText; }
    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetLoweredName() const { return m_loweredName; }
    const std::vector<std::wstring>& GetArgs() const { return m_args; }
    const std::vector<std::wstring>& GetLoweredArgs() const { return m_loweredArgs; }
    int GetArgCount() const { return static_cast<int>(m_args.size()); }

    // Numbers and flags are read from the lowered argument by standard stream extraction into a
    // zeroed value: a text that is not a number reads as 0 (false), and an index outside the
    // arguments reads from an empty stream, which gives 0 as well. A flag reads 0 and 1 only;
    // any other number reads as true.
    std::int32_t GetArgInt(int index) const;
    std::uint32_t GetArgUInt(int index) const;
    double GetArgDouble(int index) const;
    bool GetArgBool(int index) const;
    // The argument as typed; empty for an index outside the arguments.
    std::wstring GetArgText(int index) const;

    // The answer shown under the line.
    const std::wstring& GetReply() const { return m_reply; }
    void SetReply(std::wstring reply) { m_reply = std::move(reply); }

    // The completions shown above the line, joined by line feeds.
    const std::wstring& GetSuggestions() const { return m_suggestions; }
    void SetSuggestions(std::wstring suggestions) { m_suggestions = std::move(suggestions); }

    // The edit position in the text; -1 when the line is not being edited.
    int GetCursor() const { return m_cursor; }
    void SetCursor(int cursor) { m_cursor = cursor; }

private:
    template <class Value>
    Value ReadLoweredArg(int index) const;

    std::wstring m_text;
    std::wstring m_loweredText;
    std::wstring m_name;
    std::wstring m_loweredName;
    std::vector<std::wstring> m_args;
    std::vector<std::wstring> m_loweredArgs;
    std::wstring m_reply;
    std::wstring m_suggestions;
    int m_cursor = -1;
};

} // namespace Engine
