#pragma once
// The engine's four console signals, as the console input and the line editor reach them. The
// engine owns the signals; this only names them.

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class TypedConsoleCommand;

struct ConsoleSignals {
    // The console input was switched on or off.
    SigSlot::signal1<const bool&>& inputMode;
    // The line being edited changed (text, cursor, suggestions or reply).
    SigSlot::signal1<TypedConsoleCommand*>& lineChanged;
    // A line left the typed-command history; it is deleted right after.
    SigSlot::signal1<TypedConsoleCommand*>& lineRemoved;
    // A line entered the history, with its position (always 0).
    SigSlot::signal2<TypedConsoleCommand*, const int&>& lineAdded;
};

} // namespace Engine
