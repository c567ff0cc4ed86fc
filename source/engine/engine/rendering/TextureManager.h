#pragma once

#include <cstdint>

#include "engine/engine/resources/StartOptions.h"

namespace Engine {
namespace XML {
class Node;
}
struct TextureLoadParams;

// The process-wide texture settings: one value each for every texture of the process. They are
// written during start-up, before the loop threads exist, and later only by console commands;
// a reader on another thread sees a change at some later check.
class TextureManager {
public:
    // The time spent resuming a texture is deducted from the update clock.
    static inline bool ModifyInternalTimerOnResume = true;
    // A new texture starts suspended.
    static inline bool SuspendOnTexCreate = false;
    // Textures loaded from lists start suspended.
    static inline bool SuspendOnTexLoad = false;
    static inline bool DefaultAutoSuspend = false;
    // Milliseconds of disuse before an auto-suspending texture is suspended.
    static inline std::int32_t DefaultAutoSuspendTime = 5000;
    // Threads that load textures; 0 leaves the choice to the loader.
    static inline std::int32_t LoadThreads = 0;
    static inline bool UseOmpThreads = false;
    // The tick count textures take as the current time for auto-suspend.
    static inline std::uint32_t TextureClock = 0;

    // The limits every load uses unless it brings its own.
    static TextureLoadParams& GetBaseLoadParams();

    // The command line's texture options; other keys are ignored. Flags are on unless the value
    // is exactly "0"; a number that does not read gives 0.
    static void ApplyInitParameters(const StartOptions& options);
    // The init file's "TEXTURE_PARAMS" node; a missing key keeps its setting. "BASE_LOAD_PARAMS"
    // has the command line's form.
    static void LoadTextureParams(const XML::Node& node);
};

} // namespace Engine
