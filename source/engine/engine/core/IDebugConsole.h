#pragma once

#include <cstdint>

namespace Engine {

// What the engine's commands and options change of the debug console: the window's visibility
// and the length of the typed-command history. The console attaches itself to the engine
// (MyEngine::SetDebugConsole); until one is attached the engine keeps the values itself.
class IDebugConsole {
public:
    virtual ~IDebugConsole();

    // Makes the console window if it does not exist yet, then shows or hides it.
    virtual void ShowWindow(bool show) = 0;
    virtual bool IsWindowShown() const = 0;

    virtual std::uint32_t GetMaxHistoryLength() const = 0;
    // Stores the length and trims the history at once.
    virtual void SetMaxHistoryLength(std::uint32_t length) = 0;
};

} // namespace Engine
