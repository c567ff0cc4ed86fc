// The display's debug console commands: mode changes while the game runs.
#include "engine/engine/rendering/Display.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine/resources/ConsoleCommand.h"
#include "engine/engine/resources/TypedConsoleCommand.h"

namespace Engine {
namespace {

// One row per command. The name is compared as text in onConsoleCommand and
// onConsoleCommandArguments, so a new row needs a branch in both; without them it is accepted but
// changes and answers nothing.
struct CommandEntry {
    const wchar_t* name;
    // Counts only the required arguments. The optional fullscreen switch of the first two commands
    // is left out and tested for with GetArgCount.
    int minArgCount;
    const wchar_t* helpText;
};

// In the order they are offered.
constexpr CommandEntry kCommands[] = {
    {L"D_SetDisplayMode", 2,
     L"D_SetDisplayMode x y [fullscreen(0|1)]; Rendererauflösung und Windowsize auf x/y setzen"},
    {L"D_SetRenderResolution", 2, L"D_SetRenderResolution x y [fullscreen(0|1)]; Rendererauflösung auf x/y setzen"},
    {L"D_SetWindowSize", 2, L"D_SetWindowSize x y; Windowsize auf x/y setzen"},
    {L"D_SetFullscreen", 1, L"D_SetFullscreen 0|1; Vollbild setzen"},
    {L"D_UseRenderWindowSizeSync", 1,
     L"D_UseRenderWindowSizeSync 0|1; Rendererauflösung an Windowsize koppeln"},
    {L"D_OnlyKnownResolutions", 1,
     L"D_OnlyKnownResolutions 0|1; auch im Fenstermodus nur bestimmte Rendererauflösung zulassen"},
};

// For replies only: 1024 and 768 give "1024 x 768".
std::wstring Size(std::int32_t width, std::int32_t height)
{
    return std::to_wstring(width) + L" x " + std::to_wstring(height);
}

// A typed size: a whole positive number that fits, else nothing.
std::optional<std::int32_t> TypedSize(const TypedConsoleCommand& line, int index)
{
    const std::wstring text = line.GetArgText(index);
    // These tests keep std::stoi from throwing. Digits alone rule out signs, blanks and empty
    // text, and nine digits reach at most 999999999, below the 32-bit limit of 2147483647; ten
    // digits could pass it.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](wchar_t c) {
            return c >= L'0' && c <= L'9';
        }))
        return std::nullopt;
    const std::int32_t size = std::stoi(text);
    // Digits can't give a negative number, so this turns away zero, also when typed as "000".
    // Leading zeros are otherwise fine: "0800" is 800.
    if (size <= 0)
        return std::nullopt;
    return size;
}

// Both sizes of a command that takes x and y first.
std::optional<std::pair<std::int32_t, std::int32_t>> TypedSizes(const TypedConsoleCommand& line)
{
    // Both must be valid; "1280 abc" gives nothing rather than half a size.
    const std::optional<std::int32_t> width = TypedSize(line, 0);
    const std::optional<std::int32_t> height = TypedSize(line, 1);
    if (!width || !height)
        return std::nullopt;
    return std::pair(*width, *height);
}

const wchar_t* Switch(bool on)
{
    return on ? L"1" : L"0";
}

} // namespace

void Display::AddConsoleCommands()
{
    for (const CommandEntry& entry : kCommands)
        AddCommand(std::make_shared<ConsoleCommand>(entry.name, entry.minArgCount, entry.helpText, true));
}

