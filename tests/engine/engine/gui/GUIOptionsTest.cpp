/*
 * Checks the block of window options: its defaults, the flags its setters raise, copying, and the
 * blend of two blocks into a third. Five pairs of flags, dirty and changed, cover groups of
 * options; the setters tried here touch the changed flag alone, and several raise none.
 * Interpolate writes the mix into a result block that is kept from step to step, so what it held
 * before decides some of the changed flags. With a text object passed in, the blend also writes
 * the text the window shows, either in one jump or letter by letter.
 */
#include "engine/engine/gui/GUIOptions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "GUITestSupport.h"

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUITextTooltipBase.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"

namespace GUIOptionsTest {

using Engine::GUIDrawStep;
using Engine::GUIEventPropagation;
using Engine::GUIOptions;
using Engine::TriState;
using Change = GUIOptions::Change;
using Vector = GUIOptions::Vector;
using Color = GUIOptions::Color;

// The position in this list is the bit that RaisedPairs gives the pair, so kPairNames and the
// constants kColour to kTextArea have to follow the same order.
constexpr std::array kPairs{Change::COLOR, Change::ALPHA, Change::LAYER, Change::ENABLED, Change::TEXT_AREA};
constexpr std::array kPairNames{"colour", "alpha", "layer", "enabled", "text area"};

// Changed flags stay up once raised, so a test clears them here before the call whose effect it
// wants to read.
void ClearChanged(GUIOptions& options)
{
    for (Change pair : kPairs)
        options.SetChanged(pair, false);
}

// The pairs whose changed flag is up, as a bit per pair in kPairs order.
unsigned RaisedPairs(const GUIOptions& options)
{
    // Alpha and text area raised, for instance, give 1 << 1 | 1 << 4 = 18. Comparing the whole
    // mask also catches a flag that should have stayed down.
    unsigned raised = 0;
    for (std::size_t i = 0; i < kPairs.size(); ++i)
        raised |= options.IsChanged(kPairs[i]) ? 1u << i : 0u;
    return raised;
}

constexpr unsigned kColour = 1, kAlpha = 2, kLayer = 4, kEnabled = 8, kTextArea = 16;

TEST(GUIOptions, EnumerationsKeepTheirNames)
{
    EXPECT_EQ(TriState::NameString, "T_FALSE = -1, T_NONE = 0, T_TRUE = 1");
    EXPECT_EQ(GUIEventPropagation::FlagsFromString(L"TO_PARENT IGNORE_SUBS"), 5);
    EXPECT_EQ(Engine::GUIDockType::FromString(L"FILL"), 5);
    EXPECT_EQ(Engine::GUIScaleMode::FromString(L"FIT"), 7);
    EXPECT_EQ(Engine::GUIScaleMode::ToString(6), L"SEPARATE");
    // Twelve single steps fill the bits 0 to 11, so ALL is 4096 - 1 = 4095; ALL_TEXTS covers three
    // of them, 64 + 128 + 256 = 448.
    EXPECT_EQ(GUIDrawStep::FromString(L"ALL"), 4095);
    EXPECT_EQ(GUIDrawStep::FromString(L"ALL_TEXTS"), 448);
    EXPECT_EQ(Engine::GUIWindowFlag::FromString(L"CLICK_ACTION2"), 3);
    // ENDE is the number of sound slots and bounds the loops over them, so a new member has to
    // come before it.
    EXPECT_EQ(Engine::GUIWindowFlag::ENDE, 4);
}

TEST(GUIOptions, NewBlockHoldsTheDefaults)
{
    const GUIOptions options;
    // Without a name of its own a block is called by its id in decimal, so the default name
    // differs from block to block.
    EXPECT_EQ(options.GetName(), std::to_wstring(options.GetID()));

    struct {
        const char* option;
        // The getters return a const reference and take a number; the member pointer type has to
        // match that exactly for the table to hold them.
        const bool& (GUIOptions::*getter)(std::uint32_t) const;
        bool expected;
    } flags[] = {
        {"VISIBLE", &GUIOptions::GetVisible, true},
        {"VISIBLE_ON_MOVING", &GUIOptions::GetVisibleOnMoving, false},
        {"ENABLED", &GUIOptions::GetEnabled, true},
        {"DRAW_SUBWINDOWS", &GUIOptions::GetDrawSubwindows, true},
        {"CHECK_PIXELS", &GUIOptions::GetCheckPixels, false},
        {"CAN_BRING_TO_FRONT", &GUIOptions::GetCanBringToFront, false},
        {"MOUSE_MOVE", &GUIOptions::GetMouseMove, false},
        {"MOUSE_SIZE", &GUIOptions::GetMouseSize, false},
        {"FREE_MOUSE_SIZE", &GUIOptions::GetFreeMouseSize, false},
        {"DRAW_IN_CLIENT_AREA_ONLY", &GUIOptions::GetDrawInClientAreaOnly, false},
        {"PLAY_ON_FOCUS", &GUIOptions::GetPlayOnFocus, false},
        {"MODULATE_COLOR_FROM_PARENT", &GUIOptions::GetModulateColorFromParent, false},
        {"MODULATE_ALPHA_FROM_PARENT", &GUIOptions::GetModulateAlphaFromParent, true},
        {"DRAW_TEXT", &GUIOptions::GetDrawText, false},
        {"MODULATE_TEXT_COLOR", &GUIOptions::GetModulateTextColor, true},
        {"USE_FFD", &GUIOptions::GetUseFFD, true},
        {"USE_FFD_HQ", &GUIOptions::GetUseFFDHQ, true},
        {"LAYOUT_MIN_MAX", &GUIOptions::GetLayoutMinMax, false},
        {"USE_TEXT_SCALE_REF_SIZE", &GUIOptions::GetUseTextScaleRefSize, false},
        {"SET_TEXT_ID_ON_INTERPOLATE", &GUIOptions::GetSetTextIdOnInterpolate, false},
        {"SET_TEXT_ON_INTERPOLATE", &GUIOptions::GetSetTextOnInterpolate, false},
        {"INTERPOLATE_TEXT", &GUIOptions::GetInterpolateText, false},
        {"FIT_SHAPE_TO_TEXT", &GUIOptions::GetFitShapeToText, false},
        {"CAN_CHANGE_TEXT", &GUIOptions::GetCanChangeText, false},
        {"UPDATE_ONLY_SHOWN_ANIMATIONS", &GUIOptions::GetUpdateOnlyShownAnimations, false},
        {"VISIBLE_ON_LANGUAGE_ONLY", &GUIOptions::GetVisibleOnLanguageOnly, false},
        {"SET_EXTRA_PASS_COLOR", &GUIOptions::GetSetExtraPassColor, false},
        {"RESET_EXTRA_PASS_COLOR", &GUIOptions::GetResetExtraPassColor, false},
        {"PROPAGATE_BLENDGOALS_TO_SUBS", &GUIOptions::GetPropagateBlendgoalsToSubs, false},
    };
    for (const auto& flag : flags) {
        SCOPED_TRACE(flag.option);
        EXPECT_EQ((options.*flag.getter)(0), flag.expected);
    }

    struct {
        const char* option;
        const float& (GUIOptions::*getter)(std::uint32_t) const;
        float expected;
    } numbers[] = {
        {"ALPHA", &GUIOptions::GetAlpha, 1.0f},
        {"BLEND_IN_TIME", &GUIOptions::GetBlendInTime, 0.25f},
        {"BLEND_OUT_TIME", &GUIOptions::GetBlendOutTime, 0.125f},
        {"EBENE", &GUIOptions::GetEbene, 0.0f},
        {"EBENE_INPUT", &GUIOptions::GetEbeneInput, -1.0f},
        {"MAX_SIZER_DIST", &GUIOptions::GetMaxSizerDist, 50.0f},
        {"MAX_SIZER_DIST_REL", &GUIOptions::GetMaxSizerDistRel, 0.1f},
        {"FFD_MASS_MULTIPLIER", &GUIOptions::GetFFDMassMultiplier, 0.0f},
        {"MOVER_BLEND_VERH", &GUIOptions::GetMoverBlendVerh, 1.0f},
    };
    for (const auto& number : numbers) {
        SCOPED_TRACE(number.option);
        EXPECT_EQ((options.*number.getter)(0), number.expected);
    }

    // A window takes neither input nor focus until its options say otherwise.
    EXPECT_EQ(options.GetInputFlags(0), GUIEventPropagation::IGNORE_THIS);
    EXPECT_EQ(options.GetFocusFlags(0), GUIEventPropagation::IGNORE_THIS);
    EXPECT_EQ(options.GetOverrideVisibleForUser(0), TriState::T_NONE);
    EXPECT_EQ(options.GetOverrideSetInputWindowOnDblOnly(0), TriState::T_NONE);
    EXPECT_EQ(options.GetColor(0), Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(options.GetDockType(0), Engine::GUIDockType::NONE);
    EXPECT_EQ(options.GetTextScaleMode(0), Engine::GUIScaleMode::NONE);
    // The stored size is read directly here, because the plain getter gives the display's size
    // while the reference size is not in use.
    EXPECT_EQ(options.GetStoredTextScaleRefSize(), Vector(0.0f, 0.0f));
    const Engine::RECTANGLE<float>& layout = options.GetLayoutArea(0);
    EXPECT_EQ((std::array{layout.L, layout.R, layout.T, layout.B}), (std::array{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(options.GetTextAreaRel(0), GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(options.GetActivateStencil(0), 3584);
    // The number and the name are checked separately: 3584 = 512 + 1024 + 2048, the last three of
    // the twelve steps.
    EXPECT_EQ(options.GetActivateStencil(0), GUIDrawStep::ALL_SUBWINDOWS);
    const GUIOptions::DrawStepList& steps = options.GetDrawSteps(0);
    ASSERT_EQ(steps.size(), 12u);
    // The default list holds each step once, in rising bit order from 1 to 2048.
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], 1 << i) << "step " << i;
    for (const std::wstring* text : {&options.GetTextId(0), &options.GetText(0), &options.GetTime(0),
                                     &options.GetVisibleOnLanguage(0)})
        EXPECT_TRUE(text->empty());
    EXPECT_TRUE(options.GetExtraPassColor(0).empty());
    for (std::int32_t index = 0; index < Engine::GUIWindowFlag::ENDE; ++index)
        EXPECT_TRUE(options.GetSound(index, 0).empty()) << "sound " << index;

    for (std::size_t i = 0; i < kPairs.size(); ++i) {
        SCOPED_TRACE(kPairNames[i]);
        // A new block starts with dirty up and changed down for each pair. The copy test further
        // down turns one flag of each kind the other way round, so that carrying them over can be
        // seen.
        EXPECT_TRUE(options.IsDirty(kPairs[i]));
        EXPECT_FALSE(options.IsChanged(kPairs[i]));
    }
}

TEST(GUIOptions, SettersRaiseTheirChangedFlag)
{
    // Each setter once with the value the block holds and once with another one.
    struct {
        const char* setter;
        std::function<void(GUIOptions&)> same;
        std::function<void(GUIOptions&)> other;
        // The colour, both alpha options and both layer options raise their flag even for the
        // value already held. The colour modulation and the text scale options compare first,
        // hence 0 here and a flag in the next column.
        unsigned raisedBySame;
        unsigned raisedByOther;
    } cases[] = {
        {"COLOR", [](GUIOptions& o) { o.SetColor(Color(1, 1, 1, 1)); },
         [](GUIOptions& o) { o.SetColor(Color(1, 0, 1, 1)); }, kColour, kColour},
        {"MODULATE_COLOR_FROM_PARENT", [](GUIOptions& o) { o.SetModulateColorFromParent(false); },
         [](GUIOptions& o) { o.SetModulateColorFromParent(true); }, 0, kColour},
        {"ALPHA", [](GUIOptions& o) { o.SetAlpha(1.0f); }, [](GUIOptions& o) { o.SetAlpha(0.5f); }, kAlpha, kAlpha},
        {"MODULATE_ALPHA_FROM_PARENT", [](GUIOptions& o) { o.SetModulateAlphaFromParent(true); },
         [](GUIOptions& o) { o.SetModulateAlphaFromParent(false); }, kAlpha, kAlpha},
        {"EBENE", [](GUIOptions& o) { o.SetEbene(0.0f); }, [](GUIOptions& o) { o.SetEbene(3.0f); }, kLayer, kLayer},
        {"EBENE_INPUT", [](GUIOptions& o) { o.SetEbeneInput(-1.0f); }, [](GUIOptions& o) { o.SetEbeneInput(2.0f); },
         kLayer, kLayer},
        {"TEXT_SCALE_MODE", [](GUIOptions& o) { o.SetTextScaleMode(Engine::GUIScaleMode::NONE); },
         [](GUIOptions& o) { o.SetTextScaleMode(Engine::GUIScaleMode::FIT); }, 0, kTextArea},
        {"USE_TEXT_SCALE_REF_SIZE", [](GUIOptions& o) { o.SetUseTextScaleRefSize(false); },
         [](GUIOptions& o) { o.SetUseTextScaleRefSize(true); }, 0, kTextArea},
        {"TEXT_SCALE_REF_SIZE", [](GUIOptions& o) { o.SetTextScaleRefSize(Vector(0, 0)); },
         [](GUIOptions& o) { o.SetTextScaleRefSize(Vector(0, 600)); }, 0, kTextArea},
        // The rest raise nothing, whatever they change.
        {"ENABLED", [](GUIOptions& o) { o.SetEnabled(true); }, [](GUIOptions& o) { o.SetEnabled(false); }, 0, 0},
        {"TEXT_AREA_REL", [](GUIOptions& o) { o.SetTextAreaRel(GUITest::Rect(0, 0, 1, 1)); },
         [](GUIOptions& o) { o.SetTextAreaRel(GUITest::Rect(0.1f, 0, 1, 1)); }, 0, 0},
        {"VISIBLE", [](GUIOptions& o) { o.SetVisible(true); }, [](GUIOptions& o) { o.SetVisible(false); }, 0, 0},
        {"DRAW_STEPS", [](GUIOptions& o) { o.SetDrawSteps(GUIOptions::AllDrawSteps()); },
         [](GUIOptions& o) { o.SetDrawSteps({GUIDrawStep::TEXTS}); }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setter);
        // A new block per case lets the same-value setter start from the defaults, which are the
        // values those lambdas write.
        GUIOptions options;
        ClearChanged(options);
        c.same(options);
        EXPECT_EQ(RaisedPairs(options), c.raisedBySame) << "same value";
        ClearChanged(options);
        c.other(options);
        EXPECT_EQ(RaisedPairs(options), c.raisedByOther) << "other value";
        // Setters never touch a dirty flag, nor lower a changed one.
        for (Change pair : kPairs) {
            // Dirty goes down and changed up for each pair, so a setter that raised the one or
            // lowered the other would show. The 31 below is 1 + 2 + 4 + 8 + 16, all five still up.
            options.SetDirty(pair, false);
            options.SetChanged(pair, true);
        }
        c.same(options);
        c.other(options);
        EXPECT_EQ(RaisedPairs(options), 31u);
        for (Change pair : kPairs)
            EXPECT_FALSE(options.IsDirty(pair));
    }
}

TEST(GUIOptions, SetterStoresAndCopiesCarryFlags)
{
    GUIOptions options;
    options.SetName(L"SHOWN");
    options.SetInputFlags(GUIEventPropagation::NORMAL);
    options.SetMoverBlendVerh(0.25f);
    options.SetDrawSteps({GUIDrawStep::SUBWINDOWS, GUIDrawStep::WINDOW});
    options.SetExtraPassColor({{L"GLOW", Color(1, 0, 0, 1)}});
    options.SetSound(L"CLICK", Engine::GUIWindowFlag::CLICK_ACTION1);
    // Both flags are set against their starting values, so a copy that fell back to a new block's
    // flags would differ from this one.
    options.SetDirty(Change::LAYER, false);
    options.SetChanged(Change::ENABLED, true);

    const GUIOptions copy(options);
    EXPECT_NE(copy.GetID(), options.GetID());
    EXPECT_EQ(copy.GetName(), L"SHOWN");
    EXPECT_EQ(copy.GetInputFlags(0), GUIEventPropagation::NORMAL);
    EXPECT_EQ(copy.GetMoverBlendVerh(0), 0.25f);
    EXPECT_EQ(copy.GetDrawSteps(0), (GUIOptions::DrawStepList{GUIDrawStep::SUBWINDOWS, GUIDrawStep::WINDOW}));
    EXPECT_EQ(copy.GetExtraPassColor(0).at(L"GLOW"), Color(1, 0, 0, 1));
    EXPECT_EQ(copy.GetSound(Engine::GUIWindowFlag::CLICK_ACTION1, 0), L"CLICK");
    EXPECT_FALSE(copy.IsDirty(Change::LAYER));
    EXPECT_TRUE(copy.IsChanged(Change::ENABLED));

    GUIOptions assigned;
    assigned = options;
    EXPECT_EQ(assigned.GetName(), L"SHOWN");
    EXPECT_EQ(assigned.GetSound(Engine::GUIWindowFlag::CLICK_ACTION1, 0), L"CLICK");
    EXPECT_FALSE(assigned.IsDirty(Change::LAYER));
}

TEST(GUIOptions, SoundIndexOutsideTheSlotsReadsEmptyAndSetsNothing)
{
    GUIOptions options;
    // Each slot gets a text with its own number, so a stray write into one of them would show in
    // the last loop. The indexes in between include -1 and 4, the neighbours of the valid range 0
    // to 3.
    for (std::int32_t index = 0; index < Engine::GUIWindowFlag::ENDE; ++index)
        options.SetSound(L"CUE" + std::to_wstring(index), index);
    for (std::int32_t index : {-1, 4, 5, 1 << 30}) {
        SCOPED_TRACE(index);
        options.SetSound(L"STRAY", index);
        EXPECT_EQ(options.GetSound(index, 0), L"");
    }
    for (std::int32_t index = 0; index < Engine::GUIWindowFlag::ENDE; ++index)
        EXPECT_EQ(options.GetSound(index, 0), L"CUE" + std::to_wstring(index));
}

TEST(GUIOptions, ReferenceSizeFollowsTheDisplayUntilUsed)
{
    GUIOptions options;
    // A new engine's display renders at 1024 x 768.
    EXPECT_EQ(options.GetTextScaleRefSize(0), Vector(1024.0f, 768.0f));
    EXPECT_EQ(options.GetStoredTextScaleRefSize(), Vector(0.0f, 0.0f));
    options.SetTextScaleRefSize(Vector(800.0f, 600.0f));
    EXPECT_EQ(options.GetTextScaleRefSize(0), Vector(1024.0f, 768.0f));
    options.SetUseTextScaleRefSize(true);
    EXPECT_EQ(options.GetTextScaleRefSize(0), Vector(800.0f, 600.0f));
}

// Two ends of a blend, and the result block that the window keeps between steps.
struct Blend {
    Blend()
    {
        from.SetName(L"FROM");
        to.SetName(L"TO");
    }
    // Blends without a text object and returns the kept result, not a copy, so a reference held by
    // a test shows the later steps too. The ends may be changed between steps, as each call passes
    // them anew.
    GUIOptions& Step(float t)
    {
        result.Interpolate(from, to, nullptr, t);
        return result;
    }
    GUIOptions from;
    GUIOptions to;
    GUIOptions result;
};

// Near options take the target's value from t = 0.5 on, late ones at t = 1. Enabled and mouse move
// need both ends: until the end they are on just where both have them on. Input and focus flags
// likewise keep the bits that both ends share, so NORMAL, being 0, wins at once from either side
// and the target's own flags come at t = 1.
TEST(GUIOptionsInterpolate, EachRuleSwitchesAtItsPoint)
{
    struct {
        const char* what;
        std::function<void(GUIOptions& from, GUIOptions& to)> ends;
        std::function<std::wstring(const GUIOptions&)> read;
        // The result at t = 0, 0.25, 0.5, 0.99 and 1.
        std::array<std::wstring, 5> expected;
    } cases[] = {
        {"visible to hidden stays visible until the end",
         [](GUIOptions&, GUIOptions& to) { to.SetVisible(false); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetVisible(0)); }, {L"1", L"1", L"1", L"1", L"0"}},
        {"enabled to disabled disables at once",
         [](GUIOptions&, GUIOptions& to) { to.SetEnabled(false); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetEnabled(0)); }, {L"0", L"0", L"0", L"0", L"0"}},
        {"disabled to enabled enables at the end",
         [](GUIOptions& from, GUIOptions&) { from.SetEnabled(false); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetEnabled(0)); }, {L"0", L"0", L"0", L"0", L"1"}},
        {"input NORMAL to IGNORE_THIS keeps NORMAL until the end",
         [](GUIOptions& from, GUIOptions&) { from.SetInputFlags(GUIEventPropagation::NORMAL); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetInputFlags(0)); }, {L"0", L"0", L"0", L"0", L"2"}},
        {"input IGNORE_THIS to NORMAL gives NORMAL at once",
         [](GUIOptions&, GUIOptions& to) { to.SetInputFlags(GUIEventPropagation::NORMAL); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetInputFlags(0)); }, {L"0", L"0", L"0", L"0", L"0"}},
        {"focus flags keep the common bits",
         [](GUIOptions& from, GUIOptions& to) {
             // TO_PARENT | IGNORE_SUBS is 5 and IGNORE_SUBS | IGNORE_THIS is 6. Their common bit
             // is 4, which holds until t = 1 gives the target's 6.
             from.SetFocusFlags(GUIEventPropagation::TO_PARENT | GUIEventPropagation::IGNORE_SUBS);
             to.SetFocusFlags(GUIEventPropagation::IGNORE_SUBS | GUIEventPropagation::IGNORE_THIS);
         },
         [](const GUIOptions& r) { return std::to_wstring(r.GetFocusFlags(0)); }, {L"4", L"4", L"4", L"4", L"6"}},
        {"mouse move needs both ends",
         [](GUIOptions&, GUIOptions& to) { to.SetMouseMove(true); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetMouseMove(0)); }, {L"0", L"0", L"0", L"0", L"1"}},
        {"dock type is near",
         [](GUIOptions&, GUIOptions& to) { to.SetDockType(Engine::GUIDockType::FILL); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetDockType(0)); }, {L"0", L"0", L"5", L"5", L"5"}},
        {"draw steps are near",
         [](GUIOptions&, GUIOptions& to) { to.SetDrawSteps({GUIDrawStep::TEXTS}); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetDrawSteps(0).size()); },
         {L"12", L"12", L"1", L"1", L"1"}},
        {"text is near",
         [](GUIOptions& from, GUIOptions& to) {
             from.SetText(L"Auf");
             to.SetText(L"Zu");
         },
         [](const GUIOptions& r) { return r.GetText(0); }, {L"Auf", L"Auf", L"Zu", L"Zu", L"Zu"}},
        {"sounds are near",
         [](GUIOptions&, GUIOptions& to) { to.SetSound(L"WHOOSH", Engine::GUIWindowFlag::MOVE); },
         [](const GUIOptions& r) { return r.GetSound(Engine::GUIWindowFlag::MOVE, 0); },
         {L"", L"", L"WHOOSH", L"WHOOSH", L"WHOOSH"}},
        {"double-click override is late",
         [](GUIOptions&, GUIOptions& to) { to.SetOverrideSetInputWindowOnDblOnly(TriState::T_TRUE); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetOverrideSetInputWindowOnDblOnly(0)); },
         {L"0", L"0", L"0", L"0", L"1"}},
        {"time is to's from the first step",
         [](GUIOptions& from, GUIOptions& to) {
             from.SetTime(L"MENU");
             to.SetTime(L"GAME");
         },
         [](const GUIOptions& r) { return r.GetTime(0); }, {L"GAME", L"GAME", L"GAME", L"GAME", L"GAME"}},
        {"the name is to's only past the middle",
         [](GUIOptions&, GUIOptions&) {}, [](const GUIOptions& r) { return r.GetName(); },
         {L"FROM", L"FROM", L"FROM", L"TO", L"TO"}},
        {"alpha mixes",
         [](GUIOptions&, GUIOptions& to) { to.SetAlpha(0.0f); },
         [](const GUIOptions& r) { return std::to_wstring(r.GetAlpha(0)); },
         {L"1.000000", L"0.750000", L"0.500000", L"0.010000", L"0.000000"}},
    };
    // The point 0.5 separates the near rule from that of the name, which is still FROM there, and
    // 0.99 separates both from the options that wait for the end.
    constexpr std::array kSteps{0.0f, 0.25f, 0.5f, 0.99f, 1.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The ends are new for each case, but the five steps share one result, as in a running
        // blend, so a value left by an earlier step must not show in a later one.
        Blend blend;
        c.ends(blend.from, blend.to);
        for (std::size_t i = 0; i < kSteps.size(); ++i)
            EXPECT_EQ(c.read(blend.Step(kSteps[i])), c.expected[i]) << "t = " << kSteps[i];
    }
}

