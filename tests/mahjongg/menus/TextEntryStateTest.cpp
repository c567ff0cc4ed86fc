// The text entry state alone: typed characters and editing keys on a text with a cursor, what
// is refused, word moves with Ctrl and the cursor stepping over inline tags.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Property.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/input/KeyState.h"
#include "mahjongg/menus/TextEntryState.h"
#include "mahjongg/menus/TextEntryScript.h"

namespace {

using Menues::TextEntryState;
using TextEntryTest::PlayKeys;

// Checks the text entry state without any window: a state is loaded from a parsed node, given a
// text and played a key script, then read back as text with its cursor and as one mark per key.
// The tables of cases share one path each, while the other tests call the state directly for
// allowed characters and for what a repeated text or load leaves alone. A case starts on a fresh
// state, so no cursor or first-type rule is inherited.
TextEntryState MakeState(const std::wstring& keys, const std::vector<std::wstring>& refused = {})
{
    Engine::XML::Node node = GUITest::Parse(L"<ACTION_CHILD " + keys + L"/>");
    // The refused values become properties of the node and must be there before the load, since
    // the state is given the node only then.
    for (const std::wstring& value : refused)
        node.GetProperties().emplace_back(value);
    TextEntryState state;
    state.Load(node);
    return state;
}

struct KeyCase {
    const char* what;
    std::wstring keys;
    // Given with SetText: the cursor at its end.
    const wchar_t* text;
    // Keys as TextEntryScript reads them.
    std::wstring script;
    // The text with the cursor drawn as '|', and per key whether it was taken.
    std::wstring result;
    // One digit per key played, so '^' and '§' add none: "ab§c" gives three digits for four
    // characters.
    std::string taken;
    std::vector<std::wstring> refused = {};
};

TEST(TextEntryStateTest, KeySequences)
{
    // With x and yz refused, the script xyz gives 011: x equals a one-character value, while y and
    // z are only parts of a longer one. With the clearing rule, Backspace on "old" empties the
    // text yet reports 0, and the a after it is an ordinary insert, which gives 01.
    const std::vector<KeyCase> cases = {
        {"full at MAX_LENGTH 4", L"MAX_LENGTH=\"4\"", L"abcd", L"e", L"abcd|", "0"},
        {"one more fits at 5", L"MAX_LENGTH=\"5\"", L"abcd", L"ef", L"abcde|", "10"},
        {"a one-character value refuses it", L"", L"", L"xyz", L"yz|", "011", {L"x", L"yz"}},
        {"the first character replaces the text", L"CLEAR_ON_FIRST_TYPE=\"1\"", L"old", L"ne", L"ne|", "11"},
        {"the first Backspace empties it, taking nothing", L"CLEAR_ON_FIRST_TYPE=\"1\"", L"old", L"⌫a", L"a|", "01"},
        {"a new text arms the rule again", L"CLEAR_ON_FIRST_TYPE=\"1\"", L"old", L"ab§c", L"c|", "111"},
        {"without the rule typing appends", L"", L"old", L"n", L"oldn|", "1"},
        {"Ctrl+Left: the blank before the cursor does not count", L"", L"ab cd ", L"^←", L"ab |cd ", "1"},
        {"Ctrl+Left twice: to 0", L"", L"ab cd ", L"^←^←", L"|ab cd ", "11"},
        {"Ctrl+Right from 0", L"", L"ab cd ", L"⇤^→", L"ab |cd ", "11"},
        {"Ctrl+Right twice: to the end", L"", L"ab cd ", L"⇤^→^→", L"ab cd |", "111"},
        {"Ctrl+Backspace deletes the last word", L"", L"ab cd", L"^⌫", L"ab |", "1"},
        {"Ctrl+Delete deletes the first word and the blank", L"", L"ab cd", L"⇤^⌦", L"|cd", "11"},
        {"'-' separates words", L"", L"ab-cd", L"^⌫", L"ab-|", "1"},
        {"plain Backspace and Delete", L"", L"abcd", L"←←⌫⌦", L"a|d", "1111"},
        {"nothing to delete", L"", L"", L"⌫⌦", L"|", "00"},
        {"no cursor moves with MANIPULATE_CURSORPOS 0", L"MANIPULATE_CURSORPOS=\"0\"", L"abc", L"⇤←→⇥⌫⏎",
         L"ab\n|", "000011"},
        {"Return inserts a line feed at the cursor", L"", L"ab", L"←⏎", L"a\n|b", "11"},
        {"Return refused by a line feed", L"", L"ab", L"⏎", L"ab|", "0", {L"\n"}},
        {"Return refused by a carriage return", L"", L"ab", L"⏎", L"ab|", "0", {L"\r"}},
        {"Return refused by CR LF", L"", L"ab", L"⏎", L"ab|", "0", {L"\r\n"}},
        {"Return refused by LF CR", L"", L"ab", L"⏎", L"ab|", "0", {L"\n\r"}},
        {"Return past MAX_LENGTH", L"MAX_LENGTH=\"2\"", L"ab", L"⏎", L"ab|", "0"},
        {"Left from behind a tag: before its '<'", L"", L"ab<x>cd", L"←←←", L"a|b<x>cd", "111"},
        {"Right from there: over the letter and the tag", L"", L"ab<x>cd", L"←←←→", L"ab<x>|cd", "1111"},
        {"a tag ending the text: up to one before its end", L"", L"ab<x>", L"⇤→→", L"ab<x|>", "111"},
        {"adjacent tags at the start: Left stops at 0", L"", L"<a><b>c", L"←←", L"|<a><b>c", "11"},
        {"a quoted '<' opens no tag", L"", L"a\"<b>c", L"←←←", L"a\"<|b>c", "111"},
        {"an unquoted one does", L"", L"a<b>c", L"←←", L"|a<b>c", "11"},
        {"Home and End", L"", L"abc", L"⇤x⇥y", L"xabcy|", "1111"},
        {"other keys take nothing", L"", L"abc", L"↑", L"abc|", "0"},
    };
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.what);
        TextEntryState state = MakeState(test.keys, test.refused);
        state.SetText(test.text);
        const std::string taken = PlayKeys(state, test.script);
        EXPECT_EQ(state.GetText(true), test.result);
        EXPECT_EQ(taken, test.taken);
    }
}

