#pragma once
// The hub between the debug console and every console command receiver.

#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class TypedConsoleCommand;

// Every receiver connects to both signals, so a typed line reaches all of them; each answers
// only for the commands in its own table. The engine owns one manager; receivers that connect
// themselves find it through Current().
class ConsoleCommandManager : public SigSlot::has_slots {
public:
    // The newest living manager becomes the current one.
    ConsoleCommandManager();
    ~ConsoleCommandManager() override;
    ConsoleCommandManager(const ConsoleCommandManager&) = delete;
    ConsoleCommandManager& operator=(const ConsoleCommandManager&) = delete;

    // The newest manager still alive, or nullptr when there is none.
    static ConsoleCommandManager* Current();

    // Runs a line: a receiver that knows its name sets the flag and writes its answer into the
    // line's reply. The flag and the reply stay as the caller set them when no receiver knows it.
    SigSlot::signal2<TypedConsoleCommand&, bool&> SignalExecute;
    // Collects completions for a line: each receiver appends its own, in the order of their
    // lowered names, so a list from several receivers is not sorted.
    SigSlot::signal2<const TypedConsoleCommand&, std::vector<std::wstring>&> SignalSuggest;
};

} // namespace Engine