// EBENE_INPUT is left at -1 on both ends, which stands for the layer itself. The blend mixes the
// effective values 2 and 4 to 3; mixing the stored ones would give -1.
TEST(GUIOptionsInterpolate, InputLayerMixesTheEffectiveLayers)
{
    Blend blend;
    blend.from.SetEbene(2.0f);
    blend.to.SetEbene(4.0f);
    const GUIOptions& result = blend.Step(0.5f);
    EXPECT_EQ(result.GetEbene(0), 3.0f);
    EXPECT_EQ(result.GetEbeneInput(0), 3.0f);
    EXPECT_TRUE(result.IsChanged(Change::LAYER));
}

TEST(GUIOptionsInterpolate, ColourAndLayoutMixPerComponent)
{
    Blend blend;
    blend.from.SetColor(Color(1.0f, 0.0f, 0.5f, 1.0f));
    blend.to.SetColor(Color(0.0f, 1.0f, 0.5f, 0.0f));
    // The sides are given as L, T, R, B and the other end is the full window: at t = 0.25, L is
    // 0.25 * 0.2 = 0.05 and R is 0.75 * 1 + 0.25 * 0.6 = 0.9.
    blend.to.SetLayoutArea(Engine::RECTANGLE<float>(0.2f, 0.4f, 0.6f, 0.8f));
    blend.to.SetTextAreaRel(GUITest::Rect(0.5f, 0.5f, 1.0f, 1.0f));
    blend.to.SetMoverBlendVerh(0.0f);
    const GUIOptions& result = blend.Step(0.25f);
    EXPECT_EQ(result.GetColor(0), Color(0.75f, 0.25f, 0.5f, 0.75f));
    const Engine::RECTANGLE<float>& layout = result.GetLayoutArea(0);
    EXPECT_FLOAT_EQ(layout.L, 0.05f);
    EXPECT_FLOAT_EQ(layout.T, 0.1f);
    EXPECT_FLOAT_EQ(layout.R, 0.9f);
    EXPECT_FLOAT_EQ(layout.B, 0.95f);
    EXPECT_EQ(result.GetTextAreaRel(0), GUITest::Rect(0.125f, 0.125f, 1.0f, 1.0f));
    EXPECT_EQ(result.GetMoverBlendVerh(0), 0.75f);
    EXPECT_EQ(RaisedPairs(result) & (kColour | kTextArea), kColour | kTextArea);
}

