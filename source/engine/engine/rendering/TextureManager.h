#pragma once

#include <atomic>
#include <cstdint>

namespace Engine {
namespace XML {
class Node;
}

// The renderer's texture manager. For now it holds the process-wide texture settings that the
// program entry, the init file and the console read and write; every texture made afterwards
// takes them.
class TextureManager {
public:
    struct Settings {
        std::atomic<bool> suspendOnCreate{false};
        // Textures are suspended right after loading.
        std::atomic<bool> suspendOnLoad{false};
        std::atomic<bool> defaultAutoSuspend{false};
        std::atomic<bool> modifyInternalTimerOnResume{false};
        std::atomic<bool> useOmpThreads{false};
        std::atomic<std::uint32_t> defaultAutoSuspendTime{0};
        // The tick count textures take as the current time for auto-suspend.
        std::atomic<std::uint32_t> clock{0};
    };

    static Settings& GetSettings();

    // The init file's "TEXTURE_PARAMS" node; a missing key keeps its setting.
    static void LoadTextureParams(const XML::Node& node);
};

} // namespace Engine
