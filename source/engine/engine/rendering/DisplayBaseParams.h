#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/DisplayMode.h"

namespace Engine {

class IWindowParams;

// The display settings a player keeps from one run to the next: the "DISPLAY" node of the init
// file's "DEFAULT_CONFIG" and of the configuration file. The window and the renderer read them
// when they are made and opened.
//
// Attributes (all optional on load; a missing or empty one leaves the setting alone):
//   ACTUAL_MODE   the display mode's name ("WINDOWED" unless set)
//   DIMENSIONS    the window's client size, "<width> <height>"
//   RESOLUTION    the render resolution, "<width> <height>"
//   FORMAT        the back buffer format's name
//   RENDERER      the renderer back-end's name
//   SAVE_FXCACHE, LOAD_FXCACHE   whether compiled effects are written to and read from the cache
//   FXCACHE_DIR   the cache folder
// and one child node per window settings block, named after the block.
class DisplayBaseParams {
public:
    DisplayBaseParams() = default;
    DisplayBaseParams(const DisplayBaseParams&) = default;
    DisplayBaseParams& operator=(const DisplayBaseParams&) = default;
    virtual ~DisplayBaseParams();

    // A size that is not two positive numbers is ignored. Each registered window block loads
    // from the first child of its name; the node is kept for blocks that register later.
    virtual void Load(const XML::Node& node);
    // Appends every setting as an attribute and each window block as a child of its name.
    virtual void Save(XML::Node& node) const;

    // Appends the window back-end's block; it loads itself at once from the child of its name
    // in the node loaded last, when there is one.
    void AddWindowParams(const std::shared_ptr<IWindowParams>& params);
    // Removes every entry of that block.
    void RemoveWindowParams(const IWindowParams* params);

    std::wstring actualMode = L"WINDOWED";
    DisplayMode dimensions;
    DisplayMode resolution;
    std::wstring format = L"X8R8G8B8";
    std::wstring renderer = L"D3D9Renderer";
    bool saveFxCache = true;
    bool loadFxCache = true;
    std::wstring fxCacheDir = L"FXCache\\";

    // Run-time state the display shares with its window, never saved.
    // The configured window title, before its text macros are expanded.
    std::wstring windowTitle;
    // The current mode takes the whole screen.
    bool fullscreen = false;
    // The window's client size as it really is after the window applied the mode.
    DisplayMode physicalWindowSize;
    // Set while the display chooses or applies a mode; the window then only passes its
    // messages on.
    bool modeChangeInProgress = false;

private:
    std::vector<std::shared_ptr<IWindowParams>> m_windowParams;
    XML::Node m_storedConfiguration;
};

} // namespace Engine
