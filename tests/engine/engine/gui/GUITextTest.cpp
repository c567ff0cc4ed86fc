/*
 * Checks how a window's text finds its wording, tells others of changes and builds its sprites.
 * The fixture loads a few texts into the engine's text manager, starts in German and ties a
 * counter to the window's text. A test then makes a change and reads the notices counted, the GUI
 * system's changed flag or the dirty flags of the draw caches, clearing them just before the step
 * it wants to judge. The managers belong to the engine and outlive a test, so the language is put
 * back at the end.
 */
#include "engine/engine/gui/GUIText.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "GUITestSupport.h"

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/FixedFont.h"
#include "engine/engine/text/TextManager.h"

namespace TextTest {

using Engine::GUIText;
using Engine::GUITextTooltipBase;
using Engine::GUIToolTippParam;

using GUITest::Parse;

// Receives the notices of a text or of a tool-tip parameter set and counts them. A test sets a
// count to zero, makes one change and reads the count, so a missing notice and a doubled one both
// show up.
struct ChangeCounter : SigSlot::has_slots {
    int onTextChanged(Engine::GUIWindow*)
    {
        ++texts;
        return 0;
    }
    int onEnableChanged(Engine::GUIWindow*, const bool& enabled)
    {
        ++enables;
        // The value sent is kept beside the count, so a test can tell an enabling from a
        // disabling.
        lastEnabled = enabled;
        return 0;
    }
    int texts = 0;
    int enables = 0;
    bool lastEnabled = false;
};

// The engine's text and language managers with a title and a hint in two languages, German
// active, and a window of a GUI system.
class WindowTexts : public ::testing::Test {
protected:
    // The language is requested before the counter is connected, so the setup adds nothing to the
    // count. The changed flag is cleared last, which lets a test start from a GUI that counts as
    // unchanged.
    WindowTexts()
    {
        // The marks "| and |" enclose a value and are no part of it: the first entry reads as
        // Optionen. Both languages use the same name, and LANG tells the entries apart.
        texts.Load(Parse(LR"(<TEXTE>
            <TEXT NAME="GUI_TEST_TITLE" LANG="GER">"|Optionen|"</TEXT>
            <TEXT NAME="GUI_TEST_TITLE" LANG="ENG">"|Options|"</TEXT>
            <TEXT NAME="GUI_TEST_HINT" LANG="GER">"|Hinweis|"</TEXT>
            <TEXT NAME="GUI_TEST_HINT" LANG="ENG">"|Hint|"</TEXT>
            </TEXTE>)"));
        languages.RequestLanguage(L"GER");
        text.SignalTextChanged.connect(&counter, &ChangeCounter::onTextChanged);
        system.SetGUIChanged(false);
    }
    // Several tests end in English. The language manager is the engine's own, so without this the
    // next test in the process would start from that language.
    ~WindowTexts() override { languages.RequestLanguage(L"GER"); }

    // The order of the members matters, as they are initialised from top to bottom: languages
    // comes out of texts, the window takes the address of system, and text refers into the window.
    // The counter comes last and is therefore destroyed first.
    Engine::TextManager& texts = *Engine::MyEngine::Instance().GetTextManager();
    Engine::LanguageManager& languages = texts.GetLanguageManager();
    Engine::GUISystem system;
    Engine::GUIWindow window{&system};
    GUIText& text = window.GetText();
    ChangeCounter counter;
};

// The count runs 1 for the first literal, still 1 for the same literal again, 2 for the switch to
// the text id and 3 for the way back to the literal.
TEST_F(WindowTexts, SetTextChangesOnlyWhatDiffers)
{
    text.SetText(L"Start", false);
    EXPECT_EQ(counter.texts, 1);
    EXPECT_TRUE(system.IsGUIChanged());
    system.SetGUIChanged(false);
    text.SetText(L"Start", false);
    EXPECT_EQ(counter.texts, 1) << "the same text and flag in the literal mode";
    EXPECT_FALSE(system.IsGUIChanged());
    text.SetTextId(L"GUI_TEST_TITLE", false);
    EXPECT_EQ(text.GetText(), L"Optionen");
    // The literal is the same as before the text id was set, so comparing the wording alone would
    // miss this change. The mode differs, and that has to count.
    text.SetText(L"Start", false);
    EXPECT_EQ(counter.texts, 3) << "back to the literal mode";
    EXPECT_EQ(text.GetText(), L"Start");
    EXPECT_TRUE(text.GetEnabledCache().dirty && text.GetDisabledCache().dirty);
}

// Runs the same four changes against five ways of setting a text and compares the number of
// notices with the table. A 1 stands for exactly one notice, so a source that is connected twice
// fails as well as one that is not connected.
TEST_F(WindowTexts, EachModeFollowsItsOwnChanges)
{
    // The four numbers belong to a change of GUI_TEST_TITLE, of GUI_TEST_HINT, of the variable and
    // of the language, in that order. With the macro flag a source hears all four, even the hint
    // that its text does not mention. Without the flag a text id hears its own text and the
    // language, a variable hears its value and the language, and a literal hears nothing.
    struct Case {
        const char* what;
        void (*set)(GUIText&);
        int onOwnText;
        int onOtherText;
        int onVariable;
        int onLanguage;
    } cases[] = {
        {"text id", [](GUIText& t) { t.SetTextId(L"GUI_TEST_TITLE", false); }, 1, 0, 0, 1},
        {"text id, macro", [](GUIText& t) { t.SetTextId(L"GUI_TEST_TITLE", true); }, 1, 1, 1, 1},
        {"variable", [](GUIText& t) { t.SetVariable(L"$(GUI_TEST_PLAYER)"); }, 0, 0, 1, 1},
        {"literal", [](GUIText& t) { t.SetText(L"#(GUI_TEST_TITLE)", false); }, 0, 0, 0, 0},
        {"literal, macro", [](GUIText& t) { t.SetText(L"#(GUI_TEST_TITLE)", true); }, 1, 1, 1, 1},
    };
    // Fetched once, before the sources are made, so that the table's variable source and the
    // change made below concern the same variable.
    const auto variable = texts.GetVariable(L"$(GUI_TEST_PLAYER)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUIText source(&window);
        ChangeCounter changes;
        source.SignalTextChanged.connect(&changes, &ChangeCounter::onTextChanged);
        c.set(source);
        // Sets the count to zero first, so the notices of setting the source and of earlier
        // changes do not leak into the result. For a text id, c.set may itself send a notice,
        // which is not what the table is about.
        const auto count = [&](auto&& change) {
            changes.texts = 0;
            change();
            return changes.texts;
        };
        EXPECT_EQ(count([&] { texts.GetText(L"GUI_TEST_TITLE")->SetText(L"Einstellungen"); }), c.onOwnText);
        EXPECT_EQ(count([&] { texts.GetText(L"GUI_TEST_HINT")->SetText(L"Tipp"); }), c.onOtherText);
        EXPECT_EQ(count([&] { variable->SetText(L"Mia"); }), c.onVariable);
        EXPECT_EQ(count([&] { languages.RequestLanguage(L"ENG"); }), c.onLanguage);
        // Back to German outside the counting, so that the next case again sees a real change when
        // it asks for English.
        languages.RequestLanguage(L"GER");
    }
    // The owner's text (mode 3) follows nothing and reads the window's text.
    GUIToolTippParam tooltip(&window);
    // The tooltip was made before this text was set and still reads Fenster, so it looks the
    // window's text up when asked and holds no copy of its own. A sender count of 0 confirms that
    // no connection is involved.
    text.SetText(L"Fenster", false);
    EXPECT_EQ(tooltip.GetMode(), GUITextTooltipBase::OWNER_TEXT);
    EXPECT_EQ(tooltip.GetText(), L"Fenster");
    EXPECT_FALSE(tooltip.IsEnabled());
    EXPECT_EQ(tooltip.sender_count(), 0u);
}

// Follows a literal with a marker through a change of language, first with the macro flag, then
// without it, and at last through a node key that turns the replacement on but leaves the
// connection out.
TEST_F(WindowTexts, MacroLiteralReplacesMarkersAndFollowsTheLanguage)
{
    text.SetText(L"[#(GUI_TEST_TITLE)]", true);
    EXPECT_EQ(text.GetText(), L"[Optionen]");
    // Setting it again makes no second connection: one change, one notice.
    text.SetText(L"[#(GUI_TEST_TITLE)]", true);
    text.SetText(L"[#(GUI_TEST_TITLE)]", true);
    // The calls above may have sent notices of their own. From here the count shows the language
    // change alone, and a second connection would make it 2.
    counter.texts = 0;
    languages.RequestLanguage(L"ENG");
    EXPECT_EQ(counter.texts, 1);
    EXPECT_EQ(text.GetText(), L"[Options]");

    // The literal is the same as before and only the flag differs, yet the text must be read anew:
    // the marker now comes out as written.
    text.SetText(L"[#(GUI_TEST_TITLE)]", false);
    EXPECT_EQ(text.GetText(), L"[#(GUI_TEST_TITLE)]") << "without the flag the marker stays";

    // "TEXT_COMBO" reads as a macro literal but makes no connection.
    GUIText combo(&window);
    combo.Load(Parse(L"<TEXT_PARAM TEXT_COMBO=\"#(GUI_TEST_HINT)!\"/>"));
    ChangeCounter changes;
    combo.SignalTextChanged.connect(&changes, &ChangeCounter::onTextChanged);
    // The language is still English from the step above, so the marker #(GUI_TEST_HINT) becomes
    // Hint and the exclamation mark after it stays.
    EXPECT_EQ(combo.GetText(), L"Hint!");
    languages.RequestLanguage(L"GER");
    EXPECT_EQ(changes.texts, 0);
    // Sets the stored literal again, this time with the flag. The wording does not change, but the
    // connection is made, and the next language change is heard once.
    combo.SetText(combo.GetLiteral(), true);
    changes.texts = 0;
    languages.RequestLanguage(L"ENG");
    EXPECT_EQ(changes.texts, 1);
}

// Loads nodes that carry one or several text keys and checks which one decides. In these cases a
// TEXT child wins over the TEXT attribute, TEXT_ID wins over TEXT, and VARIABLE wins over TEXT_ID.
// IS_TEXT_COMBO keeps the literal mode but has the markers replaced.
TEST_F(WindowTexts, TextKeysDecideTheMode)
{
    struct Case {
        const wchar_t* node;
        std::int32_t mode;
        const wchar_t* text;
    } cases[] = {
        {L"<TEXT_PARAM TEXT=\"Hallo Welt\"/>", GUITextTooltipBase::LITERAL, L"Hallo Welt"},
        {L"<TEXT_PARAM TEXT=\"kurz\"><TEXT>\"|ein langer Text|\"</TEXT></TEXT_PARAM>", GUITextTooltipBase::LITERAL,
         L"ein langer Text"},
        {L"<TEXT_PARAM TEXT=\"Hallo\" TEXT_ID=\"GUI_TEST_TITLE\"/>", GUITextTooltipBase::TEXT_ID, L"Optionen"},
        {L"<TEXT_PARAM TEXT_ID=\"GUI_TEST_TITLE\" VARIABLE=\"$(GUI_TEST_NAME)\"/>", GUITextTooltipBase::VARIABLE,
         L""},
        {L"<TEXT_PARAM TEXT=\"#(GUI_TEST_HINT)\" IS_TEXT_COMBO=\"1\"/>", GUITextTooltipBase::LITERAL, L"Hinweis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.node));
        // A new source for each case, so that no key of an earlier node is left to take part in
        // the choice.
        GUIText source(&window);
        source.Load(Parse(c.node));
        EXPECT_EQ(source.GetMode(), c.mode);
        EXPECT_EQ(source.GetText(), c.text);
    }
    // A literal that reads as the stored id's text is detected as that text.
    GUIText entry(&window);
    // The id stays stored when a literal is set over it, which is what the detection compares
    // with. Optionen equals the German text of GUI_TEST_TITLE and is taken for the id, while Mia
    // differs and stays a literal.
    entry.SetTextId(L"GUI_TEST_TITLE", false);
    entry.SetText(L"Optionen", false);
    EXPECT_EQ(entry.DetectTextSource(), GUITextTooltipBase::TEXT_ID);
    entry.SetText(L"Mia", false);
    EXPECT_EQ(entry.DetectTextSource(), GUITextTooltipBase::LITERAL);
}

TEST_F(WindowTexts, TheHookRewritesTheText)
{
    struct Upper : SigSlot::has_slots {
        // Gets the resolved text by reference, so what it appends is what the caller of GetText
        // receives. Despite its name the receiver leaves the letters as they are and adds an
        // exclamation mark.
        int onText(const Engine::GUIWindow* owner, const GUITextTooltipBase&, std::wstring& value)
        {
            seenOwner = owner;
            value += L"!";
            return 0;
        }
        const Engine::GUIWindow* seenOwner = nullptr;
    } hook;
    text.TextHook.connect(&hook, &Upper::onText);
    text.SetTextId(L"GUI_TEST_HINT", false);
    EXPECT_EQ(text.GetText(), L"Hinweis!");
    EXPECT_EQ(hook.seenOwner, &window);
}

// Reads layout flags, the two ways of handling the disabled style, an unknown style name and the
// allowed characters from nodes.
TEST_F(WindowTexts, FlagsAndStylesFromTheNode)
{
    // Words are joined into one number, and an exclamation mark takes a flag out again: CENTER
    // !VCENTER leaves 4. The double space in the fourth case must not count as a word of its own.
    struct Case {
        const wchar_t* flags;
        std::int32_t value;
    } cases[] = {
        {L"HCENTER WORDBREAK", 132}, {L"CENTER !VCENTER", 4}, {L"LEFT", 0}, {L"HCENTER  CLIP", 260},
        {L"BLOCK !HBLOCK TRIM_SPACE", 96},
    };
    // What a text has without a FLAGS key. LEFT gives 0 in the table, so the key replaces this
    // value and does not add to it.
    EXPECT_EQ(text.GetLayout().GetFlags(), 396u);
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.flags));
        GUIText source(&window);
        source.Load(Parse(std::wstring(L"<TEXT_PARAM FLAGS=\"") + c.flags + L"\"/>"));
        EXPECT_EQ(source.GetLayout().GetFlags(), static_cast<std::uint32_t>(c.value));
        EXPECT_TRUE(source.GetLayout().IsLayoutFlagged());
    }

