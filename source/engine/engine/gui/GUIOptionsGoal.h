/*
 * Declares an option block that stands in for GUIOptions wherever a caller asks for a window
 * option through the virtual getters. Beside the option values it keeps one array of inherit
 * records, indexed by the Field enumeration, and the record of an option decides whose value its
 * getter hands out. Loading fills values and records together, while copying carries both over, so
 * a clone resolves its options as its source does. The owner pointer gives the block the window to
 * ask when a record points at the window's options or at one of its named option goals. Sounds
 * share the same array, in a range behind the plain options.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/engine/gui/GUIGoalInherit.h"
#include "engine/engine/gui/GUIOptions.h"

namespace Engine {

// Only pointers to the window appear here, so the forward declaration is enough and keeps the
// window's header out of this one.
class GUIWindow;

// A named option block read from a window file; animation goals name one as their options. Each
// option takes its value from where its inherit record says (GUIGoalInherit): the goal's own
// value, the previous goal's options, the window's actual options or a named option goal of the
// window.
class GUIOptionsGoal : public GUIOptions {
public:
    // The inherit records: one per option, then one per sound slot (kSounds + GUIWindowFlag).
    enum Field : std::size_t {
        // The enumerators count from 0 and serve directly as indices into m_inherit, so VISIBLE is
        // record 0. A new option has to stand before kSounds, or its number would overlap the
        // sound range.
        VISIBLE,
        VISIBLE_ON_MOVING,
        ENABLED,
        DRAW_SUBWINDOWS,
        CHECK_PIXELS,
        CAN_BRING_TO_FRONT,
        MOUSE_MOVE,
        MOUSE_SIZE,
        FREE_MOUSE_SIZE,
        DRAW_IN_CLIENT_AREA_ONLY,
        // A three-way option, unlike the flags around it: its getter and setter use
        // TriState::Enumeration instead of bool.
        OVERRIDE_SETINPUTWINDOW_ON_DBL_ONLY,
        INPUT_FLAGS,
        FOCUS_FLAGS,
        ALPHA,
        COLOR,
        BLEND_IN_TIME,
        BLEND_OUT_TIME,
        PLAY_ON_FOCUS,
        EBENE,
        EBENE_INPUT,
        MODULATE_COLOR_FROM_PARENT,
        MODULATE_ALPHA_FROM_PARENT,
        DRAW_TEXT,
        MODULATE_TEXT_COLOR,
        OVERRIDE_VISIBLE_FOR_USER,
        USE_FFD,
        USE_FFD_HQ,
        MAX_SIZER_DIST,
        MAX_SIZER_DIST_REL,
        FFD_MASS_MULTIPLIER,
        DOCK_TYPE,
        LAYOUT_AREA,
        LAYOUT_MIN_MAX,
        TEXT_SCALE_MODE,
        // Flag and size have a record each, so a goal can own one of them and take the other from
        // elsewhere. The same split holds for the language, extra pass colour and text pairs
        // below.
        USE_TEXT_SCALE_REF_SIZE,
        TEXT_SCALE_REF_SIZE,
        SET_TEXT_ID_ON_INTERPOLATE,
        SET_TEXT_ON_INTERPOLATE,
        TEXT_ID,
        TEXT,
        INTERPOLATE_TEXT,
        FIT_SHAPE_TO_TEXT,
        TEXT_AREA_REL,
        MOVER_BLEND_VERH,
        CAN_CHANGE_TEXT,
        ACTIVATE_STENCIL,
        DRAW_STEPS,
        TIME,
        UPDATE_ONLY_SHOWN_ANIMATIONS,
        VISIBLE_ON_LANGUAGE_ONLY,
        VISIBLE_ON_LANGUAGE,
        SET_EXTRA_PASS_COLOR,
        RESET_EXTRA_PASS_COLOR,
        EXTRA_PASS_COLOR,
        PROPAGATE_BLENDGOALS_TO_SUBS,
        // First sound record. The 55 options before it take 0 to 54, so this is 55, and the sound
        // with index 3 uses record 58.
        kSounds,
        // The array size, not a record: the last usable index is one less. It grows by itself when
        // GUIWindowFlag gains entries before ENDE.
        kFieldCount = kSounds + static_cast<std::size_t>(GUIWindowFlag::ENDE)
    };

    // The defaults with every record ORG, then Load.
    GUIOptionsGoal(const XML::Node& node, GUIWindow* owner);
    // Options, change flags, owner and records.
    GUIOptionsGoal(const GUIOptionsGoal& other);
    // Defined out of line, like the other special members declared here.
    ~GUIOptionsGoal() override;

    // Returns a new object that the caller owns. The copy keeps the same owner window, so a clone
    // meant for another window needs SetOwnerWindow afterwards.
    std::unique_ptr<Object> Clone() const override;

    // "NAME"; "DEFAULT_INHERT" into every record; then each option key in a fixed order, each
    // making the records of what it sets ORG and followed by its "_INHERT" child. Malformed values
    // convert as the enumerations and numbers convert; nothing is logged, no flag is set.
    bool Load(const XML::Node& node) override;

    // The pattern for the getters below: the record of the option is looked up first, so the
    // returned reference may belong to another option block. Copy the value if it has to outlast a
    // change to that block or its lifetime.
    const bool& GetVisible(std::uint32_t step) const override;
    // The parameter types repeat those of GUIOptions exactly, since override demands it; that is
    // why even a bool arrives by reference.
    void SetVisible(const bool& visible) override;
    const bool& GetVisibleOnMoving(std::uint32_t step) const override;
    void SetVisibleOnMoving(const bool& visible) override;
    const bool& GetEnabled(std::uint32_t step) const override;
    void SetEnabled(const bool& enabled) override;
    const bool& GetDrawSubwindows(std::uint32_t step) const override;
    void SetDrawSubwindows(const bool& draw) override;
    const bool& GetCheckPixels(std::uint32_t step) const override;
    void SetCheckPixels(const bool& check) override;
    const bool& GetCanBringToFront(std::uint32_t step) const override;
    void SetCanBringToFront(const bool& can) override;
    const bool& GetMouseMove(std::uint32_t step) const override;
    void SetMouseMove(const bool& move) override;
    const bool& GetMouseSize(std::uint32_t step) const override;
    void SetMouseSize(const bool& size) override;
    const bool& GetFreeMouseSize(std::uint32_t step) const override;
    void SetFreeMouseSize(const bool& free) override;
    // The absolute and the relative distance have separate records and can come from different
    // sources.
    const float& GetMaxSizerDist(std::uint32_t step) const override;
    void SetMaxSizerDist(const float& pixels) override;
    const float& GetMaxSizerDistRel(std::uint32_t step) const override;
    void SetMaxSizerDistRel(const float& fraction) override;
    const bool& GetDrawInClientAreaOnly(std::uint32_t step) const override;
    void SetDrawInClientAreaOnly(const bool& clip) override;
    const std::int32_t& GetInputFlags(std::uint32_t step) const override;
    void SetInputFlags(const std::int32_t& flags) override;
    const std::int32_t& GetFocusFlags(std::uint32_t step) const override;
    void SetFocusFlags(const std::int32_t& flags) override;
    const TriState::Enumeration& GetOverrideSetInputWindowOnDblOnly(std::uint32_t step) const override;
    void SetOverrideSetInputWindowOnDblOnly(const TriState::Enumeration& state) override;
    const TriState::Enumeration& GetOverrideVisibleForUser(std::uint32_t step) const override;
    void SetOverrideVisibleForUser(const TriState::Enumeration& state) override;
    const float& GetAlpha(std::uint32_t step) const override;
    void SetAlpha(const float& alpha) override;
    const Color& GetColor(std::uint32_t step) const override;
    void SetColor(const Color& color) override;
    const bool& GetModulateColorFromParent(std::uint32_t step) const override;
    void SetModulateColorFromParent(const bool& modulate) override;
    const bool& GetModulateAlphaFromParent(std::uint32_t step) const override;
    void SetModulateAlphaFromParent(const bool& modulate) override;
    const bool& GetModulateTextColor(std::uint32_t step) const override;
    void SetModulateTextColor(const bool& modulate) override;
    // Whether a colour is set, which colours they are and whether they are reset are three options
    // with three records, so owning the flag does not make the colours the goal's own.
    const bool& GetSetExtraPassColor(std::uint32_t step) const override;
    void SetSetExtraPassColor(const bool& set) override;
    const ColorMap& GetExtraPassColor(std::uint32_t step) const override;
    void SetExtraPassColor(const ColorMap& colors) override;
    const bool& GetResetExtraPassColor(std::uint32_t step) const override;
    void SetResetExtraPassColor(const bool& reset) override;
    const float& GetBlendInTime(std::uint32_t step) const override;
    void SetBlendInTime(const float& seconds) override;
    const float& GetBlendOutTime(std::uint32_t step) const override;
    void SetBlendOutTime(const float& seconds) override;
    const bool& GetPlayOnFocus(std::uint32_t step) const override;
    void SetPlayOnFocus(const bool& play) override;
    const float& GetEbene(std::uint32_t step) const override;
    void SetEbene(const float& layer) override;
    const float& GetEbeneInput(std::uint32_t step) const override;
    void SetEbeneInput(const float& layer) override;
    const bool& GetDrawText(std::uint32_t step) const override;
    void SetDrawText(const bool& draw) override;
    const bool& GetCanChangeText(std::uint32_t step) const override;
    void SetCanChangeText(const bool& can) override;
    const GUIScaleMode::Enumeration& GetTextScaleMode(std::uint32_t step) const override;
    void SetTextScaleMode(const GUIScaleMode::Enumeration& mode) override;
    // GetTextScaleRefSize consults this option as well, so a change here can alter the size that
    // getter reports.
    const bool& GetUseTextScaleRefSize(std::uint32_t step) const override;
    void SetUseTextScaleRefSize(const bool& use) override;
    // The goal's own value is its effective size, its USE_TEXT_SCALE_REF_SIZE asked with step 0.
    Vector GetTextScaleRefSize(std::uint32_t step) const override;
    // Takes the plain size, whereas the getter may report a different, effective one; reading back
    // right after setting need not give the same value.
    void SetTextScaleRefSize(const Vector& size) override;
    const bool& GetSetTextIdOnInterpolate(std::uint32_t step) const override;
    void SetSetTextIdOnInterpolate(const bool& set) override;
    // The text id and the literal text are independent options, each with its own flag for setting
    // it during interpolation.
    const std::wstring& GetTextId(std::uint32_t step) const override;
    void SetTextId(const std::wstring& id) override;
    const bool& GetSetTextOnInterpolate(std::uint32_t step) const override;
    void SetSetTextOnInterpolate(const bool& set) override;
    const std::wstring& GetText(std::uint32_t step) const override;
    void SetText(const std::wstring& text) override;
    const bool& GetInterpolateText(std::uint32_t step) const override;
    void SetInterpolateText(const bool& interpolate) override;
    const bool& GetFitShapeToText(std::uint32_t step) const override;
    void SetFitShapeToText(const bool& fit) override;
    const QUAD<float>& GetTextAreaRel(std::uint32_t step) const override;
    void SetTextAreaRel(const QUAD<float>& area) override;
    const bool& GetUseFFD(std::uint32_t step) const override;
    void SetUseFFD(const bool& use) override;
    const bool& GetUseFFDHQ(std::uint32_t step) const override;
    void SetUseFFDHQ(const bool& use) override;
    const float& GetFFDMassMultiplier(std::uint32_t step) const override;
    void SetFFDMassMultiplier(const float& multiplier) override;
    const GUIDockType::Enumeration& GetDockType(std::uint32_t step) const override;
    void SetDockType(const GUIDockType::Enumeration& dock) override;
    const RECTANGLE<float>& GetLayoutArea(std::uint32_t step) const override;
    void SetLayoutArea(const RECTANGLE<float>& area) override;
    const bool& GetLayoutMinMax(std::uint32_t step) const override;
    void SetLayoutMinMax(const bool& clamp) override;
    const float& GetMoverBlendVerh(std::uint32_t step) const override;
    void SetMoverBlendVerh(const float& weight) override;
    const std::wstring& GetTime(std::uint32_t step) const override;
    void SetTime(const std::wstring& measure) override;
    const std::int32_t& GetActivateStencil(std::uint32_t step) const override;
    void SetActivateStencil(const std::int32_t& steps) override;
    const DrawStepList& GetDrawSteps(std::uint32_t step) const override;
    void SetDrawSteps(const DrawStepList& steps) override;
    const bool& GetUpdateOnlyShownAnimations(std::uint32_t step) const override;
    void SetUpdateOnlyShownAnimations(const bool& only) override;
    // The flag and the language name below it resolve separately through their own records.
    const bool& GetVisibleOnLanguageOnly(std::uint32_t step) const override;
    void SetVisibleOnLanguageOnly(const bool& only) override;
    const std::wstring& GetVisibleOnLanguage(std::uint32_t step) const override;
    void SetVisibleOnLanguage(const std::wstring& language) override;
    const bool& GetPropagateBlendgoalsToSubs(std::uint32_t step) const override;
    void SetPropagateBlendgoalsToSubs(const bool& propagate) override;
    // The index picks both the name and its record; a resolved name is the other block's sound
    // of the same index.
    const std::wstring& GetSound(std::int32_t index, std::uint32_t step) const override;
    // The argument order is the reverse of GetSound's: name first, index second. The index follows
    // the same numbering.
    void SetSound(const std::wstring& name, std::int32_t index) override;

    // The array access is unchecked, so the field must be below kFieldCount. For a sound, pass
    // kSounds plus its index.
    const GUIGoalInherit& GetInherit(Field field) const { return m_inherit[field]; }
    // Writable access, for changing where an option comes from without touching the stored value.
    GUIGoalInherit& GetInherit(Field field) { return m_inherit[field]; }
    // Hands out the pointer as stored; the caller gets no share in the window's lifetime.
    GUIWindow* GetOwnerWindow() const { return m_owner; }
    // Only the pointer changes. Values and records stay, so records that refer to the window
    // resolve against the new one from then on.
    void SetOwnerWindow(GUIWindow* owner) { m_owner = owner; }

private:
    // Turns the option into the goal's own by changing the source alone; the rest of the record is
    // left as it was.
    void MakeOwn(Field field) { m_inherit[field].source = GUIGoalSource::ORG; }
    // Maps a sound index to its record. The index must lie from 0 up to, but not including,
    // GUIWindowFlag::ENDE; nothing here checks it.
    static Field SoundField(std::int32_t index)
    {
        // The result usually has no enumerator of its own. That is valid because Field has
        // std::size_t as its fixed underlying type.
        return static_cast<Field>(kSounds + static_cast<std::size_t>(index));
    }

    // A plain pointer that does not keep the window alive, so the window has to outlast every
    // lookup made through it.
    GUIWindow* m_owner;
    // One record per option and sound, held in place, so copying the block copies them all without
    // shared state.
    std::array<GUIGoalInherit, kFieldCount> m_inherit;
};

} // namespace Engine
