#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>

#include "engine/engine/foundation/LoopSetting.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/resources/StartOptions.h"

namespace Engine {
namespace XML {
class Node;
}
class BaseTexture;
class IRenderer;
class Texture2D;

// The process-wide texture settings: one value each for every texture of the process. They are
// written during start-up and later by console commands, options and the game on whatever
// thread runs them, and read by textures on the render, update and loading threads: single
// values are atomics, the base load limits a setting that the render loop takes over at the
// start of its next step.
class TextureManager {
public:
    // The textures of one renderer (not owned; it outlives its manager).
    explicit TextureManager(IRenderer* renderer);
    virtual ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // A new unnamed texture of the back-end, kept alive until RemoveTexture.
    std::weak_ptr<Texture2D> CreateTexture2D();
    // Lets an unnamed texture go; any other texture is left alone.
    void RemoveTexture(const std::weak_ptr<BaseTexture>& texture);

    // The time spent resuming a texture is deducted from the update clock.
    static inline std::atomic<bool> ModifyInternalTimerOnResume{true};
    // A new texture starts suspended.
    static inline std::atomic<bool> SuspendOnTexCreate{false};
    // Textures loaded from lists start suspended.
    static inline std::atomic<bool> SuspendOnTexLoad{false};
    // Whether textures that follow the default suspend themselves when idle.
    static inline std::atomic<bool> DefaultAutoSuspend{false};
    // Milliseconds of disuse before an auto-suspending texture is suspended.
    static inline std::atomic<std::int32_t> DefaultAutoSuspendTime{5000};
    // Idleness suspends only textures whose slot mask shares a bit with this one.
    static inline std::atomic<std::uint32_t> ActiveAutoSuspendSlots{0xFFFFFFFF};
    // Threads that load textures; 0 leaves the choice to the loader.
    static inline std::atomic<std::int32_t> LoadThreads{0};
    static inline std::atomic<bool> UseOmpThreads{false};

    // The millisecond tick count textures take as the current time: taken on first use and
    // refreshed by whoever drives the auto-suspend check; it does not advance by itself.
    static std::atomic<std::uint32_t>& SharedTickCount();

    // The limits every load uses unless it brings its own. The render loop reads Get; a loader
    // on another thread reads GetLatest.
    static LoopSetting<TextureLoadParams>& GetBaseLoadParams();

    // The command line's texture options; other keys are ignored. Flags are on unless the value
    // is exactly "0"; a number that does not read gives 0.
    static void ApplyInitParameters(const StartOptions& options);
    // The init file's "TEXTURE_PARAMS" node; a missing key keeps its setting. Its child
    // "BASE_LOAD_PARAMS" is read over the base load parameters.
    static void LoadTextureParams(const XML::Node& node);

protected:
    // A new texture of the back-end bound to the manager's renderer, registered nowhere.
    virtual std::shared_ptr<Texture2D> NewTexture2D() = 0;

    IRenderer* m_renderer;

private:
    std::set<std::shared_ptr<BaseTexture>> m_unnamedTextures;
};

} // namespace Engine