    GUIText both(&window);
    // A disabled style is named in both nodes. The key with 0 makes the disabled look use the
    // normal style all the same, and without the key the two are separate.
    both.Load(Parse(L"<TEXT_PARAM FONTSTYLE_DISABLED=\"GREY\" FONTSTYLE_DISABLED_SEPERATE=\"0\"/>"));
    EXPECT_TRUE(both.IsDisabledUsingNormal());
    GUIText separate(&window);
    separate.Load(Parse(L"<TEXT_PARAM FONTSTYLE_DISABLED=\"GREY\"/>"));
    EXPECT_FALSE(separate.IsDisabledUsingNormal());

    GUIText styled(&window);
    // The two quoted pieces are read as one set, so the a that occurs in both is kept once and
    // four characters remain.
    styled.Load(Parse(L"<TEXT_PARAM FONTSTYLE=\"SHADOW\"><ALLOWED_CHARS>\"|abc|\" \"|a1|\"</ALLOWED_CHARS>"
                      L"</TEXT_PARAM>"));
    EXPECT_EQ(styled.GetFontStyleNormal().GetLayers().size(), 1u) << "an unknown style gives the default style";
    EXPECT_EQ(styled.GetAllowedChars(), (std::set<wchar_t>{L'a', L'b', L'c', L'1'}));
}

