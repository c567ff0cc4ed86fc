#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class DisplayBaseParams;

// The game's window, installed in the display by a window back-end. Its name is the back-end's
// name. The window reads the title, the current mode and the mode-change flag from the display
// parameters and writes the physical window size into them.
class IWindow : public NamedObject {
public:
    // Identifies the native window.
    using Handle = const void*;

    // params: the display's parameters, which outlive the window; null in some tests.
    IWindow(const std::wstring& name, DisplayBaseParams* params);
    ~IWindow() override;

    // The display's per-frame update once it has started; the base does nothing.
    virtual void UpdateCursor(float elapsed);
    // Creates the native window.
    virtual bool Init() = 0;
    // Gives the native window the title, style, size and place of the display parameters; false
    // while there is no native window.
    virtual bool ApplySettings() = 0;
    virtual void Show(bool show) = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    // The desktop's usable size and full size; the base knows neither and answers false.
    virtual bool GetDesktopSize(cml::vector2i& usable, cml::vector2i& screen);
    // The client size; the current mode's window size while there is no native window.
    virtual cml::vector2i& GetClientSize(cml::vector2i& size) = 0;
    // Null while there is no native window.
    virtual Handle GetHandle() = 0;
    // Handles every pending message without waiting; false once the quit message came, with
    // its exit value stored.
    virtual bool ProcessMessages(std::uint32_t& exitValue) = 0;

    bool IsInitialised() const { return m_initialised.load(); }
    DisplayBaseParams* GetDisplayParams() const { return m_displayParams; }

    // Emitted with true when the window becomes active (or the user lets go of its title bar),
    // with false when it becomes inactive (or the user presses on its title bar).
    SigSlot::signal1<const bool&> SignalFocusChanged;
    // Emitted with the new client size (width, height).
    SigSlot::signal1<const cml::vector2i&> SignalSizeChanged;

protected:
    void SetInitialised(bool initialised) { m_initialised.store(initialised); }

private:
    DisplayBaseParams* m_displayParams;
    std::atomic<bool> m_initialised{false};
};

} // namespace Engine
