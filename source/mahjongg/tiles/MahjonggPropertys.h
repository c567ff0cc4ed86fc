#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/EnumTable.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/foundation/Utf16.h"
#include "mahjongg/tiles/MixMode.h"
#include "mahjongg/tiles/PointsEvent.h"

namespace Engine {
class IRenderer;
class TextureManager;
namespace XML {
class Node;
}
} // namespace Engine

namespace Mahjongg {

class SteinSet;

// The points of each PointsEvent while the options name none, by event.
struct DefaultPoints {
    PointsEvent::Enumeration member;
    double points;
};
inline constexpr std::array kDefaultPoints{
    DefaultPoints{PointsEvent::NORMAL, 10.0},   DefaultPoints{PointsEvent::BONUS, 50.0},
    DefaultPoints{PointsEvent::GOAL, 100.0},    DefaultPoints{PointsEvent::AT_START, 1000.0},
    DefaultPoints{PointsEvent::AT_WIN, 500.0},  DefaultPoints{PointsEvent::AT_LOSE, 0.0},
    DefaultPoints{PointsEvent::DOWN_MULT, 0.1}, DefaultPoints{PointsEvent::UNDO, -50.0},
    DefaultPoints{PointsEvent::MIX, -250.0},    DefaultPoints{PointsEvent::TIPP, -25.0},
};
static_assert(kDefaultPoints.size() == PointsEvent::END);
static_assert(Engine::ListsMembersInOrder(kDefaultPoints));

constexpr std::array<double, PointsEvent::END> DefaultPointsByEvent()
{
    std::array<double, PointsEvent::END> points{};
    for (const DefaultPoints& entry : kDefaultPoints)
        points[entry.member] = entry.points;
    return points;
}

// A setting of the tile drawing that follows the slice quality: the value in use, and the
// values at the lowest and the highest quality. "MAX_SHIFT" has the same shape: its `low` is
// the length with perspective, its `high` the length without.
template <class T>
struct SettingTriple {
    T current;
    T low;
    T high;
};

// The game options: the designer's tuning, the player's switches, every tile set with the
// current one, the slice settings of the tile drawing and a texture manager of their own for
// the tile sets' textures. One object is shared by the game shell, the levels, the tiles and
// the tile drawers.
//
// The game fills it from the tile-set lists (LoadSteinSets), then from "propertys.cfg" and
// "default_propertys.cfg" (Load each: a key present in the later file wins), and saves the
// player's part at shutdown (Save).
//
// No lock of its own: it is written on the update path (and at start-up and shutdown) and read
// on the update and render paths; the levels write the tile position sums under their tile
// drawer's lock.
class MahjonggPropertys {
public:
    using SteinSets = std::map<std::wstring, std::shared_ptr<SteinSet>, Engine::Utf16Less>;

    // Tile set files one tile-set list loads at most; the rest are logged and skipped.
    static constexpr std::size_t kMaxSetFiles = 64;

    // The plain values, each under the attribute that loads it.
    struct Settings {
        bool useHqWindowRendering = true;                            // "USE_HQ_WINDOWRENDERING"
        bool showNotMoveable = true;                                 // "SHOW_NOT_MOVEABLE"
        cml::vector4f notMoveableColor{0.75f, 0.75f, 0.75f, 1.0f};   // "NOT_MOVEABLE_COLOR"
        float maxMixTime = 4.0f;                                     // "MAX_MIX_TIME"
        float mixSpeed = 1.0f;                                       // "MIX_SPEED"
        float mixEbene = 10.0f;                                      // "MIX_EBENE"
        bool constantMixSpeed = true;                                // "CONSTANT_MIX_SPEED"
        bool alternateMix = false;                                   // "ALTERNATE_MIX"
        float mixEbenenWait = 0.5f;                                  // "MIX_EBENEN_WAIT"
        bool usePerspective = true;                                  // "USE_PERSPECTIVE"
        // Sums of the current x and y of all the level's tiles, removed ones included; kept by
        // the levels, neither loaded nor saved.
        cml::vector2f tilePositionSum{0.0f, 0.0f};
        // "POINTS_" + the PointsEvent name, by PointsEvent value.
        std::array<double, PointsEvent::END> points = DefaultPointsByEvent();
        bool mixTippUndoNeedPoints = true;                           // "MIX_TIPP_UNDO_NEED_POINTS"
        // "SCALEMULTEBENE" of the tile-set lists: a tile on layer e is drawn 1 + e x this large
        // with perspective.
        float scaleMultEbene = 0.0f;
        float pharaoThinkTime = 2.0f;                                // "PHARAO_THINK_TIME"
        float pharaoPostThinkTime = 1.0f;                            // "PHARAO_POST_THINK_TIME"
        float maxScaleWindow = 1.0f;                                 // "MAX_SCALE_WINDOW"
        float minScaleWindow = 0.5f;                                 // "MIN_SCALE_WINDOW"
        float maxScaleGes = 1.0f;                                    // "MAX_SCALE_GES", also sets the default
        bool canSetPosition = false;                                 // "CAN_SET_POSITION"
        bool autoCenter = true;                                      // "AUTO_CENTER"
        float maxScaleGesDefault = 1.0f;                             // "MAX_SCALE_GES_DEFAULT"
        bool dragonOnlyFirst = false;                                // "DRAGON_ONLY_FIRST"
        bool ignoreBonus = false;                                    // "IGNORE_BONUS"
        Engine::TriState::Enumeration forceAutoMix = Engine::TriState::T_NONE; // "FORCE_AUTO_MIX"
        MixMode::Enumeration mixMode = MixMode::ALL;                 // "MIX_MODE"
        float startWaitPause = 3.0f;                                 // "START_WAIT_PAUSE"
        float startMoveSpeed = 1.0f;                                 // "START_MOVE_SPEED"
        float startMoveWait = 0.5f;                                  // "START_MOVE_WAIT"
        float maxComboMultiplier = 1.0f;                             // "MAX_COMBO_MULTIPLIER"
        std::uint32_t comboStartAt = 0;                              // "COMBO_START_AT", also sets the end
        std::uint32_t comboEndAt = 0;                                // "COMBO_END_AT"
        // Camera margins without (ORTH) and with (3D) perspective; "EXTRA_SCALE_REL",
        // "EXTRA_SCALE_ABS" and "EXTRA_SCALE_MIN_ABS" set both of their pair.
        cml::vector2f extraScaleRelOrth{0.25f, 0.25f};               // "EXTRA_SCALE_REL_ORTH"
        cml::vector2f extraScaleRel3D{0.25f, 0.25f};                 // "EXTRA_SCALE_REL_3D"
        cml::vector2f extraScaleAbsOrth{0.0f, 0.0f};                 // "EXTRA_SCALE_ABS_ORTH"
        cml::vector2f extraScaleAbs3D{0.0f, 0.0f};                   // "EXTRA_SCALE_ABS_3D"
        cml::vector2f extraScaleMinAbsOrth{0.0f, 0.0f};              // "EXTRA_SCALE_MIN_ABS_ORTH"
        cml::vector2f extraScaleMinAbs3D{0.0f, 0.0f};                // "EXTRA_SCALE_MIN_ABS_3D"
    };