TEST(GUIOptionsInterpolate, ReferenceSizeMixesTheEffectiveSizes)
{
    Blend blend;
    blend.from.SetUseTextScaleRefSize(true);
    blend.from.SetTextScaleRefSize(Vector(800.0f, 600.0f));
    // to follows the display (1024 x 768) although it stores (0, 0).
    GUIOptions& result = blend.Step(0.25f);
    EXPECT_TRUE(result.GetUseTextScaleRefSize(0));
    // A quarter of the way from 800 x 600 to the display's 1024 x 768: 800 + 0.25 * 224 = 856 and
    // 600 + 0.25 * 168 = 642. Mixing with the stored (0, 0) would give 600 x 450.
    EXPECT_EQ(result.GetStoredTextScaleRefSize(), Vector(856.0f, 642.0f));
    EXPECT_EQ(result.GetTextScaleRefSize(0), Vector(856.0f, 642.0f));
    EXPECT_TRUE(result.IsChanged(Change::TEXT_AREA));
    ClearChanged(result);
    // The ends still differ, yet repeating the step raises nothing: this flag depends on what the
    // result already held.
    blend.Step(0.25f);
    EXPECT_FALSE(result.IsChanged(Change::TEXT_AREA));

    // Past the middle the result follows the display again and stores the mix.
    blend.Step(0.75f);
    EXPECT_FALSE(result.GetUseTextScaleRefSize(0));
    // 800 + 0.75 * 224 = 968 and 600 + 0.75 * 168 = 726. The plain getter gives the display's size
    // all the same, since the use flag has gone over to the target's false.
    EXPECT_EQ(result.GetStoredTextScaleRefSize(), Vector(968.0f, 726.0f));
    EXPECT_EQ(result.GetTextScaleRefSize(0), Vector(1024.0f, 768.0f));
    EXPECT_TRUE(result.IsChanged(Change::TEXT_AREA));
    ClearChanged(result);
    blend.Step(0.75f);
    EXPECT_FALSE(result.IsChanged(Change::TEXT_AREA));
}

