#pragma once
// Base of every class that offers console commands: owns their table, runs them for a typed
// line and offers their names as completions.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class ConsoleCommand;
class ConsoleCommandManager;
class TypedConsoleCommand;

class ConsoleCommandReceiver : public SigSlot::has_slots {
public:
    // Connects at once to the current manager.
    ConsoleCommandReceiver();
    // Connects at once only when connect is set; otherwise Register connects later.
    explicit ConsoleCommandReceiver(bool connect);
    // Leaves every signal, then releases the table.
    ~ConsoleCommandReceiver() override;
    // Commands and connections belong to one receiver; a copy would run them twice.
    ConsoleCommandReceiver(const ConsoleCommandReceiver&) = delete;
    ConsoleCommandReceiver& operator=(const ConsoleCommandReceiver&) = delete;

    // Connects to the current manager's two signals; false when no manager exists, and the
    // receiver stays unconnected. Registering again connects once, behind the receivers
    // connected meanwhile.
    bool Register();
    void Register(ConsoleCommandManager& manager);

    // Enters the command under its lowered name; false, and the first one stays, when the
    // table already holds that name.
    bool AddCommand(std::shared_ptr<ConsoleCommand> command);

protected:
    // A known command typed with fewer arguments than its minimum, when its arguments callback is
    // set: whatever this leaves in the reply is shown under the help text.
    virtual void onConsoleCommandArguments(ConsoleCommand& command, TypedConsoleCommand& line);
    // A known command typed with enough arguments; the answer goes into the line's reply.
    virtual void onConsoleCommand(ConsoleCommand& command, TypedConsoleCommand& line);
    // Completions for the arguments of a line that names one of this receiver's commands; each
    // is shown after the command's name and a blank.
    virtual void onConsoleCommandSuggestions(const TypedConsoleCommand& line,
                                             std::vector<std::wstring>& suggestions);

private:
    // Both slots return 0, so every receiver sees every line.
    int onExecute(TypedConsoleCommand& line, bool& found);
    int onSuggest(const TypedConsoleCommand& line, std::vector<std::wstring>& suggestions);

    std::shared_ptr<ConsoleCommand> FindCommand(const std::wstring& loweredName) const;

    // Guarded by the receiver's own lock; slots run outside it.
    std::map<std::wstring, std::shared_ptr<ConsoleCommand>, std::less<>> m_commands;
};

} // namespace Engine