// The blend goes from 0, the normal style, to 1, the mark style. The test looks at the two ends,
// where the slot's style must equal one of the given styles exactly.
TEST_F(WindowTexts, MarkBlendMovesTheNormalSlotBetweenTheStyles)
{
    Engine::FontStyle normal;
    normal.AddLayer(Engine::FontStyleLayer());
    Engine::FontStyle mark;
    Engine::FontStyleLayer red;
    red.color = cml::vector4f(1.0f, 0.0f, 0.0f, 1.0f);
    mark.AddLayer(red);
    text.SetFontStyleNormal(normal);
    text.SetFontStyleMark(mark);

    text.SetMarkBlend(0.0f);
    EXPECT_TRUE(text.GetNormalSlot().GetStyle() == normal);
    EXPECT_TRUE(text.GetDisabledSlot().GetStyle() == normal) << "the disabled look follows the normal one";
    text.SetMarkBlend(1.0f);
    EXPECT_TRUE(text.GetNormalSlot().GetStyle() == mark);
    // After the style has moved and before the slot is built again, its stamp reads -1.
    EXPECT_EQ(text.GetNormalSlot().GetStyleStamp(), -1);
    EXPECT_TRUE(system.IsGUIChanged());
}

TEST_F(WindowTexts, TheBlendItAlreadyShowsIsNoChange)
{
    Engine::FontStyle normal;
    normal.AddLayer(Engine::FontStyleLayer());
    text.SetFontStyleNormal(normal);
    Engine::FontStyle mark;
    Engine::FontStyleLayer red;
    red.color = cml::vector4f(1.0f, 0.0f, 0.0f, 1.0f);
    mark.AddLayer(red);
    text.SetFontStyleMark(mark);
    text.SetMarkBlend(1.0f);
    // Taken after the first blend to 1, so that the repeated call can be shown to leave the slot's
    // stamp alone as well as the changed flag.
    const std::int32_t stamp = text.GetNormalSlot().GetStyleStamp();

    // Drawing sets the blend each time it rebuilds a changed text: the same blend again asks
    // for no further frame.
    system.SetGUIChanged(false);
    text.SetMarkBlend(1.0f);
    EXPECT_FALSE(system.IsGUIChanged());
    EXPECT_EQ(text.GetNormalSlot().GetStyleStamp(), stamp);
    // A disabled look that follows the normal one is brought back to it (the normal style
    // read from a file sets the normal slot alone).
    text.SetDisabledFontStyle(normal);
    system.SetGUIChanged(false);
    text.SetMarkBlend(1.0f);
    EXPECT_TRUE(text.GetDisabledSlot().GetStyle() == mark);
    EXPECT_TRUE(system.IsGUIChanged());

    system.SetGUIChanged(false);
    text.SetMarkBlend(0.5f);
    EXPECT_TRUE(system.IsGUIChanged()) << "half way to the mark is another look";
}

