#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

class GUIToolTippParam;

// Shows the tool-tip text of the window under the cursor. A window carries tool-tip parameter
// sets; a tool tip serves those whose TOOLTIP_ID is its own. When the GUI system's focus window
// changes it becomes the target: after the wait the tool tip sizes itself, takes the text,
// places itself beside the cursor inside the screen and blends to its "on" goal; moving the
// cursor too far or a new target blends it to its "off" goal.
//
// It is one of its GUI system's tool tips from construction to destruction. The GUI system calls
// SetTarget and OnCursorMoved from the cursor routing and Update from its update, both under its
// frame lock; the tool tip's own lock covers callers outside it (the enable signal of a parameter
// set, any thread). Lock order: frame lock, focus lock, tool-tip set lock, then the tool tip's
// own lock, which is the innermost: it guards the members below and nothing else, and is never
// held while the tool tip blends, emits, measures its text or asks another window.

class GUIToolTip : public GUIWindow, public SigSlot::has_slots {
public:
    // Priority of the tool tip's connections: after everything else.
    static constexpr std::uint32_t kPriority = 0x7FFFFFFFu;

    explicit GUIToolTip(GUISystem* system = nullptr);
    ~GUIToolTip() override;

    // Before the text is set: (tool tip, target, its parameter set, the text); a receiver may
    // change the text.
    SigSlot::signal4<GUIToolTip*, GUIWindow*, GUIToolTippParam&, std::wstring&> signalText;
    // A new target with an enabled parameter set starts the wait.
    SigSlot::signal2<GUIToolTip*, GUIWindow*> signalTarget;

    std::unique_ptr<Object> Clone() const override;
    // Copies no sub-windows either: a tool tip is a single window.
    std::unique_ptr<GUIWindow> CloneWithSubWindows() const override;
    void CopyFrom(const GUIToolTip& source, bool withSubWindows);

    void SetGUISystem(GUISystem* system) override;
    void DetachGUISystem(GUISystem* system) override;

    using GUIWindow::Load;
    // "PREFAB", the window, then "TOOLTIP_PARAMS".
    void Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope) override;
    // Placement and the wait, then the window's own update.
    void Update(const TimeMeasure& timer, const bool& parentShown) override;

    // The GUI system's focus window changed (empty: none).
    void SetTarget(const std::shared_ptr<GUIWindow>& window);
    // The cursor moved there (screen units).
    void OnCursorMoved(const cml::vector2f& position);
    // Blends to the "on" or "off" goal; nothing when already there.
    void SetShown(const bool& show);
    // Size, text and position as the target's parameter set and the cursor ask.
    void Place();
    // The enable signal of the target's served parameter set.
    int onParamEnabled(GUIWindow* window, const bool& enabled);

    std::uint32_t GetToolTipId() const { return m_toolTipId; }
    const std::shared_ptr<GUIWindow>& GetTarget() const { return m_target; }
    bool IsArmed() const { return m_armed; }
    bool IsShownTip() const { return m_shown; }
    double GetRemaining() const { return m_remaining; }
    double GetWait() const { return m_wait; }
    double GetWaitTimer() const { return m_waitTimer; }
    float GetMaxMoveDistance() const { return m_maxMoveDistance; }
    bool IsEnabledTip() const { return m_enabled; }
    bool IsCanFitText() const { return m_canFitText; }
    bool IsChangePosAndSize() const { return m_changePosAndSize; }
    const cml::vector2f& GetPosOffset() const { return m_posOffset; }
    const cml::vector2f& GetPosOffsetFallback() const { return m_posOffsetFallback; }
    const cml::vector2f& GetSizeOffset() const { return m_sizeOffset; }
    const cml::vector2f& GetDefaultSizeAbsolut() const { return m_defaultSizeAbsolut; }
    const cml::vector2f& GetDefaultSizeRelativ() const { return m_defaultSizeRelativ; }
    const cml::vector2f& GetAnchor() const { return m_anchor; }
    const cml::vector2f& GetAnchorFallback() const { return m_anchorFallback; }
    const AnimGoalRequest& GetOnRequest() const { return m_onRequest; }
    const AnimGoalRequest& GetOffRequest() const { return m_offRequest; }

private:
    GUIToolTip(const GUIToolTip& source);

    // What the served parameter set says about showing, read outside the lock.
    struct ParamState {
        bool served = false;
        bool enabled = false;
        double waitTime = -1.0;
    };
    // Where the tool tip goes: the cursor and the placement members, copied under the lock.
    struct Placement {
        cml::vector2f cursor;
        cml::vector2f anchor;
        cml::vector2f anchorFallback;
        cml::vector2f posOffset;
        cml::vector2f posOffsetFallback;
    };

    // The parameter set of that id the tool tip serves on the window: the one with the id, else
    // the window's default set when that happens to carry the id; null otherwise.
    static GUIToolTippParam* ServedParam(const GUIWindow& window, std::uint32_t id);
    static ParamState ReadParam(const GUIToolTippParam* param);
    // Under the lock.
    void Arm(const ParamState& param);
    // Under the lock: records the change of shown and gives the request to blend with after the
    // lock is let go; false when shown already was so.
    bool TakeShown(bool show, AnimGoalRequest& request);
    // Moves the tool tip so that the anchor point of its box lies at cursor + offset.
    void PlaceAt(const cml::vector2f& cursor, const cml::vector2f& anchor, const cml::vector2f& offset);
    // Puts the tool tip back inside the screen on the axes where it sticks out (shift non-zero):
    // placed again with the fallback anchor and offset on those axes, or shifted when the
    // fallback values equal the normal ones.
    void KeepInside(const Placement& placement, const cml::vector2f& shift);
    QUAD<float> ParentQuadOf() const;

    mutable std::mutex m_lock;
    // Counted up by every new target and every cursor move: a placement that ran meanwhile
    // leaves needs setup or needs placement set for the next one.
    std::uint32_t m_targetChanges = 0;
    std::uint32_t m_cursorMoves = 0;
    bool m_armed = false;
    std::shared_ptr<GUIWindow> m_target;
    std::uint32_t m_toolTipId = 0;
    double m_remaining = 0.0;
    double m_wait = 0.0;
    double m_waitTimer = 0.0;
    cml::vector2f m_posOffset{20.0f, 20.0f};
    cml::vector2f m_posOffsetFallback{20.0f, 20.0f};
    cml::vector2f m_sizeOffset{10.0f, 10.0f};
    cml::vector2f m_defaultSizeAbsolut{100.0f, 33.0f};
    cml::vector2f m_defaultSizeRelativ{0.0f, 0.0f};
    cml::vector2f m_anchor{0.0f, 0.0f};
    cml::vector2f m_anchorFallback{0.0f, 0.0f};
    bool m_enabled = true;
    bool m_canFitText = true;
    float m_maxMoveDistance = -1.0f;
    cml::vector2f m_cursor{0.0f, 0.0f};
    cml::vector2f m_startPoint{0.0f, 0.0f};
    bool m_shown = false;
    bool m_needsSetup = true;
    bool m_needsPlacement = true;
    bool m_changePosAndSize = true;
    AnimGoalRequest m_onRequest;
    AnimGoalRequest m_offRequest;
};

} // namespace Engine
