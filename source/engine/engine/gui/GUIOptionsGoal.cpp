/*
 * Fills a window's option goal from an XML node and answers each option either with the goal's own
 * value or with that of another state of the window. Loading indexes the node once, then goes
 * through the option names, storing the values it finds and filling one inheritance record per
 * option. Afterwards a getter passes the owner window, the option's record, the running step count
 * and its own value to GoalResolution, which picks the block that answers. A setter first marks
 * the option as the goal's own and then leaves storing to GUIOptions. Loading depends on its
 * order: shared defaults come before single options, and where two names touch one option the
 * later one wins.
 */
#include "engine/engine/gui/GUIOptionsGoal.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/foundation/ValueText.h"
#include "engine/engine/gui/internal/GoalResolution.h"

namespace Engine {

namespace {

// The policy type that the getters below pass to GoalResolution as a template argument. It tells
// the generic resolution which block type to read and how to reach such a block, through a state
// or by a goal's name.
struct OptionsKind {
    using Block = GUIOptions;
    // The option block of a state; a state without one (none yet) leaves the goal's own value.
    template <class State>
    static const GUIOptions* FromState(const State& state)
    {
        return state.GetOptions(0);
    }
    static const GUIOptions* Named(const GUIWindow& window, const std::wstring& name)
    {
        return window.FindOptionsGoal(name);
    }
};

// The draw steps that an ALL_ name stands for, in ascending order.
constexpr std::array kDrawStepGroups{
    std::pair{L"ALL_WINDOW", GUIDrawStep::ALL_WINDOW},       std::pair{L"ALL_BACKGROUND", GUIDrawStep::ALL_BACKGROUND},
    std::pair{L"ALL_TEXTS", GUIDrawStep::ALL_TEXTS},         std::pair{L"ALL_SUBWINDOWS", GUIDrawStep::ALL_SUBWINDOWS},
    std::pair{L"ALL", GUIDrawStep::ALL},
};

// Each word by its name; the ALL_ names append their single steps. Numbers, sums included, are
// appended as they convert.
GUIOptions::DrawStepList ReadDrawSteps(const std::wstring& text)
{
    // The result keeps the order of the text and drops no duplicates: "TEXTS ALL_WINDOW" gives
    // TEXTS, PRE_WINDOW, WINDOW, POST_WINDOW, and "WINDOW ALL_WINDOW" holds WINDOW twice.
    GUIOptions::DrawStepList steps;
    for (const std::wstring& word : SplitString(text, L' ')) {
        std::int32_t group = 0;
        for (const auto& [name, bits] : kDrawStepGroups) {
            if (word == name)
                group = bits;
        }
        // No group has an empty bit set, so 0 can stand for "not a group name". Such a word
        // becomes exactly one entry.
        if (group == 0) {
            steps.push_back(GUIDrawStep::FromString(word));
            continue;
        }
        // AllDrawSteps is ascending, so a group expands in ascending order too. ALL_TEXTS is 448 =
        // 64 + 128 + 256 and therefore appends PRE_TEXTS, TEXTS and POST_TEXTS.
        for (GUIDrawStep::Enumeration single : GUIOptions::AllDrawSteps()) {
            if ((group & single) != 0)
                steps.push_back(single);
        }
    }
    return steps;
}

// The attributes and the readable children of a goal node by name, each name's first, found
// with one pass over the node: a goal reads some 120 names, and a name asked of the node itself
// costs a walk over its attributes or children.
class NodeIndex {
public:
    // The index stores views of the names and pointers to the attributes and children, not copies.
    // The node must stay alive and unchanged for as long as the index is used; in Load both last
    // for the one call.
    explicit NodeIndex(const XML::Node& node)
    {
        m_attributes.reserve(node.GetAttributes().size());
        for (const XML::Attribute& attribute : node.GetAttributes())
            m_attributes.emplace_back(attribute.GetName(), &attribute);
        for (const XML::Node& child : node.GetChildNodes()) {
            // Unreadable children are left out before sorting, so one of them cannot hide a
            // readable child of the same name further on.
            if (child.IsReadable())
                m_children.emplace_back(child.GetName(), &child);
        }
        Sort(m_attributes);
        Sort(m_children);
    }

    const XML::Attribute* Attribute(std::wstring_view name) const { return Find(m_attributes, name); }
    const XML::Node* Child(std::wstring_view name) const { return Find(m_children, name); }

private:
    template <class T>
    using Entries = std::vector<std::pair<std::wstring_view, const T*>>;

