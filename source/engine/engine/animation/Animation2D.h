#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class AnimationManager;
class ISprite;
class Texture2D;
class TextureManager;
class Timer;
struct SpriteDesc;
struct SpriteDrawParams;
struct SpritePlacement;

// A flip-book animation: frames made of rectangular texture parts, shown in a play order at a
// speed (steps per second), once, looping or forwards and backwards (Engine::PlayType flags).
// Its owner advances it with Update, or it advances itself on the engine's update signal while
// it plays with auto update.
//
// The frames, the play order and the node the animation was loaded from never change once
// made, so copies share them; a Load makes new ones. An animation takes no lock of its own:
// whoever lets Update and drawing run on different threads keeps them apart.
class Animation2D : public NamedObject, public SigSlot::has_slots {
public:
    struct FramePart {
        std::weak_ptr<Texture2D> texture;
        // In the texture's own pixel units.
        RECTANGLE<float> textureRect{0.0f, 0.0f, 0.0f, 0.0f};
        // The part's top-left corner from the frame's top-left corner.
        cml::vector2f tl{0.0f, 0.0f};
        // The part's bottom-right corner from the frame's bottom-right corner (0 or negative
        // for a part inside the frame).
        cml::vector2f rb{0.0f, 0.0f};
        // The texture's scale when the part was made.
        float scaleX = 1.0f;
        float scaleY = 1.0f;
    };

    struct Frame {
        // Drawn in this order.
        std::vector<FramePart> parts;
        // In the units of the node files.
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // The manager outlives the animation and its copies; its texture manager is searched for
    // textures.
    Animation2D(const std::wstring& name, AnimationManager& manager);
    // One frame of the whole texture, which must be alive.
    Animation2D(const std::wstring& name, const std::weak_ptr<Texture2D>& texture, AnimationManager& manager);
    // Shares the frames, the play order, the source node and the own texture manager; the end
    // signal and the receiver start without connections. A playing copy with auto update is
    // connected to the engine's update signal at once.
    Animation2D(const Animation2D& other);
    Animation2D& operator=(const Animation2D&) = delete;
    ~Animation2D() override;

    // A copy; with "RELOAD_ON_CLONE" it loads itself again from this animation's node, so every
    // random choice is drawn anew.
    std::unique_ptr<Object> Clone() const override;
    std::shared_ptr<Animation2D> CloneAnimation() const;
    // Reads an animation node: frames and play order are made anew, the other members change
    // only through the keys present. Returns true.
    bool Load(const XML::Node& node) override;

    // Advances the position by seconds x speed; returns whether the shown play-order entry
    // changed. Emits AnimationEnded when an end was reached. Does nothing while stopped or
    // without play-order entries.
    const bool& Update(const double& seconds);
    bool IsStopped() const { return !m_playing; }
    // With auto update, starting connects the animation to the engine's update signal (after
    // every other slot) and stopping disconnects it.
    void SetStopped(const bool& stopped);
    // Position 0; playing or not stays.
    void Rewind() { m_position = 0.0f; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    std::uint32_t GetPlayType() const { return m_playType; }
    void SetPlayType(std::uint32_t playType) { m_playType = playType; }

    // Slot of the engine's update signal: Update with the timer's capped effective step, only
    // with auto update. Returns 0 so the emission goes on.
    int onUpdateTimer(Timer& timer);

    // The frame shown at the position as it is; null without play-order entries or when an
    // entry names no frame.
    const Frame* GetCurrentFrame() const;
    // A position brought into the cycle: wrapped with LOOP, else held at its ends.
    float NormalizePosition(float& position) const;

    // Replaces out with the sprite pieces of one frame over the destination: the sprite lays
    // the frame out as one texture of the frame's size, and every piece is split over the
    // frame's parts, each taking its part's texture and rectangle. Step -1 is the current
    // position; any other step is brought into the cycle first. Nothing without play-order
    // entries or for a frame of no size. The sprite only lays out; it draws nothing here.
    void GetSpriteDescs(const ISprite& sprite, std::vector<SpriteDesc>& out, const SpritePlacement& destination,
                        const SpriteDrawParams& params, const int& step) const;
    // The pieces of GetSpriteDescs handed to the sprite in order; true when it took any.
    bool Draw(ISprite& sprite, const SpritePlacement& destination, const SpriteDrawParams& params,
              const int& step) const;

    // The number of steps of one pass through the play order (forwards and backwards counted
    // with FORWARD_BACKWARD); 0 without entries.
    std::uint32_t GetCycleLength() const;
    // The play-order entry shown at a position.
    std::uint32_t GetEntryIndex(float position) const;

    float GetPosition() const { return m_position; }
    void SetPosition(float position) { m_position = position; }
    bool IsAutoUpdate() const { return m_autoUpdate; }
    bool IsReloadOnClone() const { return m_reloadOnClone; }
    const std::vector<Frame>& GetFrames() const { return *m_frames; }
    const std::vector<std::uint32_t>& GetPlayOrder() const { return *m_playOrder; }
    AnimationManager& GetManager() const { return *m_manager; }
    // Empty until the animation declared textures of its own.
    std::weak_ptr<TextureManager> GetOwnTextureManager() const;

    // Builds a play order from the text values of an "ORDER" node: numbers pick entries of the
    // input, "a - b" a range up or down, "c x ..." repeats, "rand a b x ..." a random count
    // between a and b. Indices beyond the input are skipped.
    static std::vector<std::uint32_t> ReadOrder(const XML::Node& order, const std::vector<std::uint32_t>& input);
    // The one-part frame of a rectangle in the texture's own units; the frame's size is the
    // rectangle's in node-file units, grown by TL and shrunk by RB.
    static Frame MakeFrame(const RECTANGLE<float>& rect, const cml::vector2f& tl, const cml::vector2f& rb,
                           const std::weak_ptr<Texture2D>& texture);

    // Emitted with the animation when an update reached an end.
    SigSlot::signal1<Animation2D&> AnimationEnded;

private:
    struct OwnTextureManager;
    using Frames = std::vector<Frame>;
    using PlayOrder = std::vector<std::uint32_t>;

    // With "RELOAD_ON_CLONE" on the source, the copy loads the source's node.
    void ReloadAfterCopy(const Animation2D& source);
    void ReadFrames(const XML::Node& child, Frames& frames, PlayOrder& playOrder);
    void ReadFrame(const XML::Node& child, Frames& frames, PlayOrder& playOrder);
    // An animation keeps at most 65536 frames, whatever a node asks for.
    void WarnFramesDropped() const;
    std::weak_ptr<Texture2D> FindTexture(const std::wstring& name);
    // Creates the own texture manager on first need; null when the renderer makes none.
    std::shared_ptr<TextureManager> NeedOwnTextureManager();
    void LoadTextureList(const XML::Node& list);

    static const std::shared_ptr<const Frames>& NoFrames();
    static const std::shared_ptr<const PlayOrder>& NoPlayOrder();

    std::shared_ptr<OwnTextureManager> m_ownTextures;
    std::shared_ptr<const Frames> m_frames;
    std::shared_ptr<const PlayOrder> m_playOrder;
    std::shared_ptr<const XML::Node> m_sourceNode;
    float m_position = 0.0f;
    float m_speed = 24.0f;
    bool m_playing = false;
    std::uint32_t m_playType = 0;
    bool m_reloadOnClone = false;
    AnimationManager* m_manager;
    bool m_autoUpdate = false;
    bool m_frameChanged = false;
};

} // namespace Engine
