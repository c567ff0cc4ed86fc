#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/engine/foundation/EnumNames.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIUpdateMode.h"

namespace Engine {

class AnimationManager;
class TextureManager;
namespace AnimatedMesh2D {
class AnimatedMeshManager;
}
namespace XML {
class Node;
}

// How the GUI system keeps a still GUI: not at all, as the sprite batch's recorded draw calls, or
// as one texture of the finished GUI.
struct GUICachingMode : EnumNames<GUICachingMode> {
    ENGINE_ENUM_MEMBERS(OFF, CACHE_DRAW_CALLS, CACHE_TEXTURE);
};

// The settings of one GUI system: click recognition, focus checks, caching, the update mode, the
// sprite mode words and the managers GUI files load into. Read from every GUI file's
// "GUISYSTEMPROPERTY"; the routing, drawing and window threads read the values while a load on
// the update thread writes them, so each value is an atomic of its own and the managers sit
// behind a lock.
class GUISystemParams {
public:
    static constexpr float kDefaultClickTimer = 0.5f;
    static constexpr std::uint32_t kDefaultCachingDelay = 1000;
    static constexpr int kSharedFFDMatrixSize = 64;

    GUISystemParams() = default;
    // Releases every manager these settings made, not only the ones still in use: windows of an
    // earlier file keep using the textures and animations of the managers it made.
    ~GUISystemParams();
    GUISystemParams(const GUISystemParams&) = delete;
    GUISystemParams& operator=(const GUISystemParams&) = delete;

    // A "GUISYSTEMPROPERTY" node; a missing key keeps its value. Making a manager needs the
    // engine's renderer or engine object; their errors pass through.
    void Load(const XML::Node& node);

    // "CONSTANT_FOCUS_CHECK": the update checks the focus every frame, else every move does.
    bool GetConstantFocusCheck() const { return m_constantFocusCheck.load(std::memory_order_relaxed); }
    void SetConstantFocusCheck(bool on) { m_constantFocusCheck.store(on, std::memory_order_relaxed); }
    // "CLICK_TIMER" (seconds) or "CLICK_TICKS" (milliseconds), and "USE_CLICK_TIMER": a press is a
    // click only when shorter, or whatever its length while the timer is off.
    float GetClickTimer() const { return m_clickTimer.load(std::memory_order_relaxed); }
    void SetClickTimer(float seconds) { m_clickTimer.store(seconds, std::memory_order_relaxed); }
    bool GetUseClickTimer() const { return m_useClickTimer.load(std::memory_order_relaxed); }
    void SetUseClickTimer(bool use) { m_useClickTimer.store(use, std::memory_order_relaxed); }
    // The part of the render resolution the GUI covers, in relative units.
    QUAD<float> GetGUIArea() const;
    void SetGUIArea(const QUAD<float>& area);
    // "SET_INPUTWINDOW_ON_DBL_ONLY": a single press keeps the input window where it is.
    bool GetSetInputWindowOnDblOnly() const { return m_inputOnDblOnly.load(std::memory_order_relaxed); }
    void SetSetInputWindowOnDblOnly(bool on) { m_inputOnDblOnly.store(on, std::memory_order_relaxed); }
    // "SEND_INPUTCHANGE_ON_CHANGE_ONLY": setting the same input window again does nothing.
    bool GetSendInputChangeOnChangeOnly() const { return m_inputChangeOnly.load(std::memory_order_relaxed); }
    void SetSendInputChangeOnChangeOnly(bool on) { m_inputChangeOnly.store(on, std::memory_order_relaxed); }
    // "USE_CACHING" and "CACHING_MODE"; "CACHING_AFTER": how long, in milliseconds, the GUI must
    // stay unchanged before it is cached.
    GUICachingMode::Enumeration GetCachingMode() const { return m_cachingMode.load(std::memory_order_relaxed); }
    void SetCachingMode(GUICachingMode::Enumeration mode) { m_cachingMode.store(mode, std::memory_order_relaxed); }
    std::uint32_t GetCachingDelay() const { return m_cachingDelay.load(std::memory_order_relaxed); }
    void SetCachingDelay(std::uint32_t milliseconds) { m_cachingDelay.store(milliseconds, std::memory_order_relaxed); }
    // "LAZY_UPDATES".
    GUIUpdateMode::Enumeration GetLazyUpdates() const { return m_lazyUpdates.load(std::memory_order_relaxed); }
    void SetLazyUpdates(GUIUpdateMode::Enumeration mode) { m_lazyUpdates.store(mode, std::memory_order_relaxed); }
    // The sprite mode words of GUI drawing, of windows drawn through their deformation and of
    // the stencil pass.
    std::int32_t GetSpriteModeWord() const { return m_spriteModeWord.load(std::memory_order_relaxed); }
    std::int32_t GetFFDModeWord() const { return m_ffdModeWord.load(std::memory_order_relaxed); }
    std::int32_t GetStencilModeWord() const { return m_stencilModeWord.load(std::memory_order_relaxed); }
    void SetSpriteModeWord(std::int32_t mode) { m_spriteModeWord.store(mode, std::memory_order_relaxed); }
    void SetFFDModeWord(std::int32_t mode) { m_ffdModeWord.store(mode, std::memory_order_relaxed); }
    void SetStencilModeWord(std::int32_t mode) { m_stencilModeWord.store(mode, std::memory_order_relaxed); }