    template <class T>
    static void Sort(Entries<T>& entries)
    {
        // Stable: of equal names the first in the node comes first.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    template <class T>
    static const T* Find(const Entries<T>& entries, std::wstring_view name)
    {
        // lower_bound stops at the first entry whose name is not less than the one sought, which
        // after the stable sort is the earliest of its name in the node. Children B, A, A are
        // sorted to A, A, B, and a search for A yields the node's second child. A search past the
        // end or one that stops at a different name gives null, which Load takes as "not written".
        const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                            [](const auto& entry, std::wstring_view key) { return entry.first < key; });
        return found != entries.end() && found->first == name ? found->second : nullptr;
    }

    Entries<XML::Attribute> m_attributes;
    Entries<XML::Node> m_children;
};

} // namespace

// The base block has its defaults before Load runs, so an option that the node does not mention
// keeps the default of GUIOptions. The result of Load is not looked at.
GUIOptionsGoal::GUIOptionsGoal(const XML::Node& node, GUIWindow* owner)
    : m_owner(owner)
{
    Load(node);
}

// A memberwise copy on top of the GUIOptions copy: the inheritance records come along, and the
// copy refers to the same owner window, against which its getters resolve.
GUIOptionsGoal::GUIOptionsGoal(const GUIOptionsGoal& other) = default;
GUIOptionsGoal::~GUIOptionsGoal() = default;

// Makes a full goal, so a clone taken through a base pointer still inherits its options instead of
// shrinking to a plain block.
std::unique_ptr<Object> GUIOptionsGoal::Clone() const
{
    return std::make_unique<GUIOptionsGoal>(*this);
}

// Values go straight into the members and not through the setters, so storing them does not raise
// the changed flags as a setter would. Options without a key are left as they are, which means a
// second Load adds to the first and does not start from the defaults. The result is true whatever
// the node contains.
bool GUIOptionsGoal::Load(const XML::Node& node)
{
    const NodeIndex index(node);
    // What Object::Load reads, without another walk over the attributes.
    if (const XML::Attribute* name = index.Attribute(L"NAME"))
        SetName(name->GetText());
    const auto inherit = [&index](GUIGoalInherit& record, std::wstring_view childName) {
        if (const XML::Node* child = index.Child(childName))
            record.Load(*child);
    };
    // Goes into every record before any single option is read. Moved further down, it would be
    // loaded over the records that the options' own values and inherit children have already set.
    if (const XML::Node* defaults = index.Child(L"DEFAULT_INHERT")) {
        for (GUIGoalInherit& record : m_inherit)
            record.Load(*defaults);
    }

    // The inherit child of a key: "<key>_INHERT".
    const auto inheritOf = [&](std::wstring_view keyName, Field field) {
        constexpr std::wstring_view kSuffix = L"_INHERT";
        // The longest key has 35 characters.
        std::array<wchar_t, 64> childName{};
        // The suffix takes 7 of the 64 places, so names of up to 57 characters fit; the longest
        // needs 35 + 7 = 42. A longer name would skip its inherit child without a message, so the
        // buffer has to grow with such a key. Building the name here spares a string allocation
        // for each key.
        if (keyName.size() + kSuffix.size() > childName.size())
            return;
        const auto end =
            std::copy(kSuffix.begin(), kSuffix.end(), std::copy(keyName.begin(), keyName.end(), childName.begin()));
        const auto length = static_cast<std::size_t>(end - childName.begin());
        inherit(m_inherit[field], std::wstring_view(childName.data(), length));
    };
    // One attribute key: when present, store(text) and the field becomes the goal's own; then the
    // field's inherit child.
    const auto key = [&](std::wstring_view name, Field field, auto&& store) {
        // The order is value, MakeOwn, inherit child. With both ALPHA="0.5" and an ALPHA_INHERT
        // child, m_alpha becomes 0.5 and the option the goal's own, and only then does the child
        // load into the same record. The child is looked for even when the attribute is absent, so
        // an option can inherit without having a value here.
        if (const XML::Attribute* attribute = index.Attribute(name)) {
            store(attribute->GetText());
            MakeOwn(field);
        }
        inheritOf(name, field);
    };
    // The same for a key written as a child node.
    const auto childKey = [&](std::wstring_view name, Field field, auto&& load) {
        if (const XML::Node* child = index.Child(name)) {
            load(*child);
            MakeOwn(field);
        }
        inheritOf(name, field);
    };
    // Builds the store step for members that XML::FromText can convert. The inner lambda refers to
    // the member itself, not to the parameter of the outer one, so it remains valid after the
    // outer call has returned.
    const auto value = [](auto& member) {
        return [&member](const std::wstring& text) { XML::FromText(text, member); };
    };
    // Tri-state options are written by name and need the enumeration's own conversion.
    const auto tri = [](TriState::Enumeration& member) {
        return [&member](const std::wstring& text) { member = TriState::FromString(text); };
    };

    key(L"VISIBLE", VISIBLE, value(m_visible));
    key(L"OVERRIDE_VISIBLE_FOR_USER", OVERRIDE_VISIBLE_FOR_USER, tri(m_overrideVisibleForUser));
    key(L"VISIBLE_ON_LANGUAGE_ONLY", VISIBLE_ON_LANGUAGE_ONLY, value(m_visibleOnLanguageOnly));
    key(L"VISIBLE_ON_LANGUAGE", VISIBLE_ON_LANGUAGE, value(m_visibleOnLanguage));
    key(L"VISIBLE_ON_MOVING", VISIBLE_ON_MOVING, value(m_visibleOnMoving));
    key(L"ENABLED", ENABLED, value(m_enabled));
    key(L"DRAW_SUBWINDOWS", DRAW_SUBWINDOWS, value(m_drawSubwindows));
    key(L"CHECK_PIXELS", CHECK_PIXELS, value(m_checkPixels));
    key(L"CAN_BRING_TO_FRONT", CAN_BRING_TO_FRONT, value(m_canBringToFront));
    key(L"MOUSE_MOVE", MOUSE_MOVE, value(m_mouseMove));
    key(L"MOUSE_SIZE", MOUSE_SIZE, value(m_mouseSize));
    key(L"FREE_MOUSE_SIZE", FREE_MOUSE_SIZE, value(m_freeMouseSize));
    key(L"DRAW_IN_CLIENT_AREA_ONLY", DRAW_IN_CLIENT_AREA_ONLY, value(m_drawInClientAreaOnly));

    // Input and focus flags together: one value, two records, one child for both.
    if (const XML::Attribute* both = index.Attribute(L"INPUT_FOCUS_FLAGS")) {
        // Read before the two single keys so that either of them can still replace its half.
        // INPUT_FOCUS_FLAGS="TO_PARENT" with INPUT_FLAGS="IGNORE_SUBS" ends with input flags 4 and
        // focus flags 1.
        m_inputFlags = m_focusFlags = GUIEventPropagation::FlagsFromString(both->GetText());
        MakeOwn(INPUT_FLAGS);
        MakeOwn(FOCUS_FLAGS);
    }
    // This child's name ends in _FLAGSINHERT, which inheritOf cannot form from a key, so it is
    // loaded by hand, once into each record. It counts even without the attribute above.
    inherit(m_inherit[INPUT_FLAGS], L"INPUT_FOCUS_FLAGS_FLAGSINHERT");
    inherit(m_inherit[FOCUS_FLAGS], L"INPUT_FOCUS_FLAGS_FLAGSINHERT");
    const auto flags = [](std::int32_t& member) {
        return [&member](const std::wstring& text) { member = GUIEventPropagation::FlagsFromString(text); };
    };
    key(L"INPUT_FLAGS", INPUT_FLAGS, flags(m_inputFlags));
    key(L"FOCUS_FLAGS", FOCUS_FLAGS, flags(m_focusFlags));

    key(L"ALPHA", ALPHA, value(m_alpha));
    key(L"COLOR", COLOR, [this](const std::wstring& text) { m_color = ColorFromHexText(text); });
    key(L"BLEND_IN_TIME", BLEND_IN_TIME, value(m_blendInTime));
    key(L"BLEND_OUT_TIME", BLEND_OUT_TIME, value(m_blendOutTime));
    key(L"PLAY_ON_FOCUS", PLAY_ON_FOCUS, value(m_playOnFocus));
    key(L"EBENE", EBENE, value(m_ebene));
    key(L"EBENE_INPUT", EBENE_INPUT, value(m_ebeneInput));
    key(L"MODULATE_COLOR_FROM_PARENT", MODULATE_COLOR_FROM_PARENT, value(m_modulateColorFromParent));
    key(L"MODULATE_ALPHA_FROM_PARENT", MODULATE_ALPHA_FROM_PARENT, value(m_modulateAlphaFromParent));
    key(L"DRAW_TEXT", DRAW_TEXT, value(m_drawText));
    key(L"USE_FFD", USE_FFD, value(m_useFFD));
    key(L"USE_FFD_HQ", USE_FFD_HQ, value(m_useFFDHQ));
    key(L"MAX_SIZER_DIST", MAX_SIZER_DIST, value(m_maxSizerDist));
    key(L"MAX_SIZER_DIST_REL", MAX_SIZER_DIST_REL, value(m_maxSizerDistRel));
    key(L"FFD_MASS_MULTIPLIER", FFD_MASS_MULTIPLIER, value(m_ffdMassMultiplier));
    key(L"MODULATE_TEXT_COLOR", MODULATE_TEXT_COLOR, value(m_modulateTextColor));
    key(L"DOCK_TYPE", DOCK_TYPE, [this](const std::wstring& text) { m_dockType = GUIDockType::FromString(text); });

    // The area is a child node of its own, and its inherit child LAYOUT_AREA_INHERT is looked up
    // beside it in the goal node, not inside it.
    childKey(L"LAYOUT_AREA", LAYOUT_AREA, [this](const XML::Node& area) { m_layoutArea.Load(area, true); });

    key(L"LAYOUT_MIN_MAX", LAYOUT_MIN_MAX, value(m_layoutMinMax));
    key(L"TEXT_SCALE_MODE", TEXT_SCALE_MODE,
        [this](const std::wstring& text) { m_textScaleMode = GUIScaleMode::FromString(text); });
    // Giving a size does not switch its use on, unlike a text id or text further down.
    // USE_TEXT_SCALE_REF_SIZE has to be set as well, or the effective size stays the render
    // resolution.
    key(L"TEXT_SCALE_REF_SIZE", TEXT_SCALE_REF_SIZE, [this](const std::wstring& text) {
        std::array<float, 2> size{};
        XML::ValueList(text, L' ').GetFloats(size, false);
        m_textScaleRefSize = Vector(size[0], size[1]);
    });
    key(L"USE_TEXT_SCALE_REF_SIZE", USE_TEXT_SCALE_REF_SIZE, value(m_useTextScaleRefSize));

    // A text id or a text also switches its setting on, as the goal's own.
    const auto switching = [this](std::wstring& member, bool& setting, Field settingField) {
        // The setting's record must become the goal's own together with its value; otherwise the
        // setting could still be taken from another state and the text given here would not be
        // applied.
        return [this, &member, &setting, settingField](const std::wstring& text) {
            member = text;
            setting = true;
            MakeOwn(settingField);
        };
    };
    key(L"TEXT_ID", TEXT_ID, switching(m_textId, m_setTextIdOnInterpolate, SET_TEXT_ID_ON_INTERPOLATE));
    key(L"TEXT", TEXT, switching(m_text, m_setTextOnInterpolate, SET_TEXT_ON_INTERPOLATE));
    // Read after TEXT_ID and TEXT, so an explicit setting has the last word: a goal can carry a
    // text id and still keep it from being applied on interpolation.
    key(L"SET_TEXT_ID_ON_INTERPOLATE", SET_TEXT_ID_ON_INTERPOLATE, value(m_setTextIdOnInterpolate));
    key(L"SET_TEXT_ON_INTERPOLATE", SET_TEXT_ON_INTERPOLATE, value(m_setTextOnInterpolate));
    key(L"FIT_SHAPE_TO_TEXT", FIT_SHAPE_TO_TEXT, value(m_fitShapeToText));

    childKey(L"TEXT_AREA_REL", TEXT_AREA_REL, [this](const XML::Node& area) { m_textAreaRel.Load(area, true); });

    key(L"INTERPOLATE_TEXT", INTERPOLATE_TEXT, value(m_interpolateText));
    key(L"ACTIVATE_STENCIL", ACTIVATE_STENCIL,
        [this](const std::wstring& text) { m_activateStencil = GUIDrawStep::FlagsFromString(text); });
    // The list from the text replaces the default of all twelve steps; it is not added to it.
    // ACTIVATE_STENCIL above names the same steps but joins them into one flag set, where order
    // and repetition do not count.
    key(L"DRAW_STEPS", DRAW_STEPS, [this](const std::wstring& text) { m_drawSteps = ReadDrawSteps(text); });
    key(L"UPDATE_ONLY_SHOWN_ANIMATIONS", UPDATE_ONLY_SHOWN_ANIMATIONS, value(m_updateOnlyShownAnimations));
    key(L"MOVER_BLEND_VERH", MOVER_BLEND_VERH, value(m_moverBlendVerh));
    // A second name for the same option, sharing member and record. If a node has both, this one
    // is read later and its value stays.
    key(L"ANIMATOR_BLEND_VERH", MOVER_BLEND_VERH, value(m_moverBlendVerh));
    key(L"CAN_CHANGE_TEXT", CAN_CHANGE_TEXT, value(m_canChangeText));
    key(L"OVERRIDE_SETINPUTWINDOW_ON_DBL_ONLY", OVERRIDE_SETINPUTWINDOW_ON_DBL_ONLY,
        tri(m_overrideSetInputWindowOnDblOnly));
    key(L"TIME", TIME, value(m_time));
    key(L"SET_EXTRA_PASS_COLOR", SET_EXTRA_PASS_COLOR, value(m_setExtraPassColor));
    key(L"RESET_EXTRA_PASS_COLOR", RESET_EXTRA_PASS_COLOR, value(m_resetExtraPassColor));

    // Name and colour text in turns; an odd last value is left over.
    childKey(L"EXTRA_PASS_COLOR", EXTRA_PASS_COLOR, [this](const XML::Node& extra) {
        // The bound is i + 1 < size, which avoids subtracting from an unsigned size: no values
        // give no turn, and five values give the pairs 0/1 and 2/3. A name that occurs twice is
        // parsed into the same map entry again.
        const std::vector<XML::Property>& values = extra.GetProperties();
        for (std::size_t i = 0; i + 1 < values.size(); i += 2)
            ParseColor(values[i + 1].GetText(), m_extraPassColor[values[i].GetText()]);
    });

    key(L"PROPAGATE_BLENDGOALS_TO_SUBS", PROPAGATE_BLENDGOALS_TO_SUBS, value(m_propagateBlendgoalsToSubs));
    // The loop's index hides the node index of the same name, while key goes on using the node
    // index it captured. ENDE is the slot count and is excluded, so the names run from
    // SOUND_ON_VISIBLE to SOUND_ON_CLICK_ACTION2. The joined name is a temporary that lives until
    // the call to key ends, long enough for the view that key takes.
    for (std::int32_t index = 0; index < GUIWindowFlag::ENDE; ++index) {
        key(L"SOUND_ON_" + GUIWindowFlag::ToString(index), SoundField(index),
            value(m_sounds[static_cast<std::size_t>(index)]));
    }
    return true;
}

// Defines the getter and setter of one option. The getter hands over a pointer to the virtual
// GUIOptions getter, so a block that is itself a goal answers through its own inheritance in turn.
// It returns a reference that may belong to another block's member, so callers should not hold it
// across changes to the window's states. The setter calls MakeOwn because the base setter alone
// knows nothing of the record, and the getter could go on answering from another state.
#define VERDALUNE_OPTIONS_GOAL_OPTION(Type, Name, Field, Member)                                               \
    const Type& GUIOptionsGoal::Get##Name(std::uint32_t step) const                                            \
    {                                                                                                          \
        return GoalResolution::Resolve<OptionsKind>(m_owner, m_inherit[Field], step, Member,                   \
                                                    &GUIOptions::Get##Name, L"Engine::GUIOptionsGoal::Get" #Name); \
    }                                                                                                          \
    void GUIOptionsGoal::Set##Name(const Type& value)                                                          \
    {                                                                                                          \
        MakeOwn(Field);                                                                                        \
        GUIOptions::Set##Name(value);                                                                          \
    }

// Each line must pair a record with the member and name of the same option, since the macro cannot
// check that they belong together. The reference size and the sounds are written out below: one is
// returned by value, the other needs an index.
VERDALUNE_OPTIONS_GOAL_OPTION(bool, Visible, VISIBLE, m_visible)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, VisibleOnMoving, VISIBLE_ON_MOVING, m_visibleOnMoving)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, Enabled, ENABLED, m_enabled)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, DrawSubwindows, DRAW_SUBWINDOWS, m_drawSubwindows)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, CheckPixels, CHECK_PIXELS, m_checkPixels)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, CanBringToFront, CAN_BRING_TO_FRONT, m_canBringToFront)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, MouseMove, MOUSE_MOVE, m_mouseMove)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, MouseSize, MOUSE_SIZE, m_mouseSize)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, FreeMouseSize, FREE_MOUSE_SIZE, m_freeMouseSize)
VERDALUNE_OPTIONS_GOAL_OPTION(float, MaxSizerDist, MAX_SIZER_DIST, m_maxSizerDist)
VERDALUNE_OPTIONS_GOAL_OPTION(float, MaxSizerDistRel, MAX_SIZER_DIST_REL, m_maxSizerDistRel)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, DrawInClientAreaOnly, DRAW_IN_CLIENT_AREA_ONLY, m_drawInClientAreaOnly)
VERDALUNE_OPTIONS_GOAL_OPTION(std::int32_t, InputFlags, INPUT_FLAGS, m_inputFlags)
VERDALUNE_OPTIONS_GOAL_OPTION(std::int32_t, FocusFlags, FOCUS_FLAGS, m_focusFlags)
VERDALUNE_OPTIONS_GOAL_OPTION(TriState::Enumeration, OverrideSetInputWindowOnDblOnly,
                              OVERRIDE_SETINPUTWINDOW_ON_DBL_ONLY, m_overrideSetInputWindowOnDblOnly)
