#pragma once

#include <string>

#include "engine/engine/rendering/DisplayMode.h"

namespace Engine {

namespace XML {
class Node;
}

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
class DisplayBaseParams {
public:
    DisplayBaseParams() = default;
    DisplayBaseParams(const DisplayBaseParams&) = default;
    DisplayBaseParams& operator=(const DisplayBaseParams&) = default;
    virtual ~DisplayBaseParams();

    // A size that is not two positive numbers is ignored.
    virtual void Load(const XML::Node& node);
    // Appends every setting as an attribute.
    virtual void Save(XML::Node& node) const;

    std::wstring actualMode = L"WINDOWED";
    DisplayMode dimensions;
    DisplayMode resolution;
    std::wstring format = L"X8R8G8B8";
    std::wstring renderer = L"D3D9Renderer";
    bool saveFxCache = true;
    bool loadFxCache = true;
    std::wstring fxCacheDir = L"FXCache\\";
};

} // namespace Engine
