/*
 * Connects a table of commands to the manager's two signals. An executed line is looked up by its
 * lowered name, checked for its number of arguments and passed to the command's own signal and
 * then to the virtual handler; a suggested line is matched by prefix. Both paths take shared
 * pointers out of the table under the receiver's lock and call handlers only after releasing it,
 * so a handler may itself add commands.
 */
#include "engine/engine/resources/ConsoleCommandReceiver.h"

#include <exception>
#include <map>
#include <utility>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/ConsoleCommand.h"
#include "engine/engine/resources/ConsoleCommandManager.h"
#include "engine/engine/resources/TypedConsoleCommand.h"

namespace Engine {

ConsoleCommandReceiver::ConsoleCommandReceiver() : ConsoleCommandReceiver(true) {}

ConsoleCommandReceiver::ConsoleCommandReceiver(bool connect)
{
    if (connect)
        Register();
}

ConsoleCommandReceiver::~ConsoleCommandReceiver()
{
    // Through the receiver's own list of signals: the manager may already be gone.
    disconnect_all();
    // Each command is a signal: ending it takes its lock and then the locks of its receivers,
    // this one among them. It ends outside this receiver's lock, or the two orders cross.
    std::map<std::wstring, std::shared_ptr<ConsoleCommand>, std::less<>> commands;
    {
        SigSlot::scoped_lock guard(*this);
        commands.swap(m_commands);
    }
}

bool ConsoleCommandReceiver::Register()
{
    ConsoleCommandManager* manager = ConsoleCommandManager::Current();
    if (!manager)
        return false;
    Register(*manager);
    return true;
}

void ConsoleCommandReceiver::Register(ConsoleCommandManager& manager)
{
    // Dropping an earlier connection first keeps a repeated call from running each line twice.
    manager.SignalSuggest.disconnect(this);
    manager.SignalExecute.disconnect(this);
    manager.SignalSuggest.connect(this, &ConsoleCommandReceiver::onSuggest, SigSlot::kDefaultPriority);
    manager.SignalExecute.connect(this, &ConsoleCommandReceiver::onExecute, SigSlot::kDefaultPriority);
}

bool ConsoleCommandReceiver::AddCommand(std::shared_ptr<ConsoleCommand> command)
{
    if (!command)
        return false;
    SigSlot::scoped_lock guard(*this);
    // The key refers into the command object, which the parameter or the new table entry owns
    // throughout, so moving the pointer leaves the reference valid.
    const std::wstring& key = command->GetLoweredName();
    return m_commands.try_emplace(key, std::move(command)).second;
}

void ConsoleCommandReceiver::onConsoleCommandArguments(ConsoleCommand&, TypedConsoleCommand&) {}

void ConsoleCommandReceiver::onConsoleCommand(ConsoleCommand&, TypedConsoleCommand&) {}

void ConsoleCommandReceiver::onConsoleCommandSuggestions(const TypedConsoleCommand&, std::vector<std::wstring>&) {}

// Returns a shared pointer, so the command outlives the lock even if the table lets go of it
// meanwhile.
std::shared_ptr<ConsoleCommand> ConsoleCommandReceiver::FindCommand(const std::wstring& loweredName) const
{
    SigSlot::scoped_lock guard(*this);
    const auto found = m_commands.find(loweredName);
    return found == m_commands.end() ? nullptr : found->second;
}

int ConsoleCommandReceiver::onExecute(TypedConsoleCommand& line, bool& found)
{
    const std::shared_ptr<ConsoleCommand> command = FindCommand(line.GetLoweredName());
    if (!command)
        return 0;
    // Set before the command runs, so one that throws or lacks arguments still counts as known.
    found = true;

    // A command that fails answers with its failure; the program runs on.
    try {
        // Compares the unsigned count with the signed minimum by value; a plain comparison would
        // turn a negative minimum into a huge number.
        if (std::cmp_greater_equal(line.GetLoweredArgs().size(), command->GetMinArgCount())) {
            command->emit(*command, line);
            onConsoleCommand(*command, line);
        } else if (command->HasArgumentsCallback()) {
            onConsoleCommandArguments(*command, line);
            // The callback runs first, and its reply is then placed below the help text: "b" under
            // the help "a" becomes "a", a line break and "b".
            line.SetReply(command->GetHelpText() + L'\n' + line.GetReply());
        } else {
            line.SetReply(command->GetHelpText());
        }
    } catch (const error& failure) {
        line.SetReply(failure.message);
    } catch (const std::exception& failure) {
        line.SetReply(ToWideString(failure.what(), 65001));
    }
    return 0;
}

// With "save", "savegame" and "set" in the table, "sa" offers the first two. "save" offers its own
// argument completions and the name "savegame"; once an argument follows, "savegame" drops out. An
// empty line without arguments matches every command.
int ConsoleCommandReceiver::onSuggest(const TypedConsoleCommand& line, std::vector<std::wstring>& suggestions)
{
    const std::wstring& typedName = line.GetLoweredName();
    const bool hasArgs = line.GetArgCount() > 0;

    // Names that start with the typed one follow it directly in the ordered table.
    std::vector<std::shared_ptr<ConsoleCommand>> matches;
    {
        SigSlot::scoped_lock guard(*this);
        for (auto entry = m_commands.lower_bound(typedName);
             entry != m_commands.end() && entry->first.starts_with(typedName); ++entry) {
            // Arguments mean the name is complete. An exact match sorts before its longer forms,
            // so the first other name ends the search.
            if (hasArgs && entry->first != typedName)
                break;
            matches.push_back(entry->second);
        }
    }

    for (const auto& command : matches) {
        if (command->GetLoweredName() != typedName) {
            suggestions.push_back(command->GetName());
            continue;
        }
        // Collected apart from the shared list, so a handler that fails halfway leaves no partial
        // entries among those of other receivers.
        std::vector<std::wstring> own;
        try {
            onConsoleCommandSuggestions(line, own);
        } catch (const error&) {
            // A receiver that cannot suggest offers nothing.
            own.clear();
        } catch (const std::exception&) {
            own.clear();
        }
        for (const auto& text : own)
            suggestions.push_back(command->GetName() + L' ' + text);
    }
    return 0;
}

} // namespace Engine
