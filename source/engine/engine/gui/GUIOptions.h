#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/EnumNames.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/TriState.h"

namespace Engine {

class GUITextTooltipBase;

// How cursor input and focus travel through a window (a flag set).
struct GUIEventPropagation : EnumNames<GUIEventPropagation> {
    ENGINE_ENUM_MEMBERS(NORMAL = 0, TO_PARENT = 1, IGNORE_THIS = 2, IGNORE_SUBS = 4);
};

// Where a window docks into its parent's free layout area.
struct GUIDockType : EnumNames<GUIDockType> {
    ENGINE_ENUM_MEMBERS(NONE, LEFT, RIGHT, TOP, BOTTOM, FILL);
};

// How a window's text scales with its text area against the reference size.
struct GUIScaleMode : EnumNames<GUIScaleMode> {
    ENGINE_ENUM_MEMBERS(NONE, X, Y, MINIMUM, MAXIMUM, AVERAGE, SEPARATE, FIT);
};

// The steps a window runs when it is drawn (a flag set). The twelve single steps are the powers
// of two; the ALL_ members are their unions.
struct GUIDrawStep : EnumNames<GUIDrawStep> {
    ENGINE_ENUM_MEMBERS(PRE_WINDOW = 1, WINDOW = 2, POST_WINDOW = 4, ALL_WINDOW = 7, PRE_BACKGROUND = 8,
                        BACKGROUND = 16, POST_BACKGROUND = 32, ALL_BACKGROUND = 56, PRE_TEXTS = 64, TEXTS = 128,
                        POST_TEXTS = 256, ALL_TEXTS = 448, PRE_SUBWINDOWS = 512, SUBWINDOWS = 1024,
                        POST_SUBWINDOWS = 2048, ALL_SUBWINDOWS = 3584, ALL = 4095);
};

// The window events that play a sound; ENDE is the number of sound slots.
struct GUIWindowFlag : EnumNames<GUIWindowFlag> {
    ENGINE_ENUM_MEMBERS(VISIBLE, MOVE, CLICK_ACTION1, CLICK_ACTION2, ENDE);
};

// The option block of a window state: every setting of a window that is neither its shape, its
// texture layers nor its text content. The window's actual state, the copy taken when a blend
// starts and every plain state hold one; option goals (GUIOptionsGoal) derive from it and may
// take each option from another state of the window.
//
// The getters take the step count of goal inheritance (0 from every caller outside it); a plain
// block ignores it. Code that acts on an option reads it through the getter, so a goal's
// inheritance applies wherever an option is read.
//
// Change flags hand option changes over to the window, in five pairs. A dirty flag says that a
// value the window built from this block must be recomputed (a new block has all five set); a
// changed flag says that the value changed since the window last looked. The setters and
// Interpolate only ever raise changed flags; the window reads and clears both kinds.
class GUIOptions : public NamedObject {
public:
    using Vector = cml::vector2f;
    using Color = cml::vector4f;
    using ColorMap = std::map<std::wstring, Color, std::less<>>;
    using DrawStepList = std::vector<GUIDrawStep::Enumeration>;
    using SoundNames = std::array<std::wstring, GUIWindowFlag::ENDE>;

    enum class Change : std::uint8_t { COLOR, ALPHA, LAYER, ENABLED, TEXT_AREA, COUNT };
    static constexpr std::size_t kChangeCount = static_cast<std::size_t>(Change::COUNT);

    // The defaults of every option, named by the block's object id.
    GUIOptions();
    // Every option and every change flag; the copy has an id of its own.
    GUIOptions(const GUIOptions& other);
    GUIOptions& operator=(const GUIOptions& other);
    ~GUIOptions() override;

    std::unique_ptr<Object> Clone() const override;

    // The twelve single draw steps in ascending order, PRE_WINDOW to POST_SUBWINDOWS.
    static const DrawStepList& AllDrawSteps();

