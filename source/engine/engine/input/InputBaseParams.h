#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"

namespace Engine {

class IInputParams;

// The input settings: the "INPUT" node of the init file's "DEFAULT_CONFIG" and of the
// configuration file. The plug-ins are made with a pointer to them and register their own
// settings blocks here. Read and written on the main thread while the plug-ins are added,
// started and saved.
//
// Attributes (a missing one leaves its setting alone):
//   SCAN_DBL_CLICKS             the platform's double clicks become DoubleClick events (else a
//                               release and a press); default 0
//   USE_SYSTEM_DBL_CLICK_TIME   the double-click time is the platform's; default 1
//   DBL_CLICK_TIME              milliseconds otherwise; default 250
//   MOUSE_INPUT, KEY_INPUT, JOY_INPUT   the plug-ins to select when the input starts
// and one child node per settings block, named after the block.
class InputBaseParams {
public:
    InputBaseParams();
    InputBaseParams(const InputBaseParams&) = delete;
    InputBaseParams& operator=(const InputBaseParams&) = delete;
    virtual ~InputBaseParams();

    // Also hands each registered block the first child of its name and keeps a copy of the node
    // for blocks that register later.
    virtual void Load(const XML::Node& node);
    virtual void Save(XML::Node& node) const;

    // Appends the block; it loads itself at once from the child of its name in the node loaded
    // last, when there is one. The plug-in owns its block: a block that ends drops out of the
    // settings by itself, so a plug-in that outlives these settings never has to reach them.
    void AddPluginParams(const std::shared_ptr<IInputParams>& params);
    // Removes every entry of that block.
    void RemovePluginParams(const IInputParams* params);

    bool scanDoubleClicks = false;
    bool useSystemDoubleClickTime = true;
    std::uint32_t doubleClickTime = 250;
    std::wstring mouseInput;
    std::wstring keyInput;
    std::wstring joyInput;

private:
    std::vector<std::weak_ptr<IInputParams>> m_pluginParams;
    XML::Node m_lastLoaded;
};

} // namespace Engine
