#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/LoopSetting.h"
#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/resources/StartOptions.h"

namespace Engine {

class AnimationManager;
class BaseTexture;
class FileSystems;
class IRenderer;
class Texture2D;
namespace XML {
class Node;
}

// The textures of one renderer. Named textures live in the back-end's registry; textures made
// by CreateTexture2D stay in an unnamed set until they are registered or dropped. Both changes
// are announced on TextureAdded and TextureRemoved. Texture lists (Load) describe textures and
// their parts and may ask for every image file a search pattern finds.
//
// The unnamed set has no lock: CreateTexture2D, RemoveTexture and AddBaseTexture run on the
// thread that loads and draws. The registry's add and remove are the back-end's and take its lock.
//
// The static members are the process-wide texture settings: one value each for every texture
// of the process. They are written during start-up and later by console commands, options and
// the game on whatever thread runs them, and read by textures on the render, update and loading
// threads: single values are atomics, the base load limits a setting that the render loop takes
// over at the start of its next step.
class TextureManager : public Object, public SigSlot::has_slots {
public:
    using TextureSignal = SigSlot::signal1<std::weak_ptr<BaseTexture>>;

    // The renderer (not owned) outlives its managers. The first manager of the process starts
    // the image library.
    explicit TextureManager(IRenderer* renderer);
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    ~TextureManager() override;

    // Loads a texture list (its format is written at the definition): the textures and parts
    // it describes are registered; names in use, failed creations and failed registrations are
    // logged and skipped. With SuspendOnTexLoad every new texture is suspended before its
    // description is read. Files are read and pictures decoded on pool threads (LoadThreads),
    // the textures finished in list order; a suspended texture's picture is decoded too (one
    // that does not decode is reported and skipped as for any other) and kept for its first
    // resume. Default animations go to the given animation manager (not owned), else to the
    // engine's default one. Never throws on content.
    virtual void Load(const XML::Node& list, AnimationManager* animations, const TextureLoadParams& params);
    using Object::Load;
    // Registers a texture for every image file the '|'-separated wildcard patterns find in the
    // registry whose name is not registered yet, named after its file.
    virtual void AutoSearchTextures(const std::wstring& pattern, bool createAnimation, AnimationManager* animations,
                                    const TextureLoadParams& params, const FileSystems& fileSystems);

    // The back-end's registry and textures.
    virtual std::weak_ptr<BaseTexture> GetBaseTexture(const std::wstring& name) const = 0;
    // Empty also when the texture of that name is no 2D texture.
    virtual std::weak_ptr<Texture2D> GetTexture2D(const std::wstring& name) const = 0;
    // Every registered 2D texture, in the registry's order.
    virtual std::vector<std::weak_ptr<Texture2D>> GetAllTexture2D() const = 0;
    // False for an empty pointer or a name already registered.
    virtual bool RegisterTexture(const std::shared_ptr<BaseTexture>& texture) = 0;
    // A new back-end texture bound to the manager's renderer, registered nowhere.
    virtual std::shared_ptr<Texture2D> NewTexture2D() = 0;
    // GetTexture2D under the name the drawing code looks textures up by.
    std::weak_ptr<Texture2D> GetTexture(const std::wstring& name) const { return GetTexture2D(name); }

    // A new unnamed texture, held until RemoveTexture or AddBaseTexture; announced on TextureAdded.
    std::weak_ptr<Texture2D> CreateTexture2D();
    // Drops a texture of the unnamed set and announces it on TextureRemoved; registered
    // textures stay.
    void RemoveTexture(const std::weak_ptr<BaseTexture>& texture);
    // Registers the texture under its name: it leaves the unnamed set (TextureRemoved) and is
    // announced on TextureAdded. False, logged, when the name is in use.
    bool AddBaseTexture(const std::shared_ptr<BaseTexture>& texture);

    IRenderer* GetRenderer() const { return m_renderer; }
    std::size_t GetUnnamedCount() const { return m_unnamed.size(); }

    TextureSignal TextureAdded;
    TextureSignal TextureRemoved;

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

private:
    // Slot of the renderer's initialised signal: starts loading the image codecs. Returns 0.
    int OnRendererInitialised();
    // A list entry whose file was read, its picture perhaps decoding meanwhile.
    struct StartedTexture;
    // The rest of a started entry: the name check, the texture's end, its registration, default
    // animation and parts. The number of textures and parts registered.
    std::int32_t FinishListTexture(StartedTexture& started, AnimationManager* animations);
    // A texture of the list's loader, suspended first when SuspendOnTexLoad is on.
    std::shared_ptr<Texture2D> NewListTexture();
    void AddDefaultAnimation(AnimationManager* animations, const std::wstring& name,
                             const std::shared_ptr<Texture2D>& texture);

    std::set<std::shared_ptr<BaseTexture>> m_unnamed;
    IRenderer* m_renderer;
};

} // namespace Engine