VERDALUNE_OPTIONS_GOAL_OPTION(TriState::Enumeration, OverrideVisibleForUser, OVERRIDE_VISIBLE_FOR_USER,
                              m_overrideVisibleForUser)
VERDALUNE_OPTIONS_GOAL_OPTION(float, Alpha, ALPHA, m_alpha)
VERDALUNE_OPTIONS_GOAL_OPTION(GUIOptions::Color, Color, COLOR, m_color)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, ModulateColorFromParent, MODULATE_COLOR_FROM_PARENT, m_modulateColorFromParent)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, ModulateAlphaFromParent, MODULATE_ALPHA_FROM_PARENT, m_modulateAlphaFromParent)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, ModulateTextColor, MODULATE_TEXT_COLOR, m_modulateTextColor)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, SetExtraPassColor, SET_EXTRA_PASS_COLOR, m_setExtraPassColor)
VERDALUNE_OPTIONS_GOAL_OPTION(GUIOptions::ColorMap, ExtraPassColor, EXTRA_PASS_COLOR, m_extraPassColor)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, ResetExtraPassColor, RESET_EXTRA_PASS_COLOR, m_resetExtraPassColor)
VERDALUNE_OPTIONS_GOAL_OPTION(float, BlendInTime, BLEND_IN_TIME, m_blendInTime)
VERDALUNE_OPTIONS_GOAL_OPTION(float, BlendOutTime, BLEND_OUT_TIME, m_blendOutTime)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, PlayOnFocus, PLAY_ON_FOCUS, m_playOnFocus)
VERDALUNE_OPTIONS_GOAL_OPTION(float, Ebene, EBENE, m_ebene)
VERDALUNE_OPTIONS_GOAL_OPTION(float, EbeneInput, EBENE_INPUT, m_ebeneInput)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, DrawText, DRAW_TEXT, m_drawText)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, CanChangeText, CAN_CHANGE_TEXT, m_canChangeText)
VERDALUNE_OPTIONS_GOAL_OPTION(GUIScaleMode::Enumeration, TextScaleMode, TEXT_SCALE_MODE, m_textScaleMode)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, UseTextScaleRefSize, USE_TEXT_SCALE_REF_SIZE, m_useTextScaleRefSize)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, SetTextIdOnInterpolate, SET_TEXT_ID_ON_INTERPOLATE, m_setTextIdOnInterpolate)
VERDALUNE_OPTIONS_GOAL_OPTION(std::wstring, TextId, TEXT_ID, m_textId)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, SetTextOnInterpolate, SET_TEXT_ON_INTERPOLATE, m_setTextOnInterpolate)
VERDALUNE_OPTIONS_GOAL_OPTION(std::wstring, Text, TEXT, m_text)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, InterpolateText, INTERPOLATE_TEXT, m_interpolateText)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, FitShapeToText, FIT_SHAPE_TO_TEXT, m_fitShapeToText)
VERDALUNE_OPTIONS_GOAL_OPTION(QUAD<float>, TextAreaRel, TEXT_AREA_REL, m_textAreaRel)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, UseFFD, USE_FFD, m_useFFD)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, UseFFDHQ, USE_FFD_HQ, m_useFFDHQ)
VERDALUNE_OPTIONS_GOAL_OPTION(float, FFDMassMultiplier, FFD_MASS_MULTIPLIER, m_ffdMassMultiplier)
VERDALUNE_OPTIONS_GOAL_OPTION(GUIDockType::Enumeration, DockType, DOCK_TYPE, m_dockType)
VERDALUNE_OPTIONS_GOAL_OPTION(RECTANGLE<float>, LayoutArea, LAYOUT_AREA, m_layoutArea)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, LayoutMinMax, LAYOUT_MIN_MAX, m_layoutMinMax)
VERDALUNE_OPTIONS_GOAL_OPTION(float, MoverBlendVerh, MOVER_BLEND_VERH, m_moverBlendVerh)
VERDALUNE_OPTIONS_GOAL_OPTION(std::wstring, Time, TIME, m_time)
VERDALUNE_OPTIONS_GOAL_OPTION(std::int32_t, ActivateStencil, ACTIVATE_STENCIL, m_activateStencil)
VERDALUNE_OPTIONS_GOAL_OPTION(GUIOptions::DrawStepList, DrawSteps, DRAW_STEPS, m_drawSteps)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, UpdateOnlyShownAnimations, UPDATE_ONLY_SHOWN_ANIMATIONS,
                              m_updateOnlyShownAnimations)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, VisibleOnLanguageOnly, VISIBLE_ON_LANGUAGE_ONLY, m_visibleOnLanguageOnly)
