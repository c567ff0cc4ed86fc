#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/DisplayMode.h"

namespace Engine {

class IWindowParams;

// The display's settings: the "DISPLAY" section of the init file's default configuration and of
// the configuration file. The renderer and window back-ends keep a pointer and read it directly.
//
//   ACTUAL_MODE   the current mode (DisplayModeFullscreen's keys)
//   DIMENSIONS    ONLY_KNOWN_RESOLUTIONS, MIN_/MAX_RESOLUTION, MIN_/MAX_WINDOWSIZE,
//                 USE_RES_TO_USE, USE_RES_TO_AVOID, GREATER_AS_DESKTOP; children RES_TO_USE and
//                 RES_TO_AVOID with RESOLUTION
//   FORMAT        children FORMAT_ORDER and BREAK_AFTER with FORMAT; FORMAT_DEPTH_STENCIL,
//                 USE_DEPTH_STENCIL
//   RENDERER      SAVE_FXCACHE, LOAD_FXCACHE, FXCACHE_DIR
//   and one child per registered window parameter block, named after it.
//
// A missing key leaves its field alone; a list is replaced only when a child of its name exists.
class DisplayBaseParams {
public:
    using Size = std::pair<std::int32_t, std::int32_t>;

    DisplayBaseParams();
    DisplayBaseParams(const DisplayBaseParams&) = delete;
    DisplayBaseParams& operator=(const DisplayBaseParams&) = delete;

    virtual void Load(const XML::Node& node);
    virtual void Save(XML::Node& node) const;
    virtual ~DisplayBaseParams();

    // Registers the block and lets it load its child of the stored configuration, so a block
    // made after the configuration was read still gets its settings. The window owns its block:
    // a block that ends drops out by itself, so a window that outlives these settings never
    // has to reach them.
    void AddWindowParams(const std::shared_ptr<IWindowParams>& block);
    // Removes every entry that is this block.
    void RemoveWindowParams(const IWindowParams* block);
    void RemoveWindowParams(const std::shared_ptr<IWindowParams>& block) { RemoveWindowParams(block.get()); }
    // The blocks still alive, in the order they came.
    std::vector<std::shared_ptr<IWindowParams>> GetWindowParams() const;

    bool confirmModeChange = true;
    bool limitWindowToDesktop = true;
    float confirmTime = 15.0f;
    DisplayModeFullscreen actualMode;
    bool onlyKnownResolutions = false;
    bool useDepthStencil = true;
    TextureFormat::Enumeration depthStencilFormat = TextureFormat::D24S8_U;
    std::vector<TextureFormat::Enumeration> formatOrder;
    std::vector<TextureFormat::Enumeration> breakAfter;
    std::vector<DisplayModeKey::Enumeration> modeKeys;
    Size minResolution{0, 0};
    Size maxResolution{32768, 32768};
    Size minWindowSize{0, 0};
    Size maxWindowSize{32768, 32768};
    std::vector<Size> resToUse;
    std::vector<Size> resToAvoid;
    bool useResToUse = true;
    bool useResToAvoid = false;
    bool greaterAsDesktop = false;
    // Set by the display while it chooses or applies a mode; read by the window on other threads.
    std::atomic<bool> modeChangeInProgress{false};
    bool desktopSize = false;
    bool loadFxCache = true;
    bool saveFxCache = true;
    std::wstring fxCacheDir = L"FXCache\\";
    std::vector<std::weak_ptr<IWindowParams>> windowParams;
    XML::Node storedConfig;
    DisplayModeFullscreen previousMode;
    // The window's title before its text macros are expanded; never saved.
    std::wstring windowTitle;
    // Guards the current mode: the display holds it while it reads or changes the mode, the
    // window while it writes the physical size, so other loops read a whole mode.
    mutable std::recursive_mutex modeLock;
};

} // namespace Engine
