#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/gui/GUITextTooltipBase.h"

namespace Engine {

class Animation2D;

// One set of tool-tip parameters of a window: a text source and what the GUI system's tool-tip
// window reads: an id, whether it is enabled, the wait time, default sizes (each used when 0 or
// more), whether it fits its text, and an animation.
class GUIToolTippParam : public GUITextTooltipBase {
public:
    // The window's default parameters: the window's own text, disabled.
    explicit GUIToolTippParam(GUIWindow* owner);
    // Enabled, then Load.
    GUIToolTippParam(const XML::Node& node, GUIWindow* owner);
    // Every value; the animation is a clone of the other's.
    GUIToolTippParam(const GUIToolTippParam& other);
    ~GUIToolTippParam() override;

    // The text source, then "TOOLTIP_ID", "ENABLE", "WAITTIMER", "DEFAULT_SIZE_RELATIV",
    // "DEFAULT_SIZE_ABSOLUT" (a single value serves both components), "FIT_TEXT" and
    // "ANIMATION" (a clone from the animation manager of the owner's GUI system, else the
    // engine's; none for a name it does not hold). Emits SignalEnableChanged when "ENABLE"
    // changed the flag.
    void Load(const XML::Node& node);

    std::shared_ptr<Animation2D> GetAnimation() const { return m_animation; }
    double GetWaitTime() const { return m_waitTime; }
    bool IsEnabled() const { return m_enabled; }
    std::uint32_t GetToolTipId() const { return m_toolTipId; }
    const cml::vector2f& GetDefaultSizeAbsolut() const { return m_defaultSizeAbsolut; }
    const cml::vector2f& GetDefaultSizeRelativ() const { return m_defaultSizeRelativ; }
    bool IsFitText() const { return m_fitText; }

    // (owner window, enabled).
    SigSlot::signal2<GUIWindow*, const bool&> SignalEnableChanged;

private:
    double m_waitTime = -1.0;
    bool m_enabled;
    std::uint32_t m_toolTipId = 0;
    std::shared_ptr<Animation2D> m_animation;
    cml::vector2f m_defaultSizeAbsolut{-1.0f, -1.0f};
    cml::vector2f m_defaultSizeRelativ{-1.0f, -1.0f};
    bool m_fitText = true;
};

} // namespace Engine