VERDALUNE_OPTIONS_GOAL_OPTION(std::wstring, VisibleOnLanguage, VISIBLE_ON_LANGUAGE, m_visibleOnLanguage)
VERDALUNE_OPTIONS_GOAL_OPTION(bool, PropagateBlendgoalsToSubs, PROPAGATE_BLENDGOALS_TO_SUBS,
                              m_propagateBlendgoalsToSubs)

#undef VERDALUNE_OPTIONS_GOAL_OPTION

GUIOptions::Vector GUIOptionsGoal::GetTextScaleRefSize(std::uint32_t step) const
{
    // The goal's own value here is the effective size and not the bare member, so the fallback to
    // the render resolution also holds for goals. The qualified call goes to the base version
    // directly; an unqualified one would come back into this override without end. The call on the
    // other block is virtual and passes the step count on.
    return GoalResolution::ResolveWith<OptionsKind>(
        m_owner, m_inherit[TEXT_SCALE_REF_SIZE], step, [this] { return GUIOptions::GetTextScaleRefSize(0); },
        [](const GUIOptions& block, std::uint32_t next) { return block.GetTextScaleRefSize(next); },
        L"Engine::GUIOptionsGoal::GetTextScaleRefSize");
}

void GUIOptionsGoal::SetTextScaleRefSize(const Vector& size)
{
    MakeOwn(TEXT_SCALE_REF_SIZE);
    GUIOptions::SetTextScaleRefSize(size);
}