    virtual const bool& GetVisible(std::uint32_t step) const;
    virtual void SetVisible(const bool& visible);
    virtual const bool& GetVisibleOnMoving(std::uint32_t step) const;
    virtual void SetVisibleOnMoving(const bool& visible);
    virtual const bool& GetEnabled(std::uint32_t step) const;
    virtual void SetEnabled(const bool& enabled);
    virtual const bool& GetDrawSubwindows(std::uint32_t step) const;
    virtual void SetDrawSubwindows(const bool& draw);
    virtual const bool& GetCheckPixels(std::uint32_t step) const;
    virtual void SetCheckPixels(const bool& check);
    virtual const bool& GetCanBringToFront(std::uint32_t step) const;
    virtual void SetCanBringToFront(const bool& can);
    virtual const bool& GetMouseMove(std::uint32_t step) const;
    virtual void SetMouseMove(const bool& move);
    virtual const bool& GetMouseSize(std::uint32_t step) const;
    virtual void SetMouseSize(const bool& size);
    virtual const bool& GetFreeMouseSize(std::uint32_t step) const;
    virtual void SetFreeMouseSize(const bool& free);
    virtual const float& GetMaxSizerDist(std::uint32_t step) const;
    virtual void SetMaxSizerDist(const float& pixels);
    virtual const float& GetMaxSizerDistRel(std::uint32_t step) const;
    virtual void SetMaxSizerDistRel(const float& fraction);
    virtual const bool& GetDrawInClientAreaOnly(std::uint32_t step) const;
    virtual void SetDrawInClientAreaOnly(const bool& clip);
    // GUIEventPropagation flag sets.
    virtual const std::int32_t& GetInputFlags(std::uint32_t step) const;
    virtual void SetInputFlags(const std::int32_t& flags);
    virtual const std::int32_t& GetFocusFlags(std::uint32_t step) const;
    virtual void SetFocusFlags(const std::int32_t& flags);
    virtual const TriState::Enumeration& GetOverrideSetInputWindowOnDblOnly(std::uint32_t step) const;
    virtual void SetOverrideSetInputWindowOnDblOnly(const TriState::Enumeration& state);
    virtual const TriState::Enumeration& GetOverrideVisibleForUser(std::uint32_t step) const;
    virtual void SetOverrideVisibleForUser(const TriState::Enumeration& state);
    virtual const float& GetAlpha(std::uint32_t step) const;
    virtual void SetAlpha(const float& alpha);
    virtual const Color& GetColor(std::uint32_t step) const;
    virtual void SetColor(const Color& color);
    virtual const bool& GetModulateColorFromParent(std::uint32_t step) const;
    virtual void SetModulateColorFromParent(const bool& modulate);
    virtual const bool& GetModulateAlphaFromParent(std::uint32_t step) const;
    virtual void SetModulateAlphaFromParent(const bool& modulate);
    virtual const bool& GetModulateTextColor(std::uint32_t step) const;
    virtual void SetModulateTextColor(const bool& modulate);
    virtual const bool& GetSetExtraPassColor(std::uint32_t step) const;
    virtual void SetSetExtraPassColor(const bool& set);
    virtual const ColorMap& GetExtraPassColor(std::uint32_t step) const;
    virtual void SetExtraPassColor(const ColorMap& colors);
    virtual const bool& GetResetExtraPassColor(std::uint32_t step) const;
    virtual void SetResetExtraPassColor(const bool& reset);
    virtual const float& GetBlendInTime(std::uint32_t step) const;
    virtual void SetBlendInTime(const float& seconds);
    virtual const float& GetBlendOutTime(std::uint32_t step) const;
    virtual void SetBlendOutTime(const float& seconds);
    virtual const bool& GetPlayOnFocus(std::uint32_t step) const;
    virtual void SetPlayOnFocus(const bool& play);
    virtual const float& GetEbene(std::uint32_t step) const;
    virtual void SetEbene(const float& layer);
    // Negative: the input order follows EBENE.
    virtual const float& GetEbeneInput(std::uint32_t step) const;
    virtual void SetEbeneInput(const float& layer);
    virtual const bool& GetDrawText(std::uint32_t step) const;
    virtual void SetDrawText(const bool& draw);
    virtual const bool& GetCanChangeText(std::uint32_t step) const;
    virtual void SetCanChangeText(const bool& can);
    virtual const GUIScaleMode::Enumeration& GetTextScaleMode(std::uint32_t step) const;
    virtual void SetTextScaleMode(const GUIScaleMode::Enumeration& mode);
    virtual const bool& GetUseTextScaleRefSize(std::uint32_t step) const;
    virtual void SetUseTextScaleRefSize(const bool& use);
    // The effective reference size: the stored one while USE_TEXT_SCALE_REF_SIZE is on, else the
    // render resolution of the engine's display (which must exist then).
    virtual Vector GetTextScaleRefSize(std::uint32_t step) const;
    virtual void SetTextScaleRefSize(const Vector& size);
    virtual const bool& GetSetTextIdOnInterpolate(std::uint32_t step) const;
    virtual void SetSetTextIdOnInterpolate(const bool& set);
    virtual const std::wstring& GetTextId(std::uint32_t step) const;
    virtual void SetTextId(const std::wstring& id);
    virtual const bool& GetSetTextOnInterpolate(std::uint32_t step) const;
    virtual void SetSetTextOnInterpolate(const bool& set);
    virtual const std::wstring& GetText(std::uint32_t step) const;
    virtual void SetText(const std::wstring& text);
    virtual const bool& GetInterpolateText(std::uint32_t step) const;
    virtual void SetInterpolateText(const bool& interpolate);
    virtual const bool& GetFitShapeToText(std::uint32_t step) const;
    virtual void SetFitShapeToText(const bool& fit);
    virtual const QUAD<float>& GetTextAreaRel(std::uint32_t step) const;
    virtual void SetTextAreaRel(const QUAD<float>& area);
    virtual const bool& GetUseFFD(std::uint32_t step) const;
    virtual void SetUseFFD(const bool& use);
    virtual const bool& GetUseFFDHQ(std::uint32_t step) const;
    virtual void SetUseFFDHQ(const bool& use);
    virtual const float& GetFFDMassMultiplier(std::uint32_t step) const;
    virtual void SetFFDMassMultiplier(const float& multiplier);
    virtual const GUIDockType::Enumeration& GetDockType(std::uint32_t step) const;
    virtual void SetDockType(const GUIDockType::Enumeration& dock);
    virtual const RECTANGLE<float>& GetLayoutArea(std::uint32_t step) const;
    virtual void SetLayoutArea(const RECTANGLE<float>& area);
    virtual const bool& GetLayoutMinMax(std::uint32_t step) const;
    virtual void SetLayoutMinMax(const bool& clamp);
    // The weight of the window's animators; 0 switches them off.
    virtual const float& GetMoverBlendVerh(std::uint32_t step) const;
    virtual void SetMoverBlendVerh(const float& weight);
    virtual const std::wstring& GetTime(std::uint32_t step) const;
    virtual void SetTime(const std::wstring& measure);
    // A GUIDrawStep flag set.
    virtual const std::int32_t& GetActivateStencil(std::uint32_t step) const;
    virtual void SetActivateStencil(const std::int32_t& steps);
    virtual const DrawStepList& GetDrawSteps(std::uint32_t step) const;
    virtual void SetDrawSteps(const DrawStepList& steps);
    virtual const bool& GetUpdateOnlyShownAnimations(std::uint32_t step) const;
    virtual void SetUpdateOnlyShownAnimations(const bool& only);
    virtual const bool& GetVisibleOnLanguageOnly(std::uint32_t step) const;
    virtual void SetVisibleOnLanguageOnly(const bool& only);
    virtual const std::wstring& GetVisibleOnLanguage(std::uint32_t step) const;
    virtual void SetVisibleOnLanguage(const std::wstring& language);
    virtual const bool& GetPropagateBlendgoalsToSubs(std::uint32_t step) const;
    virtual void SetPropagateBlendgoalsToSubs(const bool& propagate);
    // Sound cue names by GUIWindowFlag (VISIBLE to CLICK_ACTION2). An index outside them reads
    // an empty name and sets nothing.
    virtual const std::wstring& GetSound(std::int32_t index, std::uint32_t step) const;
    virtual void SetSound(const std::wstring& name, std::int32_t index);

