/*
 * Gives tests a ready window description as text and turns a parsed description into goals of a
 * live window. Once the text is a node tree (ParseNode makes one), WindowNodeIn picks the window's
 * node from it, and LoadWindowGoals walks that node's lists and hands the window one shared goal
 * object per entry. No state is kept between calls: the results land in the window passed in. The
 * description also holds text, tooltip and FFD parameters, but nothing here applies them to the
 * window.
 */
#pragma once
// A window description as a window file holds it, and the reading of its goal lists into a
// window: what the window loader does with "SHAPE_GOALS", "TEXTURE_GOALS", "OPTION_GOALS" and
// "ANIM_GOALS".

#include <memory>
#include <string_view>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"

namespace TestSupport {

// An options dialog that opens from a point, tilts, and whose panel follows the previous look.
inline constexpr std::wstring_view kOptionsDialogWindow = LR"(<WINDOW NAME="OPTIONS_DIALOG" TYPE="WINDOW">
  <WINDOW_PARAMS>
    <TEXT_PARAM TEXT_ID="OPTIONS_TITLE" FONT="MENU" FONTSTYLE="SHADOW" FLAGS="HCENTER VCENTER WORDBREAK">
      <ALLOWED_CHARS>"|0123456789|"</ALLOWED_CHARS>
    </TEXT_PARAM>
    <TOOLTIP_PARAMS>
      <TOOLTIP_PARAM TEXT_ID="OPTIONS_HINT" TOOLTIP_ID="3" WAITTIMER="0.75" DEFAULT_SIZE_RELATIV="0.3" FIT_TEXT="1"/>
    </TOOLTIP_PARAMS>
    <FFD_PARAM>
      <FFD CONTROL_PTS="4 3" INTERPOL_MODE="LINEAR"/>
      <MOVER TYPE="SPRING"/>
    </FFD_PARAM>
    <OPTION_GOALS>
      <OPTION_GOAL NAME="SHOWN" INPUT_FOCUS_FLAGS="NORMAL" DRAW_TEXT="1" TEXT_ID="OPTIONS_TITLE" SOUND_ON_VISIBLE="HUM">
        <TEXT_AREA_REL L="0.1" T="0.05" R="0.9" B="0.2"/>
      </OPTION_GOAL>
      <OPTION_GOAL NAME="HIDDEN" ALPHA="0" TEXT="..." INTERPOLATE_TEXT="1" INPUT_FLAGS="IGNORE_THIS IGNORE_SUBS">
        <DEFAULT_INHERT USE_FROM="SHOWN"/>
      </OPTION_GOAL>
    </OPTION_GOALS>
    <SHAPE_GOALS>
      <SHAPE_GOAL NAME="HIDDEN" VERH_PARAM="4 3">
        <RELATIV L="0.5" T="0.5" R="0.5" B="0.5"/>
      </SHAPE_GOAL>
      <SHAPE_GOAL NAME="SHOWN" VERH_PARAM="4 3" VERH_PARAM_USE_MIN="1" MIN_SIZE_RELATIV="0.25 0.25" MOVE_RELATIV="0">
        <RELATIV L="0.1" T="0.1" R="0.9" B="0.9"/>
        <ABSOLUT L="0" T="-8" R="0" B="-8"/>
      </SHAPE_GOAL>
      <SHAPE_GOAL NAME="TILTED" ROTATION="15" ROTCENTER="0.5">
        <DEFAULT_INHERT USE="ACTUAL"/>
        <RELATIV L="0.2" T="0.2" R="0.8" B="0.8"/>
      </SHAPE_GOAL>
      <SHAPE_GOAL NAME="FOLLOW" ROTATION="90">
        <DEFAULT_INHERT USE="LAST"/>
        <ROTATION_INHERT USE="ORG"/>
      </SHAPE_GOAL>
      <SHAPE_GOAL NAME="LIKE_SHOWN" ROTATION="5">
        <DEFAULT_INHERT USE_FROM="SHOWN"/>
        <RELATIV_INHERT USE="ACTUAL"/>
      </SHAPE_GOAL>
      <SHAPE_GOAL NAME="LOST" ROTATION="7">
        <ROTATION_INHERT USE_FROM="NO_SUCH_GOAL"/>
      </SHAPE_GOAL>
      <SHAPE_GOAL NAME="PING" ROTATION="1">
        <ROTATION_INHERT USE_FROM="PONG"/>
      </SHAPE_GOAL>
      <SHAPE_GOAL NAME="PONG" ROTATION="2">
        <ROTATION_INHERT USE_FROM="PING"/>
      </SHAPE_GOAL>
    </SHAPE_GOALS>
    <TEXTURE_GOALS>
      <TEXTURE_GOAL NAME="PANEL" SUBDIVIDE="2">
        <OPTIONS DRAWTYPE_X="256" DRAWTYPE_Y="256" NUMBER_FRAMES="8 8 16 16"/>
        <DRAW_QUAD L="0.05" T="0.05" R="0.95" B="0.95"/>
      </TEXTURE_GOAL>
      <TEXTURE_GOAL NAME="PANEL_FOLLOW">
        <DEFAULT_INHERT USE="LAST"/>
      </TEXTURE_GOAL>
      <TEXTURE_GOAL NAME="PANEL_QUAD_LAST">
        <DRAW_QUAD_INHERT USE="LAST"/>
      </TEXTURE_GOAL>
    </TEXTURE_GOALS>
    <ANIM_GOALS>
      <ANIM_GOAL NAME="CLOSED" SHAPE="HIDDEN" ANI_NORMAL="PANEL"/>
      <ANIM_GOAL NAME="OPEN" SHAPE="SHOWN" ANI_NORMAL="PANEL"/>
      <ANIM_GOAL NAME="TILT" SHAPE="TILTED" ANI_NORMAL="PANEL_FOLLOW"/>
      <ANIM_GOAL NAME="FOLLOWING" SHAPE="FOLLOW" ANI_NORMAL="PANEL_FOLLOW"/>
      <ANIM_GOAL NAME="SHOWN" SHAPE="SHOWN" OPTIONS="SHOWN" ANI_NORMAL="PANEL" SPEED="2" SPEED_MULTIPLIER="3"/>
      <ANIM_GOAL NAME="HIDDEN" SHAPE="HIDDEN" OPTIONS="HIDDEN" ANI_NORMAL="PANEL" FASTFFD_ON_SETGOAL="1">
        <ANIM_GOAL_TO_THIS NAME="HIDDEN_TILTING" VERH_POS="0.75" SHAPE="TILTED" OPTIONS="HIDDEN" ANI_NORMAL="PANEL"/>
      </ANIM_GOAL>
      <ANIM_GOAL NAME="DETOUR" SHAPE="HIDDEN" INTERPOLATE_ANI_NORMAL="0" SHAPE_MARK="TILTED" USE_SHAPE_MARK="1">
        <ANIM_GOAL_TO_THIS NAME="DETOUR_LATE" VERH_POS="2" SHAPE="TILTED"/>
        <ANIM_GOAL_TO_THIS NAME="DETOUR_FOR_OPEN" VERH_POS="0.6" OTHER_GOAL_NAME="OPEN" SHAPE="SHOWN"/>
        <ANIM_GOAL_TO_THIS NAME="DETOUR_MIDDLE" SHAPE="FOLLOW"/>
        <ANIM_GOAL_FROM_THIS NAME="DETOUR_START" VERH_POS="-1" SHAPE="SHOWN"/>
        <ANIM_GOAL_FROM_THIS NAME="DETOUR_AWAY" SHAPE="TILTED"/>
      </ANIM_GOAL>
      <ANIM_GOAL NAME="STILL" SHAPE="SHOWN" INTERPOLATE_SHAPE="0" INTERPOLATE_ANI_NORMAL="0">
        <INTERPOLATE_ANI_NORMAL_INHERT USE="ACTUAL"/>
      </ANIM_GOAL>
      <ANIM_GOAL NAME="AS_SHOWN" ANI_NORMAL="PANEL_FOLLOW">
        <DEFAULT_INHERT USE_FROM="SHOWN"/>
      </ANIM_GOAL>
      <ANIM_GOAL NAME="CIRCLE_A" SHAPE="HIDDEN">
        <SHAPE_INHERT USE_FROM="CIRCLE_B"/>
      </ANIM_GOAL>
      <ANIM_GOAL NAME="CIRCLE_B" SHAPE="SHOWN">
        <SHAPE_INHERT USE_FROM="CIRCLE_A"/>
      </ANIM_GOAL>
    </ANIM_GOALS>
  </WINDOW_PARAMS>
</WINDOW>
)";

