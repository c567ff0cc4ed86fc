#pragma once
// The screen a dragon level runs on in tests and benchmarks: the prefab of its segments (a path
// across the top fifth of the screen from the goal "START", 0 to `startRight` wide, to "GOAL",
// `goalLeft` to 1; a picture with a goal per body part; "ANI_OFF" fades out) and the level window
// "LEVEL", with the window "DRAGON_HG" in it when asked.

#include <string>
#include <string_view>

namespace DragonTest {

inline std::wstring DragonScreen(std::wstring_view startRight, std::wstring_view goalLeft, bool withBackground)
{
    std::wstring text = LR"(<GUI>
  <PREFAB>
    <WINDOW NAME="DRAGONLEVEL_PREFAB">
      <WINDOW_PARAMS>
        <SHAPE_GOALS>
          <SHAPE_GOAL NAME="START"><RELATIV L="0" T="0" R=")";
    text += startRight;
    text += LR"(" B="0.2"/></SHAPE_GOAL>
          <SHAPE_GOAL NAME="GOAL"><RELATIV L=")";
    text += goalLeft;
    text += LR"(" T="0" R="1" B="0.2"/></SHAPE_GOAL>
        </SHAPE_GOALS>
        <OPTION_GOALS><OPTION_GOAL NAME="GONE" ALPHA="0"/></OPTION_GOALS>
        <ANIM_GOALS>
          <ANIM_GOAL NAME="ANI_START" SHAPE="START"/>
          <ANIM_GOAL NAME="ANI_GOAL" SHAPE="GOAL"/>
          <ANIM_GOAL NAME="ANI_OFF" OPTIONS="GONE"/>
        </ANIM_GOALS>
      </WINDOW_PARAMS>
      <WINDOW NAME="PICTURE">
        <WINDOW_PARAMS>
          <ANIM_GOALS>
            <ANIM_GOAL NAME="ANI_HEAD"/><ANIM_GOAL NAME="ANI_ARM"/><ANIM_GOAL NAME="ANI_BODY"/>
            <ANIM_GOAL NAME="ANI_LEG"/><ANIM_GOAL NAME="ANI_TAIL"/><ANIM_GOAL NAME="ANI_DRAGON"/>
          </ANIM_GOALS>
        </WINDOW_PARAMS>
      </WINDOW>
    </WINDOW>
  </PREFAB>
  <WINDOW NAME="LEVEL">
    <WINDOW_PARAMS>
      <SHAPE_GOALS><SHAPE_GOAL NAME="FULL"><RELATIV L="0" T="0" R="1" B="1"/></SHAPE_GOAL></SHAPE_GOALS>
      <ANIM_GOALS><ANIM_GOAL NAME="ANI_DRAGON_LEVEL" SHAPE="FULL"/></ANIM_GOALS>
    </WINDOW_PARAMS>)";
    if (withBackground)
        text += LR"(
    <WINDOW NAME="DRAGON_HG">
      <WINDOW_PARAMS><ANIM_GOALS><ANIM_GOAL NAME="ANI_NORMAL"/><ANIM_GOAL NAME="ANI_OFF"/></ANIM_GOALS></WINDOW_PARAMS>
    </WINDOW>)";
    text += LR"(
  </WINDOW>
</GUI>)";
    return text;
}

} // namespace DragonTest