// BuildSlot returns true when it painted and false when the slot could stay as it was. The number
// of sprites is glyphs times layers, which shows what was painted: AB in two layers gives 4, ABC
// in two gives 6, and ABC in one gives 3.
TEST_F(WindowTexts, TheSlotIsPaintedAnewOnlyWhenSomethingMoved)
{
    TextTest::FixedFactory factory(L"FIXED");
    const auto font = std::make_shared<TextTest::FixedFont>(&factory, L"FIXED");
    text.SetFont(font);
    Engine::FontStyle twoLayers;
    twoLayers.AddLayer(Engine::FontStyleLayer());
    Engine::FontStyleLayer top;
    // Puts the second layer into another slot than the first, which keeps the default.
    top.slot = 1;
    twoLayers.AddLayer(top);
    text.SetFontStyleNormal(twoLayers);
    text.SetMarkBlend(0.0f);
    text.SetText(L"AB", false);
    const Engine::RECTANGLE<float> area(0.0f, 0.0f, 100.0f, 40.0f);

    EXPECT_TRUE(text.BuildSlot(true, area));
    EXPECT_EQ(text.GetNormalSlot().GetSprites().size(), 4u) << "two layers of two glyphs";
    // Text, style and area are the same as in the call before, so nothing is painted.
    EXPECT_FALSE(text.BuildSlot(true, area));
    text.SetText(L"ABC", false);
    EXPECT_TRUE(text.BuildSlot(true, area));
    EXPECT_EQ(text.GetNormalSlot().GetSprites().size(), 6u);
    // The normal slot was just built for ABC, yet the disabled one still has work to do. A single
    // stamp shared by both would leave it with old sprites.
    EXPECT_TRUE(text.BuildSlot(false, area)) << "the disabled slot is built on its own";
    EXPECT_EQ(text.GetDisabledSlot().GetSprites().size(), 6u) << "it follows the normal style";

    // A copy takes the stamps but not the sprites: its layout lays out anew and its slot is built.
    GUIText copy(text);
    EXPECT_TRUE(copy.GetNormalSlot().GetSprites().empty());
    EXPECT_TRUE(copy.BuildSlot(true, area));
    EXPECT_EQ(copy.GetNormalSlot().GetSprites().size(), 6u);

    Engine::FontStyle oneLayer;
    oneLayer.AddLayer(Engine::FontStyleLayer());
    // Setting the mark style is only the preparation. The blend to 1 brings it into the slot, and
    // one layer of three glyphs leaves 3 sprites.
    text.SetFontStyleMark(oneLayer);
    text.SetMarkBlend(1.0f);
    EXPECT_TRUE(text.BuildSlot(true, area)) << "another style paints again";
    EXPECT_EQ(text.GetNormalSlot().GetSprites().size(), 3u);
}