    // The managers in use: empty while the GUI system uses the renderer's or the engine's.
    std::shared_ptr<TextureManager> GetTextureManager() const;
    std::shared_ptr<AnimationManager> GetAnimationManager() const;
    std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> GetAnimatedMeshManager() const;
    // Replace the manager in use; one these settings made is released first (it is no longer
    // in use, so nothing keeps it).
    void SetTextureManager(std::shared_ptr<TextureManager> manager);
    void SetAnimationManager(std::shared_ptr<AnimationManager> manager);
    void SetAnimatedMeshManager(std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> manager);
    // Whether the manager in use was made here.
    bool OwnsTextureManager() const;
    bool OwnsAnimationManager() const;
    bool OwnsAnimatedMeshManager() const;

private:
    template <class T>
    struct ManagerSlot {
        std::shared_ptr<T> inUse;
        bool owned = false;
        // Every manager made here and not released yet.
        std::vector<std::weak_ptr<T>> made;
    };

    void CreateTextureManager();
    void CreateAnimationManager();
    void CreateAnimatedMeshManager();
    static void LoadFFDParams(const XML::Node& node);

    std::atomic<bool> m_constantFocusCheck{true};
    std::atomic<float> m_clickTimer{kDefaultClickTimer};
    std::atomic<bool> m_useClickTimer{true};
    std::atomic<bool> m_inputOnDblOnly{false};
    std::atomic<bool> m_inputChangeOnly{false};
    std::atomic<GUICachingMode::Enumeration> m_cachingMode{GUICachingMode::OFF};
    std::atomic<std::uint32_t> m_cachingDelay{kDefaultCachingDelay};
    std::atomic<GUIUpdateMode::Enumeration> m_lazyUpdates{GUIUpdateMode::ALLWAYS};
    std::atomic<std::int32_t> m_spriteModeWord{1};
    std::atomic<std::int32_t> m_ffdModeWord{2};
    std::atomic<std::int32_t> m_stencilModeWord{1};

    // Guards the GUI area and the managers.
    mutable std::mutex m_lock;
    QUAD<float> m_guiArea{QUAD<float>(RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f))};
    ManagerSlot<TextureManager> m_textureManager;
    ManagerSlot<AnimationManager> m_animationManager;
    ManagerSlot<AnimatedMesh2D::AnimatedMeshManager> m_animatedMeshManager;
};

} // namespace Engine
