#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/DisplayMode.h"

namespace Engine {

class DisplayBaseParams;

// The game's window, installed in the display by a window back-end. Its name is the back-end's
// name.
class IWindow : public NamedObject {
public:
    // Identifies the native window a message came from.
    using Handle = const void*;
    // (window, message, wParam, lParam) of a Windows-shaped message.
    using MessageSignal =
        SigSlot::signal4<const Handle&, const std::uint32_t&, const std::uint32_t&, const std::int32_t&>;
    // Turns a configured title into the shown one (text macros).
    using TitleExpander = std::function<std::wstring(const std::wstring&)>;
    // Called with the exit code when the quit message arrives, to stop the engine.
    using QuitHandler = std::function<void(std::int32_t)>;

    explicit IWindow(const std::wstring& name);
    // A window made for the display: it reads its settings from the display's parameters, which
    // must outlive it.
    IWindow(const std::wstring& name, DisplayBaseParams* params);
    ~IWindow() override;

    // Opens the window for the display mode; false when it cannot be made.
    virtual bool Init(const DisplayMode& mode) = 0;
    virtual bool IsInitialised() const = 0;
    // Shows or hides the window; false when there is no window.
    virtual bool Show(bool visible) = 0;
    // Keeps the configured title and shows it expanded.
    virtual void SetTitle(const std::wstring& title) = 0;
    // Handles every pending message and returns true; on the quit message stores its exit code
    // in exitValue (when given), calls the quit handler with it and returns false.
    virtual bool ProcessMessages(std::int32_t* exitValue) = 0;
    // The display's per-frame step.
    virtual void Update(float step);
    // The client size; the configured one while the window is not open.
    virtual DisplayMode GetWindowSize() const = 0;

    // Re-applies title, style and size from the display parameters; false while there is no
    // window.
    virtual bool ApplySettings();
    // The desktop's work area and full size; false when the window cannot tell.
    virtual bool GetDesktopSize(std::int32_t& workWidth, std::int32_t& workHeight, std::int32_t& desktopWidth,
                                std::int32_t& desktopHeight);
    // The client area's size once the window exists, else the window size of the current mode.
    virtual std::pair<std::int32_t, std::int32_t> GetClientSize() const;
    // The native window; null while there is none.
    virtual Handle GetHandle() const;
    DisplayBaseParams* GetDisplayParams() const { return m_displayParams; }

    void SetTitleExpander(TitleExpander expander);
    void SetQuitHandler(QuitHandler handler);

    // Emitted with the window's active state when it is activated or deactivated.
    SigSlot::signal1<const bool&> SignalFocusChanged;
    // Every message the window handles, before the window's own handling.
    MessageSignal SignalMessage;
    // Emitted with the new (width, height) when the client area changes size.
    SigSlot::signal1<const std::pair<std::int32_t, std::int32_t>&> SignalClientSizeChanged;

protected:
    // The title as shown: the expander's result, or the text itself without one.
    std::wstring ExpandTitle(const std::wstring& title) const;
    void NotifyQuit(std::int32_t exitCode) const;

    DisplayBaseParams* m_displayParams = nullptr;

private:
    TitleExpander m_titleExpander;
    QuitHandler m_quitHandler;
};

} // namespace Engine
