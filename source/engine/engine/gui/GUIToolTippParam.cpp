/*
 * Fills one window's set of tool-tip parameters from XML and copies such sets. Loading runs from
 * the text source through the plain values to the animation, and a changed enable flag is
 * announced last. A set made from the owner alone stays disabled until a load enables it.
 */
#include "engine/engine/gui/GUIToolTippParam.h"

#include <array>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

namespace {

// Two numbers, a single one serving both.
void ReadSize(const XML::Node& node, const wchar_t* key, cml::vector2f& size)
{
    std::array<float, 2> values{};
    // The size is written only when the read succeeds, so without usable numbers it keeps its
    // former value.
    if (node.GetFloatValues(key, values, false))
        size = cml::vector2f(values[0], values[1]);
}

} // namespace

GUIToolTippParam::GUIToolTippParam(GUIWindow* owner)
    : GUITextTooltipBase(owner)
    , m_enabled(false)
{
    m_mode = OWNER_TEXT;
}

GUIToolTippParam::GUIToolTippParam(const XML::Node& node, GUIWindow* owner)
    : GUITextTooltipBase(owner)
    , m_enabled(true)
{
    Load(node);
}

// The animation is cloned rather than shared, so the two sets hold separate objects; a null one
// stays null.
GUIToolTippParam::GUIToolTippParam(const GUIToolTippParam& other)
    : GUITextTooltipBase(other)
    , SignalEnableChanged(other.SignalEnableChanged)
    , m_waitTime(other.m_waitTime)
    , m_enabled(other.m_enabled)
    , m_toolTipId(other.m_toolTipId)
    , m_animation(other.m_animation ? other.m_animation->CloneAnimation() : nullptr)
    , m_defaultSizeAbsolut(other.m_defaultSizeAbsolut)
    , m_defaultSizeRelativ(other.m_defaultSizeRelativ)
    , m_fitText(other.m_fitText)
{
}

GUIToolTippParam::~GUIToolTippParam() = default;

void GUIToolTippParam::Load(const XML::Node& node)
{
    LoadTextSource(node);
    node.GetAttribute(m_toolTipId, L"TOOLTIP_ID");
    // Kept for the comparison below: a set built from a node starts enabled, so there only an
    // ENABLE that turns it off counts as a change.
    const bool wasEnabled = m_enabled;
    node.GetAttribute(m_enabled, L"ENABLE");
    node.GetAttribute(m_waitTime, L"WAITTIMER");
    ReadSize(node, L"DEFAULT_SIZE_RELATIV", m_defaultSizeRelativ);
    ReadSize(node, L"DEFAULT_SIZE_ABSOLUT", m_defaultSizeAbsolut);
    node.GetAttribute(m_fitText, L"FIT_TEXT");
    std::wstring animation;
    if (node.GetAttribute(animation, L"ANIMATION")) {
        const GUISystem* system = m_owner != nullptr ? m_owner->GetGUISystem() : nullptr;
        m_animation = GetAnimationManagerOf(system)->CloneAnimation2D(animation);
    }
    if (m_enabled != wasEnabled)
        SignalEnableChanged.emit(m_owner, m_enabled);
}

} // namespace Engine