// Colour, alpha and layer of the result are first set to values unlike those of the ends, and
// still no flag goes up: for these pairs a change from the old result does not count, but a
// difference between the ends does.
TEST(GUIOptionsInterpolate, EqualEndsRaiseNothing)
{
    Blend blend;
    for (GUIOptions* end : {&blend.from, &blend.to}) {
        end->SetColor(Color(0.5f, 0.5f, 0.5f, 1.0f));
        end->SetAlpha(0.5f);
        end->SetEbene(2.0f);
        end->SetEbeneInput(-1.0f);
        end->SetUseTextScaleRefSize(true);
    }
    // Whatever the result held before, and the same effective input layer written two ways.
    blend.to.SetEbeneInput(2.0f);
    blend.result.SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    blend.result.SetAlpha(0.0f);
    blend.result.SetEbene(9.0f);
    // This one has to agree with the ends, as the text area flag does go by what the result held;
    // the same holds for enabled in the next line.
    blend.result.SetUseTextScaleRefSize(true);
    blend.result.SetEnabled(true);
    ClearChanged(blend.result);
    EXPECT_EQ(RaisedPairs(blend.Step(0.3f)), 0u);
    EXPECT_EQ(blend.result.GetAlpha(0), 0.5f);
    EXPECT_EQ(blend.result.GetEbene(0), 2.0f);

    blend.to.SetEnabled(false);
    // Enabled needs both ends, so it drops at once and the flag goes up with the change in the
    // result. The next step finds it disabled already and raises nothing, although the ends still
    // differ.
    EXPECT_EQ(RaisedPairs(blend.Step(0.3f)), kEnabled);
    ClearChanged(blend.result);
    EXPECT_EQ(RaisedPairs(blend.Step(0.6f)), 0u) << "already disabled";
    blend.to.SetModulateAlphaFromParent(false);
    // The modulation setting belongs to the alpha pair, so a difference in it raises that flag
    // although both alpha values are 0.5.
    EXPECT_EQ(RaisedPairs(blend.Step(0.6f)), kAlpha);
}