// The window a node file describes: the root when it is a "WINDOW" node, else its first "WINDOW"
// child, else the root itself.
inline const Engine::XML::Node& WindowNodeIn(const Engine::XML::Node& root)
{
    // The root is tested first, so a window node passed directly is taken as it is, even when it
    // has a "WINDOW" child of its own. The result is a reference, not a copy: the root has to
    // outlive it, so keep the tree in a variable instead of passing a temporary such as
    // ParseNode's return value.
    if (root.GetName() == L"WINDOW")
        return root;
    const Engine::XML::Node* child = root.GetChild(L"WINDOW");
    // With no window node at all the caller still gets a valid reference; LoadWindowGoals then
    // adds nothing, unless this root has a "WINDOW_PARAMS" child itself.
    return child != nullptr ? *child : root;
}

// The goals of a "WINDOW" node (its "WINDOW_PARAMS") made for the window and added to it.
inline void LoadWindowGoals(Engine::GUIWindow& window, const Engine::XML::Node& windowNode)
{
    // Nothing is cleared first: a second call with the same node hands the window a second set of
    // goals.
    const Engine::XML::Node* params = windowNode.GetChild(L"WINDOW_PARAMS");
    // A node without parameters is no error, the window just gets no goals. Each list below may be
    // absent in the same way.
    if (params == nullptr)
        return;
    // The order of the lists is set here and not by the description: kOptionsDialogWindow has its
    // option goals first, yet they are added third.
    if (const Engine::XML::Node* list = params->GetChild(L"SHAPE_GOALS")) {
        // Each goal is added before the next one is made, so a constructor finds only the earlier
        // goals of its own list in the window. Of PING and PONG, which inherit from each other,
        // the first is made while the second is not there yet.
        for (const Engine::XML::Node* goal : list->GetChildren(L"SHAPE_GOAL"))
            window.AddShapeGoal(std::make_shared<Engine::GUIShapeGoal>(*goal, &window));
    }
    if (const Engine::XML::Node* list = params->GetChild(L"TEXTURE_GOALS")) {
        for (const Engine::XML::Node* goal : list->GetChildren(L"TEXTURE_GOAL"))
            window.AddTextureGoal(std::make_shared<Engine::GUITexturesGoal>(*goal, &window));
    }
    // Names are reused between the kinds: SHOWN is a shape, an option and an anim goal, so a name
    // tells a goal only together with its kind.
    if (const Engine::XML::Node* list = params->GetChild(L"OPTION_GOALS")) {
        for (const Engine::XML::Node* goal : list->GetChildren(L"OPTION_GOAL"))
            window.AddOptionsGoal(std::make_shared<Engine::GUIOptionsGoal>(*goal, &window));
    }
    // Anim goals come last because they refer to the others by name: TILT names the shape TILTED
    // and the texture goal PANEL_FOLLOW, and both are in the window by the time TILT is made.
    if (const Engine::XML::Node* list = params->GetChild(L"ANIM_GOALS")) {
        // The transitions nested in a goal are not entries of this list. DETOUR has five of them,
        // three to it and two from it, but makes one goal here, whose constructor gets the node
        // with all five below it.
        for (const Engine::XML::Node* goal : list->GetChildren(L"ANIM_GOAL"))
            window.AddAnimGoal(std::make_shared<Engine::GUIAnimGoal>(*goal, &window));
    }
}

} // namespace TestSupport
