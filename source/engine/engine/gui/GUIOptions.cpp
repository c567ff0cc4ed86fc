/*
 * Stores the options of a window and blends one set into another. Macros stamp out the plain
 * getters and setters, some of which also raise a change flag. Interpolate reads both ends through
 * the getters, captures the values that decide the flags, and then fills the members by a few
 * rules: numbers are mixed, switches are combined or change over at a point of the blend. Text
 * scaling and the text object come after that, because they work from members already blended.
 */
#include "engine/engine/gui/GUIOptions.h"

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUITextTooltipBase.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {

namespace {

// The blend rules of Interpolate. Below its switch point a rule combines both ends; from the
// switch point on it takes to's value.
bool Either(bool from, bool to, float t) { return t < 1.0f ? (from || to) : to; }
// Going from true to false this is false as soon as the blend starts, and going from false to true
// it stays false until t reaches 1.
bool Both(bool from, bool to, float t) { return t < 1.0f ? (from && to) : to; }
// Blending 6 to 3 gives 2, the shared bit, until t reaches 1 and then 3.
std::int32_t CommonBits(std::int32_t from, std::int32_t to, float t) { return t < 1.0f ? (from & to) : to; }
// From 2 to 6 at t 0.25 this gives 3. Nothing clamps t, so a value outside 0 to 1 runs past the
// ends.
float Mix(float from, float to, float t) { return from + (to - from) * t; }

// At exactly 0.5 the value is already to's. The result refers to one of the arguments, so a
// temporary passed in must not be used beyond the full expression.
template <class T>
const T& Near(const T& from, const T& to, float t)
{
    return t < 0.5f ? from : to;
}

// Holds from's value for the whole blend, for a value that changes over only at the end.
template <class T>
const T& Late(const T& from, const T& to, float t)
{
    return t < 1.0f ? from : to;
}

// A negative input layer stands for the layer.
float EffectiveEbeneInput(const GUIOptions& options)
{
    // Resolving the marker before the blend keeps it out of the arithmetic. With layer 4, input -1
    // and a target of 10, t 0.5 gives 7; mixing the raw -1 would give 4.5.
    const float input = options.GetEbeneInput(0);
    return input < 0.0f ? options.GetEbene(0) : input;
}

// Assigns when different, so an unchanged string or list keeps its storage.
template <class T>
void Assign(T& target, const T& value)
{
    if (!(target == value))
        target = value;
}

} // namespace

GUIOptions::GUIOptions() = default;
GUIOptions::GUIOptions(const GUIOptions& other) = default;
GUIOptions& GUIOptions::operator=(const GUIOptions& other) = default;
GUIOptions::~GUIOptions() = default;

// A derived class needs its own override, since this one copies only the GUIOptions part.
std::unique_ptr<Object> GUIOptions::Clone() const
{
    return std::make_unique<GUIOptions>(*this);
}

// The list is built on the first call, and callers then share a reference to that one object.
const GUIOptions::DrawStepList& GUIOptions::AllDrawSteps()
{
    static const DrawStepList s_steps{
        GUIDrawStep::PRE_WINDOW,     GUIDrawStep::WINDOW,         GUIDrawStep::POST_WINDOW,
        GUIDrawStep::PRE_BACKGROUND, GUIDrawStep::BACKGROUND,     GUIDrawStep::POST_BACKGROUND,
        GUIDrawStep::PRE_TEXTS,      GUIDrawStep::TEXTS,          GUIDrawStep::POST_TEXTS,
        GUIDrawStep::PRE_SUBWINDOWS, GUIDrawStep::SUBWINDOWS,     GUIDrawStep::POST_SUBWINDOWS,
    };
    return s_steps;
}

// Nothing is cached, so the result follows the display's current render rectangle. The engine must
// already have a display, as the pointer is used without a check.
GUIOptions::Vector GUIOptions::RenderResolution()
{
    const RECTANGLE<std::uint32_t> rect = MyEngine::Instance().GetDisplay()->GetRenderRect();
    return Vector(static_cast<float>(rect.GetWidth()), static_cast<float>(rect.GetHeight()));
}

// Options whose setters raise no flag.
#define VERDALUNE_OPTION(Type, Name, Member)                                \
    const Type& GUIOptions::Get##Name(std::uint32_t) const { return Member; } \
    void GUIOptions::Set##Name(const Type& value) { Member = value; }

// Options whose setters always raise their pair's changed flag.
#define VERDALUNE_OPTION_RAISING(Type, Name, Member, Pair)                   \
    const Type& GUIOptions::Get##Name(std::uint32_t) const { return Member; } \
    void GUIOptions::Set##Name(const Type& value)                             \
    {                                                                         \
        Member = value;                                                       \
        Raise(Change::Pair);                                                  \
    }

// Options whose setters raise their pair's changed flag when the value changes.
#define VERDALUNE_OPTION_RAISING_ON_CHANGE(Type, Name, Member, Pair)         \
    const Type& GUIOptions::Get##Name(std::uint32_t) const { return Member; } \
    void GUIOptions::Set##Name(const Type& value)                             \
    {                                                                         \
        if (!(Member == value))                                               \
            Raise(Change::Pair);                                              \
        Member = value;                                                       \
    }

// The getters ignore their step argument. A RAISING setter raises its flag even for an equal
// value, while RAISING_ON_CHANGE compares first and so has to do it before the member is
// overwritten. Enabled and TextAreaRel raise nothing when set here; Interpolate compares those two
// itself.
VERDALUNE_OPTION(bool, Visible, m_visible)
VERDALUNE_OPTION(bool, VisibleOnMoving, m_visibleOnMoving)
VERDALUNE_OPTION(bool, Enabled, m_enabled)
VERDALUNE_OPTION(bool, DrawSubwindows, m_drawSubwindows)
VERDALUNE_OPTION(bool, CheckPixels, m_checkPixels)
VERDALUNE_OPTION(bool, CanBringToFront, m_canBringToFront)
VERDALUNE_OPTION(bool, MouseMove, m_mouseMove)
VERDALUNE_OPTION(bool, MouseSize, m_mouseSize)
VERDALUNE_OPTION(bool, FreeMouseSize, m_freeMouseSize)
VERDALUNE_OPTION(float, MaxSizerDist, m_maxSizerDist)
VERDALUNE_OPTION(float, MaxSizerDistRel, m_maxSizerDistRel)
VERDALUNE_OPTION(bool, DrawInClientAreaOnly, m_drawInClientAreaOnly)
VERDALUNE_OPTION(std::int32_t, InputFlags, m_inputFlags)
VERDALUNE_OPTION(std::int32_t, FocusFlags, m_focusFlags)
VERDALUNE_OPTION(TriState::Enumeration, OverrideSetInputWindowOnDblOnly, m_overrideSetInputWindowOnDblOnly)
VERDALUNE_OPTION(TriState::Enumeration, OverrideVisibleForUser, m_overrideVisibleForUser)
VERDALUNE_OPTION_RAISING(float, Alpha, m_alpha, ALPHA)
VERDALUNE_OPTION_RAISING(GUIOptions::Color, Color, m_color, COLOR)
VERDALUNE_OPTION_RAISING_ON_CHANGE(bool, ModulateColorFromParent, m_modulateColorFromParent, COLOR)
VERDALUNE_OPTION_RAISING(bool, ModulateAlphaFromParent, m_modulateAlphaFromParent, ALPHA)
VERDALUNE_OPTION(bool, ModulateTextColor, m_modulateTextColor)
VERDALUNE_OPTION(bool, SetExtraPassColor, m_setExtraPassColor)
VERDALUNE_OPTION(GUIOptions::ColorMap, ExtraPassColor, m_extraPassColor)
VERDALUNE_OPTION(bool, ResetExtraPassColor, m_resetExtraPassColor)
VERDALUNE_OPTION(float, BlendInTime, m_blendInTime)
VERDALUNE_OPTION(float, BlendOutTime, m_blendOutTime)
VERDALUNE_OPTION(bool, PlayOnFocus, m_playOnFocus)
VERDALUNE_OPTION_RAISING(float, Ebene, m_ebene, LAYER)
VERDALUNE_OPTION_RAISING(float, EbeneInput, m_ebeneInput, LAYER)
VERDALUNE_OPTION(bool, DrawText, m_drawText)
VERDALUNE_OPTION(bool, CanChangeText, m_canChangeText)
VERDALUNE_OPTION_RAISING_ON_CHANGE(GUIScaleMode::Enumeration, TextScaleMode, m_textScaleMode, TEXT_AREA)
VERDALUNE_OPTION_RAISING_ON_CHANGE(bool, UseTextScaleRefSize, m_useTextScaleRefSize, TEXT_AREA)
VERDALUNE_OPTION(bool, SetTextIdOnInterpolate, m_setTextIdOnInterpolate)
VERDALUNE_OPTION(std::wstring, TextId, m_textId)
VERDALUNE_OPTION(bool, SetTextOnInterpolate, m_setTextOnInterpolate)
VERDALUNE_OPTION(std::wstring, Text, m_text)
VERDALUNE_OPTION(bool, InterpolateText, m_interpolateText)
VERDALUNE_OPTION(bool, FitShapeToText, m_fitShapeToText)
VERDALUNE_OPTION(QUAD<float>, TextAreaRel, m_textAreaRel)
VERDALUNE_OPTION(bool, UseFFD, m_useFFD)
VERDALUNE_OPTION(bool, UseFFDHQ, m_useFFDHQ)
VERDALUNE_OPTION(float, FFDMassMultiplier, m_ffdMassMultiplier)
VERDALUNE_OPTION(GUIDockType::Enumeration, DockType, m_dockType)
VERDALUNE_OPTION(RECTANGLE<float>, LayoutArea, m_layoutArea)
VERDALUNE_OPTION(bool, LayoutMinMax, m_layoutMinMax)
VERDALUNE_OPTION(float, MoverBlendVerh, m_moverBlendVerh)
VERDALUNE_OPTION(std::wstring, Time, m_time)
VERDALUNE_OPTION(std::int32_t, ActivateStencil, m_activateStencil)
VERDALUNE_OPTION(GUIOptions::DrawStepList, DrawSteps, m_drawSteps)
VERDALUNE_OPTION(bool, UpdateOnlyShownAnimations, m_updateOnlyShownAnimations)
VERDALUNE_OPTION(bool, VisibleOnLanguageOnly, m_visibleOnLanguageOnly)
VERDALUNE_OPTION(std::wstring, VisibleOnLanguage, m_visibleOnLanguage)
VERDALUNE_OPTION(bool, PropagateBlendgoalsToSubs, m_propagateBlendgoalsToSubs)

#undef VERDALUNE_OPTION
#undef VERDALUNE_OPTION_RAISING
#undef VERDALUNE_OPTION_RAISING_ON_CHANGE

GUIOptions::Vector GUIOptions::GetTextScaleRefSize(std::uint32_t step) const
{
    // While the use flag is off the stored size is kept but not returned, and the answer can
    // differ between two calls when the display changes.
    return GetUseTextScaleRefSize(step) ? m_textScaleRefSize : RenderResolution();
}

void GUIOptions::SetTextScaleRefSize(const Vector& size)
{
    // Compares the stored size and not what the getter returns, so a new size raises the flag even
    // while the display's size is in use.
    if (!(m_textScaleRefSize == size))
        Raise(Change::TEXT_AREA);
    m_textScaleRefSize = size;
}

const std::wstring& GUIOptions::GetSound(std::int32_t index, std::uint32_t) const
{
    static const std::wstring s_none;
    // A rejected index yields the static empty string, which outlives the call, so the returned
    // reference stays valid.
    return ValidSoundIndex(index) ? m_sounds[static_cast<std::size_t>(index)] : s_none;
}

void GUIOptions::SetSound(const std::wstring& name, std::int32_t index)
{
    // A rejected index is ignored without any notice to the caller.
    if (ValidSoundIndex(index))
        m_sounds[static_cast<std::size_t>(index)] = name;
}

// Makes this record the blend of the two ends at t. At t 1 the switches and lists are to's, but t
// 0 is not simply from, since some rules combine both ends from the start. With a null text the
// record is still blended in full and only the update of the text object is left out.
void GUIOptions::Interpolate(const GUIOptions& from, const GUIOptions& to, GUITextTooltipBase* text, float t)
{
    // What the change flags compare.
    const Color& fromColor = from.GetColor(0);
    const Color& toColor = to.GetColor(0);
    const float fromAlpha = from.GetAlpha(0);
    const float toAlpha = to.GetAlpha(0);
    const float fromEbene = from.GetEbene(0);
    const float toEbene = to.GetEbene(0);
    const float fromEbeneInput = EffectiveEbeneInput(from);
    const float toEbeneInput = EffectiveEbeneInput(to);
    const bool fromModulateColor = from.GetModulateColorFromParent(0);
    const bool toModulateColor = to.GetModulateColorFromParent(0);
    const bool fromModulateAlpha = from.GetModulateAlphaFromParent(0);
    const bool toModulateAlpha = to.GetModulateAlphaFromParent(0);

    // ENABLED is judged by this record's value before and after the blend, so the old value has to
    // be saved before it is overwritten.
    const bool wasEnabled = m_enabled;
    m_enabled = Both(from.GetEnabled(0), to.GetEnabled(0), t);

    // These three tests compare the two ends and not this record's old value, so their flags are
    // raised at every step of a blend between differing ends, even at t 0. Switching modulation by
    // the parent counts as a change of the colour or alpha itself.
    if (!(fromColor == toColor) || fromModulateColor != toModulateColor)
        Raise(Change::COLOR);
    if (fromAlpha != toAlpha || fromModulateAlpha != toModulateAlpha)
        Raise(Change::ALPHA);
    if (fromEbene != toEbene || fromEbeneInput != toEbeneInput)
        Raise(Change::LAYER);
    if (m_enabled != wasEnabled)
        Raise(Change::ENABLED);

    // A window going from visible to hidden stays visible until t reaches 1, and one going from
    // hidden to visible shows from the start, so the blend can be seen in both directions.
    m_visible = Either(from.GetVisible(0), to.GetVisible(0), t);
    m_visibleOnMoving = Either(from.GetVisibleOnMoving(0), to.GetVisibleOnMoving(0), t);
    m_drawSubwindows = Either(from.GetDrawSubwindows(0), to.GetDrawSubwindows(0), t);
    m_interpolateText = Either(from.GetInterpolateText(0), to.GetInterpolateText(0), t);
    m_checkPixels = Both(from.GetCheckPixels(0), to.GetCheckPixels(0), t);
    m_canBringToFront = Both(from.GetCanBringToFront(0), to.GetCanBringToFront(0), t);
    m_mouseMove = Both(from.GetMouseMove(0), to.GetMouseMove(0), t);
    m_mouseSize = Both(from.GetMouseSize(0), to.GetMouseSize(0), t);
    m_freeMouseSize = Both(from.GetFreeMouseSize(0), to.GetFreeMouseSize(0), t);
    m_drawInClientAreaOnly = Both(from.GetDrawInClientAreaOnly(0), to.GetDrawInClientAreaOnly(0), t);
    m_inputFlags = CommonBits(from.GetInputFlags(0), to.GetInputFlags(0), t);
    m_focusFlags = CommonBits(from.GetFocusFlags(0), to.GetFocusFlags(0), t);
    m_overrideSetInputWindowOnDblOnly =
        Late(from.GetOverrideSetInputWindowOnDblOnly(0), to.GetOverrideSetInputWindowOnDblOnly(0), t);
    // Taken from to at any t, without waiting for a switch point.
    Assign(m_time, to.GetTime(0));

    m_alpha = Mix(fromAlpha, toAlpha, t);
    // Weighting the ends separately gives to's finite components exactly at t 1, where the form
    // used by Mix can be off by a rounding.
    for (int component = 0; component < 4; ++component)
        m_color[component] = fromColor[component] * (1.0f - t) + toColor[component] * t;
    m_blendInTime = Mix(from.GetBlendInTime(0), to.GetBlendInTime(0), t);
    m_blendOutTime = Mix(from.GetBlendOutTime(0), to.GetBlendOutTime(0), t);
    m_ebene = Mix(fromEbene, toEbene, t);
    // With layers 2 and 6 and both inputs negative, t 0.5 stores 4 here, so the blended record
    // carries a definite input layer instead of the marker.
    m_ebeneInput = Mix(fromEbeneInput, toEbeneInput, t);
    m_maxSizerDist = Mix(from.GetMaxSizerDist(0), to.GetMaxSizerDist(0), t);
    m_maxSizerDistRel = Mix(from.GetMaxSizerDistRel(0), to.GetMaxSizerDistRel(0), t);
    m_ffdMassMultiplier = Mix(from.GetFFDMassMultiplier(0), to.GetFFDMassMultiplier(0), t);
    const RECTANGLE<float>& fromLayout = from.GetLayoutArea(0);
    const RECTANGLE<float>& toLayout = to.GetLayoutArea(0);
    m_layoutArea.L = Mix(fromLayout.L, toLayout.L, t);
    m_layoutArea.R = Mix(fromLayout.R, toLayout.R, t);
    m_layoutArea.T = Mix(fromLayout.T, toLayout.T, t);
    m_layoutArea.B = Mix(fromLayout.B, toLayout.B, t);
    m_moverBlendVerh = Mix(from.GetMoverBlendVerh(0), to.GetMoverBlendVerh(0), t);

    // The options below change over together at t 0.5, so a value and the switch that governs it,
    // such as m_text and m_setTextOnInterpolate, come from the same end.
    m_overrideVisibleForUser = Near(from.GetOverrideVisibleForUser(0), to.GetOverrideVisibleForUser(0), t);
    m_playOnFocus = Near(from.GetPlayOnFocus(0), to.GetPlayOnFocus(0), t);
    m_useFFD = Near(from.GetUseFFD(0), to.GetUseFFD(0), t);
    m_useFFDHQ = Near(from.GetUseFFDHQ(0), to.GetUseFFDHQ(0), t);
    m_modulateColorFromParent = Near(fromModulateColor, toModulateColor, t);
    m_modulateAlphaFromParent = Near(fromModulateAlpha, toModulateAlpha, t);
    m_drawText = Near(from.GetDrawText(0), to.GetDrawText(0), t);
    m_modulateTextColor = Near(from.GetModulateTextColor(0), to.GetModulateTextColor(0), t);
    m_dockType = Near(from.GetDockType(0), to.GetDockType(0), t);
    m_layoutMinMax = Near(from.GetLayoutMinMax(0), to.GetLayoutMinMax(0), t);
    m_canChangeText = Near(from.GetCanChangeText(0), to.GetCanChangeText(0), t);
    m_setTextIdOnInterpolate = Near(from.GetSetTextIdOnInterpolate(0), to.GetSetTextIdOnInterpolate(0), t);
    m_setTextOnInterpolate = Near(from.GetSetTextOnInterpolate(0), to.GetSetTextOnInterpolate(0), t);
    Assign(m_textId, Near(from.GetTextId(0), to.GetTextId(0), t));
    Assign(m_text, Near(from.GetText(0), to.GetText(0), t));
    m_fitShapeToText = Near(from.GetFitShapeToText(0), to.GetFitShapeToText(0), t);
    m_activateStencil = Near(from.GetActivateStencil(0), to.GetActivateStencil(0), t);
    Assign(m_drawSteps, Near(from.GetDrawSteps(0), to.GetDrawSteps(0), t));
    m_updateOnlyShownAnimations = Near(from.GetUpdateOnlyShownAnimations(0), to.GetUpdateOnlyShownAnimations(0), t);
    m_visibleOnLanguageOnly = Near(from.GetVisibleOnLanguageOnly(0), to.GetVisibleOnLanguageOnly(0), t);
    Assign(m_visibleOnLanguage, Near(from.GetVisibleOnLanguage(0), to.GetVisibleOnLanguage(0), t));
    m_setExtraPassColor = Near(from.GetSetExtraPassColor(0), to.GetSetExtraPassColor(0), t);
    m_resetExtraPassColor = Near(from.GetResetExtraPassColor(0), to.GetResetExtraPassColor(0), t);
    Assign(m_extraPassColor, Near(from.GetExtraPassColor(0), to.GetExtraPassColor(0), t));
    m_propagateBlendgoalsToSubs = Near(from.GetPropagateBlendgoalsToSubs(0), to.GetPropagateBlendgoalsToSubs(0), t);
    // m_sounds is indexed directly here, without ValidSoundIndex, so it must hold at least ENDE
    // entries.
    for (std::int32_t index = 0; index < GUIWindowFlag::ENDE; ++index)
        Assign(m_sounds[static_cast<std::size_t>(index)], Near(from.GetSound(index, 0), to.GetSound(index, 0), t));

    // Text scaling. Only ends whose reference size follows the display ask it.
    const GUIScaleMode::Enumeration modeBefore = m_textScaleMode;
    // Has to be read before the use flag changes below, because the getter depends on that flag;
    // read later, a switch between the display's size and a stored one would go unnoticed.
    const Vector sizeBefore = GetTextScaleRefSize(0);
    m_textScaleMode = Near(from.GetTextScaleMode(0), to.GetTextScaleMode(0), t);
    m_useTextScaleRefSize = Near(from.GetUseTextScaleRefSize(0), to.GetUseTextScaleRefSize(0), t);
    const Vector fromSize = from.GetTextScaleRefSize(0);
    const Vector toSize = to.GetTextScaleRefSize(0);
    // Blending from a 1600 by 1200 display to a fixed 800 by 600 stores 1200 by 900 at t 0.5,
    // which is in force because the use flag is to's by then. Below 0.5 the mixed size is stored
    // too, but the getter still answers with the display's.
    SetTextScaleRefSize(Vector(Mix(fromSize[0], toSize[0], t), Mix(fromSize[1], toSize[1], t)));
    // Compares the size in force, which also catches a change of the use flag; the setter above
    // sees only the stored size.
    if (m_textScaleMode != modeBefore || !(GetTextScaleRefSize(0) == sizeBefore))
        Raise(Change::TEXT_AREA);

    // Must be a copy: a reference would follow the assignment below and the comparison could never
    // find a difference.
    const QUAD<float> areaBefore = m_textAreaRel;
    const QUAD<float>& fromArea = from.GetTextAreaRel(0);
    const QUAD<float>& toArea = to.GetTextAreaRel(0);
    m_textAreaRel = fromArea + (toArea - fromArea) * t;
    if (!(m_textAreaRel == areaBefore))
        Raise(Change::TEXT_AREA);

    if (text != nullptr) {
        // Saved before the setters below replace it, since the reveal starts from the text shown
        // before this call.
        const std::wstring oldText = text->GetText();
        // Both setters work from the blended record, so they pass on from's text or ID below t 0.5
        // and to's from there on.
        if (GetSetTextOnInterpolate(0))
            text->SetText(GetText(0), false);
        if (GetSetTextIdOnInterpolate(0))
            text->SetTextId(GetTextId(0), false);
        // One end asking for interpolation is enough below t 1. The revealed text then replaces
        // what the setters above have just written; at t 1 this block is skipped and their text
        // stands.
        if (GetInterpolateText(0) && t < 1.0f) {
            if (to.GetSetTextOnInterpolate(0))
                text->SetText(RevealText(oldText, to.GetText(0), t), false);
            if (to.GetSetTextIdOnInterpolate(0)) {
                // The ID is set before GetText is called, so the reveal runs towards the text the
                // object holds for the new ID. When to sets both a text and an ID, this second
                // reveal is the one that remains.
                text->SetTextId(to.GetTextId(0), false);
                text->SetText(RevealText(oldText, text->GetText(), t), false);
            }
        }
    }

    // The comparison is strict, so at exactly 0.5 the name is still from's, whereas Near already
    // gives to's value there.
    const std::wstring& name = t > 0.5f ? to.GetName() : from.GetName();
    if (GetName() != name)
        SetName(name);
}

} // namespace Engine