TEST_F(WindowTexts, CursorSettersDirtyOnlyOnChange)
{
    // Clears the cache by hand, so that the next checks can tell a call that changes nothing from
    // one that does. A cursor position of -1 is what the text already has.
    text.GetEnabledCache().dirty = false;
    text.SetCursorPos(-1);
    EXPECT_FALSE(text.GetEnabledCache().dirty);
    EXPECT_FALSE(system.IsGUIChanged());
    text.SetCursorPos(3);
    text.SetCursorChar(L'_');
    EXPECT_TRUE(text.GetEnabledCache().dirty && text.GetDisabledCache().dirty);
    EXPECT_EQ(text.GetCursorPos(), 3);
    EXPECT_EQ(text.GetCursorChar(), L'_');
    EXPECT_TRUE(system.IsGUIChanged());
}

TEST_F(WindowTexts, ToolTipParametersFromTheNode)
{
    // A single number in DEFAULT_SIZE_RELATIV fills both components, so 0.3 becomes 0.3 by 0.3.
    // The set counts as enabled although the node has no ENABLE key, and an unknown animation name
    // gives a null pointer.
    GUIToolTippParam tooltip(Parse(L"<TOOLTIP_PARAM TEXT_ID=\"GUI_TEST_HINT\" TOOLTIP_ID=\"3\" WAITTIMER=\"0.75\" "
                                   L"DEFAULT_SIZE_RELATIV=\"0.3\" DEFAULT_SIZE_ABSOLUT=\"200 40\" FIT_TEXT=\"0\" "
                                   L"ANIMATION=\"NO_SUCH_ANIMATION\"/>"),
                             &window);
    EXPECT_EQ(tooltip.GetText(), L"Hinweis");
    EXPECT_EQ(tooltip.GetToolTipId(), 3u);
    EXPECT_DOUBLE_EQ(tooltip.GetWaitTime(), 0.75);
    EXPECT_EQ(tooltip.GetDefaultSizeRelativ(), cml::vector2f(0.3f, 0.3f));
    EXPECT_EQ(tooltip.GetDefaultSizeAbsolut(), cml::vector2f(200.0f, 40.0f));
    EXPECT_FALSE(tooltip.IsFitText());
    EXPECT_TRUE(tooltip.IsEnabled());
    EXPECT_EQ(tooltip.GetAnimation(), nullptr);

    ChangeCounter changes;
    tooltip.SignalEnableChanged.connect(&changes, &ChangeCounter::onEnableChanged);
    // The set is enabled already, so this load must stay silent. The next one turns it off and
    // sends the single notice.
    tooltip.Load(Parse(L"<TOOLTIP_PARAM ENABLE=\"1\"/>"));
    EXPECT_EQ(changes.enables, 0);
    tooltip.Load(Parse(L"<TOOLTIP_PARAM ENABLE=\"0\"/>"));
    EXPECT_EQ(changes.enables, 1);
    EXPECT_FALSE(changes.lastEnabled);

    // A copy keeps the values and the connections.
    const GUIToolTippParam copy(tooltip);
    EXPECT_EQ(copy.GetText(), L"Hinweis");
    EXPECT_FALSE(copy.IsEnabled());
}

// Repeats the change of language with the real text file of the game in place of the small texts
// of the fixture.
TEST_F(WindowTexts, FollowsTheGameTextsIntoTheOtherLanguage)
{
    std::ifstream in(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "texte.lng", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Engine::XML::Node file;
    // A file that cannot be read gives no bytes to parse, and the test stops here instead of
    // failing at each later check.
    ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(file, bytes));
    texts.Load(file);
    languages.RequestLanguage(L"GER");

    text.Load(Parse(L"<TEXT_PARAM TEXT_ID=\"PLAY\" FONTSTYLE=\"SHADOW\"/>"));
    EXPECT_EQ(text.GetText(), L"Spielen");
    // Loading the node has changed the text, so the count and both flags are cleared. What they
    // show afterwards comes from the language change.
    counter.texts = 0;
    system.SetGUIChanged(false);
    text.GetEnabledCache().dirty = false;
    languages.RequestLanguage(L"ENG");
    EXPECT_EQ(text.GetText(), L"Play");
    EXPECT_EQ(counter.texts, 1);
    EXPECT_TRUE(system.IsGUIChanged());
    EXPECT_TRUE(text.GetEnabledCache().dirty);
}

} // namespace TextTest
