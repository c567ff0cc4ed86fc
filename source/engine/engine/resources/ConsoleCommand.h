#pragma once
// A command of the debug console, entered in the table of the receiver that runs it.

#include <string>
#include <string_view>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class TypedConsoleCommand;

// The command is itself a signal: it is emitted with the command and the typed line each time
// the command runs, before its receiver executes it.
class ConsoleCommand : public SigSlot::signal2<ConsoleCommand&, TypedConsoleCommand&> {
public:
    // With argumentsCallback set, a line with fewer arguments than minArgCount is also handed
    // to the receiver's onConsoleCommandArguments, which may add a second line to the help text.
    ConsoleCommand(std::wstring name, int minArgCount, std::wstring helpText, bool argumentsCallback);

    // True when the text names this command, compared with the letters A to Z lowered.
    bool Is(std::wstring_view text) const;

    // The name as registered, for display.
    const std::wstring& GetName() const { return m_name; }
    // The name with the letters A to Z lowered: the key in the receiver's table.
    const std::wstring& GetLoweredName() const { return m_loweredName; }
    int GetMinArgCount() const { return m_minArgCount; }
    // Shown as the reply when too few arguments are given.
    const std::wstring& GetHelpText() const { return m_helpText; }
    bool HasArgumentsCallback() const { return m_argumentsCallback; }

private:
    std::wstring m_name;
    std::wstring m_loweredName;
    int m_minArgCount;
    std::wstring m_helpText;
    bool m_argumentsCallback;
};

} // namespace Engine