    // Emitted with the current set whenever a set is chosen, and when the slice quality changes
    // a slice setting while a set is current.
    SigSlot::signal1<SteinSet&> SteinSetChanged;

    // With a texture manager of the engine's renderer (throws Engine::error without one).
    MahjonggPropertys();
    // With a texture manager of that renderer, which outlives the options.
    explicit MahjonggPropertys(Engine::IRenderer& renderer);
    ~MahjonggPropertys();
    MahjonggPropertys(const MahjonggPropertys&) = delete;
    MahjonggPropertys& operator=(const MahjonggPropertys&) = delete;

    // Every key the node has; the others keep their values. "ACTUAL_STEINSET" chooses a set.
    void Load(const Engine::XML::Node& node);
    // The player's part: "USE_HQ_WINDOWRENDERING", "USE_PERSPECTIVE", "SHOW_NOT_MOVEABLE",
    // "NOT_MOVEABLE_COLOR", "MAX_MIX_TIME" and, with a current set, "ACTUAL_STEINSET".
    void Save(Engine::XML::Node& node) const;

    // A tile-set list: every "STEINSET_FILE" as a set (of two sets with one name the first
    // stays), "SCALEMULTEBENE", and the triples "MAX_SHIFT", "SLICE_EVERY_N_PIXEL",
    // "MAX_SLICES" and "MIN_SLICES" (one number: all three places; two: low, then current and
    // high). Without a current set the set whose name sorts first becomes current.
    void LoadSteinSets(const Engine::XML::Node& node);
    // Each slice setting's current value becomes low + (high - low) x factor, truncated. The
    // factor is clamped to [0, 1]; NaN or the stored factor change nothing.
    void SetSliceQuality(float factor);
    float GetSliceQuality() const { return m_sliceQuality; }

    // The current set; throws Engine::error "No Steinset set!" without one.
    std::shared_ptr<SteinSet> GetActualSteinSet() const;
    bool HasActualSteinSet() const { return m_actual != nullptr; }
    // The old set inactive, the named one active and announced, also when it is current
    // already; an unknown name changes nothing.
    void SetActualSteinSet(const std::wstring& name);
    const SteinSets& GetSteinSets() const { return m_sets; }

    const std::weak_ptr<Engine::TextureManager>& GetTextureManager() const { return m_textureManager; }
    // Hands the texture manager back to the renderer.
    void ReleaseTextureManager();

    Settings& GetSettings() { return m_settings; }
    const Settings& GetSettings() const { return m_settings; }
    const SettingTriple<std::uint32_t>& GetSliceEveryNPixel() const { return m_sliceEveryNPixel; }
    const SettingTriple<std::uint32_t>& GetMaxSlices() const { return m_maxSlices; }
    const SettingTriple<std::uint32_t>& GetMinSlices() const { return m_minSlices; }
    const SettingTriple<float>& GetMaxShift() const { return m_maxShift; }
    // The current "MAX_SHIFT" length becomes the one with or the one without perspective.
    void SelectMaxShift(bool perspective);

private:
    Settings m_settings;
    SettingTriple<std::uint32_t> m_sliceEveryNPixel{1, 1, 1};
    SettingTriple<std::uint32_t> m_maxSlices{0, 0, 0};
    SettingTriple<std::uint32_t> m_minSlices{0, 0, 0};
    SettingTriple<float> m_maxShift{10.0f, 10.0f, 10.0f};
    SteinSets m_sets;
    std::shared_ptr<SteinSet> m_actual;
    Engine::IRenderer* m_renderer;
    std::weak_ptr<Engine::TextureManager> m_textureManager;
    // Starts apart from every factor, so that the constructor's first setting computes.
    float m_sliceQuality = 100.0f;
};

} // namespace Mahjongg