    // This block becomes the blend of the two at t, both read through their getters with step 0;
    // with a text, the window's text follows the result's text options.
    void Interpolate(const GUIOptions& from, const GUIOptions& to, GUITextTooltipBase* text, float t);

    bool IsDirty(Change pair) const { return m_dirty[Index(pair)]; }
    void SetDirty(Change pair, bool dirty) { m_dirty[Index(pair)] = dirty; }
    bool IsChanged(Change pair) const { return m_changed[Index(pair)]; }
    void SetChanged(Change pair, bool changed) { m_changed[Index(pair)] = changed; }

    // The TEXT_SCALE_REF_SIZE as stored, whatever USE_TEXT_SCALE_REF_SIZE says.
    const Vector& GetStoredTextScaleRefSize() const { return m_textScaleRefSize; }
    // The render resolution of the engine's display.
    static Vector RenderResolution();

protected:
    static constexpr std::size_t Index(Change pair) { return static_cast<std::size_t>(pair); }
    static constexpr std::array<bool, kChangeCount> AllDirty()
    {
        std::array<bool, kChangeCount> dirty{};
        dirty.fill(true);
        return dirty;
    }
    static bool ValidSoundIndex(std::int32_t index) { return index >= 0 && index < GUIWindowFlag::ENDE; }
    void Raise(Change pair) { m_changed[Index(pair)] = true; }