const std::wstring& GUIOptionsGoal::GetSound(std::int32_t index, std::uint32_t step) const
{
    // Only 0 to 3 have a record and a name. For -1 or 4 the base answers with its empty name,
    // before SoundField and m_sounds are given an index they have no place for.
    if (!ValidSoundIndex(index))
        return GUIOptions::GetSound(index, step);
    // Both lambdas spell out their reference return type. Without it they would return a copy of
    // the string, and the reference handed to the caller would outlive that copy.
    return GoalResolution::ResolveWith<OptionsKind>(
        m_owner, m_inherit[SoundField(index)], step,
        [this, index]() -> const std::wstring& { return m_sounds[static_cast<std::size_t>(index)]; },
        [index](const GUIOptions& block, std::uint32_t next) -> const std::wstring& {
            return block.GetSound(index, next);
        },
        L"Engine::GUIOptionsGoal::GetSound");
}

void GUIOptionsGoal::SetSound(const std::wstring& name, std::int32_t index)
{
    // The base setter ignores such an index by itself, but the check must come first here so that
    // MakeOwn does not touch a record for a sound slot that does not exist.
    if (!ValidSoundIndex(index))
        return;
    MakeOwn(SoundField(index));
    GUIOptions::SetSound(name, index);
}

} // namespace Engine