// The characters of both quoted values add up: with abc and 123 allowed, a1xZ3c loses x and Z,
// giving 110011 and the text a13c. The second state is never loaded and gets its set from the
// window's side instead.
TEST(TextEntryStateTest, AllowedCharactersOfTheStateAndOfTheWindow)
{
    TextEntryState state;
    state.Load(GUITest::Parse(L"<ACTION_CHILD><ALLOWED_CHARS>\"|abc|\" \"|123|\"</ALLOWED_CHARS></ACTION_CHILD>"));
    EXPECT_EQ(PlayKeys(state, L"a1xZ3c"), "110011");
    EXPECT_EQ(state.GetText(false), L"a13c");

    TextEntryState window;
    window.SetWindowAllowed({L'x', L'y'});
    EXPECT_EQ(PlayKeys(window, L"xzy"), "101");
    EXPECT_EQ(window.GetText(false), L"xy");
    // An empty set lifts the limit instead of refusing everything, so the z refused just before is
    // now taken.
    window.SetWindowAllowed({});
    EXPECT_EQ(PlayKeys(window, L"z"), "1") << "none given: every character";
}

// A tag is the index of its '<' and the index just behind its '>', so ab<x>cd gives 2 and 5. In
// a<b<c>d the second '<' comes before any '>', so the first stays open and the '>' closes the
// second. A quote hides a '<' but not a '>': in x<"<y> the '<' at 3 is skipped and the '>' at 5
// still closes the tag from 1.
TEST(TextEntryStateTest, TagsOpenTillTheirCloseOrStayOpen)
{
    constexpr std::int32_t open = TextEntryState::kOpenTagEnd;
    const std::vector<std::pair<std::wstring, std::vector<TextEntryState::Tag>>> cases = {
        {L"ab<x>cd", {{2, 5}}},
        {L"<a><b>c", {{0, 3}, {3, 6}}},
        {L"a<b<c>d", {{1, open}, {3, 6}}},
        {L"a>b<c", {}},
        {L"\"<b>", {}},
        {L"x<\"<y>", {{1, 6}}},
    };
    for (const auto& [text, tags] : cases) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        TextEntryState state;
        state.SetText(text);
        state.FindTags();
        EXPECT_EQ(state.GetTags(), tags);
    }
}

TEST(TextEntryStateTest, AnEqualTextKeepsTheCursorAndTheRule)
{
    TextEntryState state = MakeState(L"CLEAR_ON_FIRST_TYPE=\"1\"");
    state.SetText(L"abc");
    // With the rule armed, Delete empties the whole text although the cursor stands at its end,
    // and the rule is used up.
    PlayKeys(state, L"⌦");
    state.SetText(L"");
    EXPECT_FALSE(state.IsFirstTypePending()) << "empty already: nothing changes";
    state.SetText(L"abc");
    PlayKeys(state, L"←");
    // The same text again must not send the cursor to the end, where a new text puts it.
    state.SetText(L"abc");
    EXPECT_EQ(state.GetText(true), L"ab|c");
}

TEST(TextEntryStateTest, LoadingKeepsWhatIsAbsentAndACursorOfBlanksOnly)
{
    // Blanks in CURSOR are skipped: " #_" gives '#', the first character that is not one. With
    // blanks alone, or nothing, the default '|' stays.
    const std::vector<std::pair<std::wstring, wchar_t>> cursors = {
        {L"", L'|'}, {L"CURSOR=\"  \"", L'|'}, {L"CURSOR=\" #_\"", L'#'}, {L"CURSOR=\"\"", L'|'}};
    for (const auto& [keys, cursor] : cursors) {
        SCOPED_TRACE(std::string(keys.begin(), keys.end()));
        EXPECT_EQ(MakeState(keys).GetCursorChar(), cursor);
    }
    TextEntryState state = MakeState(L"MAX_LENGTH=\"3\" TEXT=\"abc\" CURSORPOS=\"1\" MANIPULATE_CURSORPOS=\"0\"");
    EXPECT_EQ(state.GetText(true), L"a|bc");
    // The second node names only the clearing rule, so the length limit, the text, the cursor
    // position and the ban on moving the cursor must come through from the first load.
    state.Load(GUITest::Parse(L"<ACTION_CHILD CLEAR_ON_FIRST_TYPE=\"1\"/>"));
    EXPECT_EQ(state.GetMaxLength(), 3u);
    EXPECT_FALSE(state.IsMovingCursor());
    EXPECT_TRUE(state.IsClearingOnFirstType());
    EXPECT_EQ(state.GetText(true), L"a|bc");
}

} // namespace