    // A new block has every pair dirty.
    std::array<bool, kChangeCount> m_dirty = AllDirty();
    std::array<bool, kChangeCount> m_changed{};

    bool m_visible = true;
    bool m_visibleOnMoving = false;
    bool m_enabled = true;
    bool m_drawSubwindows = true;
    bool m_checkPixels = false;
    bool m_canBringToFront = false;
    bool m_mouseMove = false;
    bool m_mouseSize = false;
    bool m_freeMouseSize = false;
    bool m_drawInClientAreaOnly = false;
    TriState::Enumeration m_overrideVisibleForUser = TriState::T_NONE;
    TriState::Enumeration m_overrideSetInputWindowOnDblOnly = TriState::T_NONE;
    std::int32_t m_inputFlags = GUIEventPropagation::IGNORE_THIS;
    std::int32_t m_focusFlags = GUIEventPropagation::IGNORE_THIS;
    float m_alpha = 1.0f;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_blendInTime = 0.25f;
    float m_blendOutTime = 0.125f;
    bool m_playOnFocus = false;
    float m_ebene = 0.0f;
    float m_ebeneInput = -1.0f;
    bool m_modulateColorFromParent = false;
    bool m_modulateAlphaFromParent = true;
    bool m_drawText = false;
    bool m_modulateTextColor = true;
    bool m_useFFD = true;
    bool m_useFFDHQ = true;
    float m_maxSizerDist = 50.0f;
    float m_maxSizerDistRel = 0.1f;
    float m_ffdMassMultiplier = 0.0f;
    GUIDockType::Enumeration m_dockType = GUIDockType::NONE;
    RECTANGLE<float> m_layoutArea{0.0f, 0.0f, 1.0f, 1.0f};
    bool m_layoutMinMax = false;
    GUIScaleMode::Enumeration m_textScaleMode = GUIScaleMode::NONE;
    bool m_useTextScaleRefSize = false;
    Vector m_textScaleRefSize{0.0f, 0.0f};
    bool m_setTextIdOnInterpolate = false;
    bool m_setTextOnInterpolate = false;
    std::wstring m_textId;
    std::wstring m_text;
    bool m_interpolateText = false;
    bool m_fitShapeToText = false;
    QUAD<float> m_textAreaRel{RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f)};
    float m_moverBlendVerh = 1.0f;
    bool m_canChangeText = false;
    std::int32_t m_activateStencil = GUIDrawStep::ALL_SUBWINDOWS;
    DrawStepList m_drawSteps = AllDrawSteps();
    std::wstring m_time;
    bool m_updateOnlyShownAnimations = false;
    bool m_visibleOnLanguageOnly = false;
    std::wstring m_visibleOnLanguage;
    bool m_setExtraPassColor = false;
    bool m_resetExtraPassColor = false;
    ColorMap m_extraPassColor;
    bool m_propagateBlendgoalsToSubs = false;
    SoundNames m_sounds;
};

} // namespace Engine