// Works on a copy of the current mode: each branch changes the fields its command names and hands
// the copy to SetMode, so the rest of the request stays as it is in use.
void Display::onConsoleCommand(ConsoleCommand& command, TypedConsoleCommand& line)
{
    DisplayModeFullscreen mode;
    bool onlyKnownParam = false;
    {
        // Mode and switch are copied under one lock, so they belong together, and this guard ends
        // before SetMode is called.
        std::lock_guard guard(m_lock);
        mode = m_params.actualMode;
        onlyKnownParam = m_params.onlyKnownResolutions;
    }
    // Fullscreen requests are held to the known modes in every case, windowed ones only while the
    // setting is on. The switch is captured by reference, so D_OnlyKnownResolutions can change it
    // below and have the new value count. Call it after mode.fullscreen has been set, as the
    // answer depends on it.
    const auto onlyKnown = [&onlyKnownParam](const DisplayModeFullscreen& request) {
        return request.fullscreen || onlyKnownParam;
    };

    const bool takesSizes =
        command.Is(L"D_SetDisplayMode") || command.Is(L"D_SetRenderResolution") || command.Is(L"D_SetWindowSize");
    // Parsed for every command but needed by three. For "D_SetFullscreen 1" it is empty, which
    // takesSizes lets pass; for the other three the check below makes the later access to sizes
    // valid.
    const auto sizes = TypedSizes(line);
    if (takesSizes && !sizes) {
        // What is not a size is answered as too few arguments are: the usage and the values.
        onConsoleCommandArguments(command, line);
        // Must follow the call above, which sets the reply: the usage goes in front of it on a
        // line of its own. No mode has been changed by then.
        line.SetReply(command.GetHelpText() + L'\n' + line.GetReply());
        return;
    }

    if (command.Is(L"D_SetDisplayMode")) {
        const auto [width, height] = *sizes;
        // Saved now because the request's own dependency is overwritten before SetMode.
        const RendererWindowDependency::Enumeration before = mode.dependency;
        mode.width = mode.windowWidth = mode.physicalWidth = width;
        mode.height = mode.windowHeight = mode.physicalHeight = height;
        // Without a third argument the display stays fullscreen or windowed as it is.
        if (line.GetArgCount() > 2)
            mode.fullscreen = line.GetArgBool(2);
        // Both sizes are asked for: neither may give way to the other for this change.
        mode.dependency = RendererWindowDependency::SYNC;
        SetMode(mode, false, onlyKnown(mode));
        std::lock_guard guard(m_lock);
        m_params.actualMode.dependency = before;
    } else if (command.Is(L"D_SetRenderResolution")) {
        // Only the render size changes; the window sizes and the dependency go into the request as
        // they are.
        mode.width = sizes->first;
        mode.height = sizes->second;
        if (line.GetArgCount() > 2)
            mode.fullscreen = line.GetArgBool(2);
        SetMode(mode, false, onlyKnown(mode));
    } else if (command.Is(L"D_SetWindowSize")) {
        mode.windowWidth = mode.physicalWidth = sizes->first;
        mode.windowHeight = mode.physicalHeight = sizes->second;
        SetMode(mode, false, onlyKnown(mode));
    } else if (command.Is(L"D_SetFullscreen")) {
        const bool fullscreen = line.GetArgBool(0);
        {
            // Leaving fullscreen gives the window back the sizes it had before.
            std::lock_guard guard(m_lock);
            // mode still holds the state before the command, so this is true only on the way from
            // fullscreen to a window. With 1280 x 720 remembered and 1920 x 1080 in fullscreen,
            // "D_SetFullscreen 0" asks for 1280 x 720. If no windowed mode was ever in use, the
            // current sizes are kept.
            if (mode.fullscreen && !fullscreen && m_windowedMode) {
                mode.width = m_windowedMode->width;
                mode.height = m_windowedMode->height;
                mode.windowWidth = mode.physicalWidth = m_windowedMode->windowWidth;
                mode.windowHeight = mode.physicalHeight = m_windowedMode->windowHeight;
                // Comes after all six sizes are written, so that it works from the restored ones.
                mode.RecomputeRatios();
            }
        }
        // Set only after the comparison above, which needs the old value.
        mode.fullscreen = fullscreen;
        SetMode(mode, false, onlyKnown(mode));
    } else if (command.Is(L"D_OnlyKnownResolutions")) {
        // Assigned before onlyKnown is called, so the request below already follows the new
        // setting.
        onlyKnownParam = line.GetArgBool(0);
        {
            std::lock_guard guard(m_lock);
            m_params.onlyKnownResolutions = onlyKnownParam;
        }
        // Asks for the current mode again, so that it is chosen anew under the changed rule.
        SetMode(mode, false, onlyKnown(mode));
    } else if (command.Is(L"D_UseRenderWindowSizeSync")) {
        const bool sync = line.GetArgBool(0);
        const RendererWindowDependency::Enumeration dependency =
            sync ? RendererWindowDependency::SYNC : RendererWindowDependency::NONE;
        {
            std::lock_guard guard(m_lock);
            // Written straight into the current mode, since switching the coupling off makes no
            // SetMode call that could carry it.
            m_params.actualMode.dependency = dependency;
        }
        mode.dependency = dependency;
        // Only switching on requests a mode, as the sizes may then have to be matched. Switching
        // off leaves both sizes as they stand.
        if (sync)
            SetMode(mode, false, onlyKnown(mode));
    } else {
        return;
    }
    // Says that the command was carried out, not which sizes resulted: SetMode returns nothing,
    // and the mode chosen may differ from the request. Typing the command without arguments shows
    // the values in use.
    line.SetReply(L"Set!");
}

// Also called by onConsoleCommand when a size can't be read, so it must only report and change
// nothing.
void Display::onConsoleCommandArguments(ConsoleCommand& command, TypedConsoleCommand& line)
{
    DisplayModeFullscreen mode;
    bool onlyKnownParam = false;
    {
        // Copied under the lock, so the width and height in a reply come from the same mode; the
        // text is built after the lock is released.
        std::lock_guard guard(m_lock);
        mode = m_params.actualMode;
        onlyKnownParam = m_params.onlyKnownResolutions;
    }
    // A command that matches no branch leaves the reply untouched. In the last branch any
    // dependency other than NONE is shown as 1, not just the SYNC that the command itself sets.
    if (command.Is(L"D_SetDisplayMode"))
        line.SetReply(L"RenderResolution = " + Size(mode.width, mode.height) + L" WindowSize = " +
                      Size(mode.windowWidth, mode.windowHeight));
    else if (command.Is(L"D_SetRenderResolution"))
        line.SetReply(L"RenderResolution = " + Size(mode.width, mode.height));
    else if (command.Is(L"D_SetWindowSize"))
        line.SetReply(L" WindowSize = " + Size(mode.windowWidth, mode.windowHeight) + L" WindowSizePhyical = " +
                      Size(mode.physicalWidth, mode.physicalHeight));
    else if (command.Is(L"D_SetFullscreen"))
        line.SetReply(std::wstring(L"Fullscreen = ") + Switch(mode.fullscreen));
    else if (command.Is(L"D_OnlyKnownResolutions"))
        line.SetReply(std::wstring(L"OnlyKnownResolutions = ") + Switch(onlyKnownParam));
    else if (command.Is(L"D_UseRenderWindowSizeSync"))
        line.SetReply(std::wstring(L"RenderWindowSizeSync = ") +
                      Switch(mode.dependency != RendererWindowDependency::NONE));
}

} // namespace Engine
