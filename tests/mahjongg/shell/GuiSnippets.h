#pragma once
// Stub screens for the in-process screen tests, written as their files write them: a menu file
// of screens, a window placed in its parent by one shape goal, and a panel around a content
// window.

#include <string>
#include <vector>

namespace GuiSnippets {

// A menu file whose screens, without windows of their own, take theirs from the GUI file; the
// active one shows as the game starts.
inline std::string Menus(const std::string& active, const std::string& guiFile, const std::vector<std::string>& screens)
{
    std::string text = "<MENUS ACTIVE_MENU=\"" + active + "\"><GUI_FILE FILE_NAME=\"" + guiFile + "\"/>";
    for (const std::string& screen : screens)
        text += "<MENU NAME=\"" + screen + "\"/>";
    return text + "</MENUS>";
}

// A text of a texts file in one language: "{}" stands for a value the game fills in.
struct Text {
    std::string name;
    std::string text;
    std::string language = "ENG";
};

// A texts file of the texts.
inline std::string Texts(const std::vector<Text>& texts)
{
    std::string file = "<TEXTE>";
    for (const Text& text : texts)
        file += "<TEXT NAME=\"" + text.name + "\" LANG=\"" + text.language + "\">\"|" + text.text + "|\"</TEXT>";
    return file + "</TEXTE>";
}

// Where a window lies in its parent, as RELATIV's L, T, R and B.
struct Rect {
    std::string l, t, r, b;
};
inline const Rect kWhole{"0", "0", "1", "1"};

// Window parameters: the shape goal "PLACE" at the rectangle, the blocks (option or texture
// goals), the animation goals on that shape, each with the attributes, then what follows them
// (a text).
inline std::string Params(const Rect& rect, const std::vector<std::string>& goals = {"DEFAULT"},
                          const std::string& goalAttributes = "", const std::string& blocks = "",
                          const std::string& after = "")
{
    std::string text = "<WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"PLACE\"><RELATIV L=\"" + rect.l + "\" T=\"" +
                       rect.t + "\" R=\"" + rect.r + "\" B=\"" + rect.b + "\"/></SHAPE_GOAL></SHAPE_GOALS>" + blocks +
                       "<ANIM_GOALS>";
    for (const std::string& goal : goals)
        text += "<ANIM_GOAL NAME=\"" + goal + "\" SHAPE=\"PLACE\"" + goalAttributes + "/>";
    return text + "</ANIM_GOALS>" + after + "</WINDOW_PARAMS>";
}

// A window of the type (a plain one without) with the parameters and the nodes inside it.
inline std::string Window(const std::string& name, const std::string& params, const std::string& inner = "",
                          const std::string& type = "")
{
    return "<WINDOW NAME=\"" + name + "\"" + (type.empty() ? "" : " TYPE=\"" + type + "\"") + ">" + params + inner +
           "</WINDOW>";
}

// A panel of the type at the rectangle whose content window covers it; the panel's own
// parameter block follows the content.
inline std::string Panel(const std::string& name, const std::string& type, const Rect& rect, const std::string& content,
                         const std::string& panelParams)
{
    return Window(name, Params(rect), Window(content, Params(kWhole)) + panelParams, type);
}

// A choose panel whose entries go into its content window "<name>_ENTRIES".
inline std::string ChoosePanel(const std::string& name, const Rect& rect)
{
    const std::string entries = name + "_ENTRIES";
    return Panel(name, "CHOOSEPANEL", rect, entries,
                 "<CHOOSEPANEL_PARAMS><PANEL GUIWINDOW=\"" + entries + "\">\"|SELECTED|\"</PANEL></CHOOSEPANEL_PARAMS>");
}

} // namespace GuiSnippets