// A window whose text the blend reveals, with one localised text to switch to.
class RevealedText : public ::testing::Test {
protected:
    RevealedText()
    {
        // The texts go into the text manager of the engine instance, where a text id set by the
        // blend is looked up. With GER requested below, the id shows "Schließen" and not "Close".
        texts.Load(GUITest::Parse(LR"(<TEXTE>
            <TEXT NAME="OPTIONS_TEST_CLOSE" LANG="GER">"|Schließen|"</TEXT>
            <TEXT NAME="OPTIONS_TEST_CLOSE" LANG="ENG">"|Close|"</TEXT>
            </TEXTE>)"));
        texts.GetLanguageManager().RequestLanguage(L"GER");
        blend.from.SetName(L"FROM");
        blend.to.SetName(L"TO");
        window.GetText().SetText(L"abcd", false);
    }

    // Hands the window's text object to the blend and returns what the window shows afterwards.
    // The shown text carries over from step to step, so the order of the calls in a test matters.
    std::wstring Step(float t)
    {
        blend.result.Interpolate(blend.from, blend.to, &window.GetText(), t);
        return window.GetText().GetText();
    }

    Engine::TextManager& texts = *Engine::MyEngine::Instance().GetTextManager();
    Engine::GUIWindow window;
    Blend blend;
};

TEST_F(RevealedText, LiteralComesInFromTheLeft)
{
    blend.to.SetText(L"xy");
    blend.to.SetSetTextOnInterpolate(true);
    blend.to.SetInterpolateText(true);
    // Before the middle the result does not set the text itself, only the reveal does; from the
    // middle on it sets "xy" and the reveal writes over it from the remembered text.
    EXPECT_EQ(Step(0.25f), L"xbcd");
    // The number of revealed places is t times the longer length, rounded down: 0.5 * 4 = 2 here,
    // and 0.9 * 4 = 3.6 gives 3 in the next line. The third place lies past the end of "xy" and
    // becomes a blank, while the old "d" stays until t = 1.
    EXPECT_EQ(Step(0.5f), L"xycd");
    EXPECT_EQ(Step(0.9f), L"xy d") << "the old text is what the window showed before this step";
    EXPECT_EQ(Step(1.0f), L"xy");
    EXPECT_EQ(window.GetText().GetMode(), Engine::GUITextTooltipBase::LITERAL);
}

TEST_F(RevealedText, TextIdIsRevealedAsTheTextItShows)
{
    window.GetText().SetText(L"Öffnen!!!", false);
    blend.to.SetTextId(L"OPTIONS_TEST_CLOSE");
    blend.to.SetSetTextIdOnInterpolate(true);
    blend.to.SetInterpolateText(true);
    EXPECT_EQ(Step(0.0f), L"Öffnen!!!");
    // Both texts have nine characters, so the reveal covers 0.5 * 9 = 4.5, rounded down to 4:
    // "Schl" in front of the remaining "en!!!".
    EXPECT_EQ(Step(0.5f), L"Schlen!!!");
    // At the end the text id itself stays.
    EXPECT_EQ(Step(1.0f), L"Schließen");
    EXPECT_EQ(window.GetText().GetMode(), Engine::GUITextTooltipBase::TEXT_ID);
    EXPECT_EQ(window.GetText().GetTextId(), L"OPTIONS_TEST_CLOSE");
}

TEST_F(RevealedText, WithoutRevealTheTextJumpsWithTheNearRule)
{
    blend.to.SetText(L"xy");
    blend.to.SetSetTextOnInterpolate(true);
    // At 0.25 the near rule still takes the switch for setting the text from the first end, where
    // it is off, so the window keeps its text; at 0.5 the whole new text is there.
    EXPECT_EQ(Step(0.25f), L"abcd");
    EXPECT_EQ(Step(0.5f), L"xy");
    // Without a text object the window's text is left alone.
    window.GetText().SetText(L"abcd", false);
    // At 0.75 the result block takes the target's text and its switch, but with no object to write
    // to, the window keeps "abcd".
    blend.result.Interpolate(blend.from, blend.to, nullptr, 0.75f);
    EXPECT_EQ(window.GetText().GetText(), L"abcd");
}

} // namespace GUIOptionsTest
