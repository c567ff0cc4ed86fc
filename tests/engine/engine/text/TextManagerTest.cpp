/*
 * Exercises a registry of named texts: loading entries per language from XML nodes, filling in
 * variables, announcing changes and ending on texts that refer to themselves. A TextFixture
 * supplies the manager; a test loads nodes, changes texts or variables, and compares what the ids
 * read, which signals came and what was logged. A "$(...)" reference is part of what a text reads
 * and is refreshed when its variable changes, while "#(...)" stays as written until
 * ReplaceVariables is called. A recorder is connected after loading, so that its log holds only
 * what follows.
 */
#include "engine/engine/text/TextManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/LanguageManager.h"
#include "support/LogLines.h"
#include "support/MakeNode.h"
#include "support/ReportingLevels.h"

namespace {

// A small text file: GER entries first, so GER becomes active; the variable "$(EDITION)" is
// loaded before the text that uses it.
constexpr std::wstring_view kTextFile = LR"xml(<TEXTS>
    <TEXT NAME="$(EDITION)" LANG="ignored">"|Gold|"</TEXT>
    <TEXT NAME="GREETING" LANG="GER">"|Hallo $(PLAYER_NAME)!|"</TEXT>
    <TEXT NAME="GREETING" LANG="ENG">"|Hello |""|$(PLAYER_NAME)!|"</TEXT>
    <TEXT NAME="TITLE" LANG="GER">"|$(PRODUCT_NAME) $(EDITION)|"</TEXT>
    <TEXT NAME="SCORE" LANG="GER">"|Score $(POINTS|"</TEXT>
    <TEXT NAME="ONLY_GER" LANG="GER">"|Nur deutsch|"</TEXT>
    <TEXT NAME="NO_LANGUAGE">"|never stored|"</TEXT>
    <TEXT LANG="GER">"|no name, skipped|"</TEXT>
    <TEXT NAME="A" LANG="GER">"|x|"</TEXT>
    <TEXT NAME="B" LANG="GER">"|y|"</TEXT>
    <TEXT NAME="MARKED" LANG="GER">"|[#(A)]|"</TEXT>
</TEXTS>)xml";

using TestSupport::ParseNode;

// The manager's two signals, in order.
class SignalRecorder : public SigSlot::has_slots {
public:
    // Both signals go into one log, which shows their order relative to each other. The has_slots
    // base drops the connections on destruction, so a recorder may end before the manager does.
    explicit SignalRecorder(Engine::TextManager& texts)
    {
        texts.SignalTextChanged.connect(this, &SignalRecorder::OnText);
        texts.SignalVariableChanged.connect(this, &SignalRecorder::OnVariable);
    }
    int OnText(Engine::LanguageText& text)
    {
        log.push_back(L"text " + text.GetName());
        return 0;
    }
    // A changed variable is announced twice, first here and then through OnText under the same
    // name; a plain text reaches OnText only.
    int OnVariable(Engine::LanguageText& text)
    {
        log.push_back(L"variable " + text.GetName());
        return 0;
    }

    std::vector<std::wstring> log;
};

// The order of the members matters: texts is built from languages and params and follows the
// signals of params, so it comes last and is destroyed first.
struct TextFixture {
    TextFixture() : params(L"Z:\\opt\\verdalune\\Verdalune.exe", L"Z:\\games", nullptr), texts(languages, params) {}

    // Needs no null check, since GetText answers an unknown plain id with the error text. An
    // unknown "$(...)" id is registered by the read.
    std::wstring Read(const std::wstring& id) { return texts.GetText(id)->GetCurrentText(); }
    // GetVariable creates a missing variable, so a test may set one that no text has mentioned
    // yet.
    void SetVariable(const std::wstring& name, const std::wstring& value) { texts.GetVariable(name)->SetText(value); }

    Fake::Environment environment;
    Engine::ApplicationParams params;
    Engine::LanguageManager languages;
    Engine::TextManager texts;
};

// What the texts logged, without what the node reader logs at the highest details.
std::vector<std::wstring> TextMessages(const Engine::LogCapture& capture)
{
    // Messages are picked by their prefix, so what other classes log at raised levels does not
    // disturb the expected lists.
    std::vector<std::wstring> messages;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"Engine::TextManager") || message.starts_with(L"Engine::LanguageText"))
            messages.push_back(message);
    }
    return messages;
}

struct Read {
    std::wstring id;
    std::wstring text;
};

} // namespace

TEST(TextManager, EdgeCases)
{
    using Steps = std::function<void(TextFixture&)>;
    // Each case gets its own fixture, so no variable, language or registered text carries over to
    // the next.
    struct {
        const char* what;
        // May be null. It serves the case where a language is requested before it has entries:
        // kTextFile begins with GER, yet ENG must be active after the load.
        Steps beforeLoad;
        Steps steps;
        std::vector<Read> reads;
        // An empty list demands silence: neither loading further nodes nor switching the language
        // fires a signal.
        std::vector<std::wstring> signals; // of the steps
        std::vector<std::wstring> messages; // logged by the steps
    } cases[] = {
        {"an unset variable reads empty", nullptr, nullptr,
         {{L"GREETING", L"Hallo !"}, {L"TITLE", L"Verdalune Gold"}, {L"$(EDITION)", L"Gold"}}, {}, {}},
        {"setting a variable refreshes its users first", nullptr,
         [](TextFixture& f) { f.SetVariable(L"$(PLAYER_NAME)", L"Anna"); },
         {{L"GREETING", L"Hallo Anna!"}, {L"$(PLAYER_NAME)", L"Anna"}},
         {L"text GREETING", L"variable $(PLAYER_NAME)", L"text $(PLAYER_NAME)"}, {}},
        {"a variable used by a variable passes its change on", nullptr,
         [](TextFixture& f) {
             // $(PLAYER_NAME) is still empty here, so $(FULL_NAME) reads " Meier" until the third
             // step sets the name and the change travels on to $(ADDRESS).
             f.SetVariable(L"$(FULL_NAME)", L"$(PLAYER_NAME) Meier");
             f.SetVariable(L"$(ADDRESS)", L"Dear $(FULL_NAME)");
             f.SetVariable(L"$(PLAYER_NAME)", L"Anna");
         },
         {{L"$(ADDRESS)", L"Dear Anna Meier"}},
         {L"variable $(FULL_NAME)", L"text $(FULL_NAME)", L"variable $(ADDRESS)", L"text $(ADDRESS)",
          // The refresh for $(PLAYER_NAME) reaches $(FULL_NAME) (ids in order) before GREETING; its
          // own refresh reaches $(ADDRESS), whose own refresh reaches GREETING: every variable's
          // users announce their change before it does.
          L"text GREETING", L"variable $(ADDRESS)", L"text $(ADDRESS)", L"variable $(FULL_NAME)",
          L"text $(FULL_NAME)", L"variable $(PLAYER_NAME)", L"text $(PLAYER_NAME)"},
         {}},
        {"an unclosed reference names a variable of the rest", nullptr, nullptr,
         {{L"SCORE", L"Score "}, {L"$(POINTS", L""}}, {}, {}},
        {"a later node replaces the entry", nullptr,
         [](TextFixture& f) {
             // The same name and language overwrite the earlier entry. The reference in the new
             // one is resolved in the same way, and with no player name set it reads "Servus ".
             f.texts.Load(
                 ParseNode(LR"xml(<T><TEXT NAME="GREETING" LANG="GER">"|Servus $(PLAYER_NAME)|"</TEXT></T>)xml"));
         },
         {{L"GREETING", L"Servus "}}, {}, {L"Engine::TextManager::Load GREETING modified existing LanguageText \""}},
        {"a new text is logged at the highest detail", nullptr,
         [](TextFixture& f) { f.texts.Load(ParseNode(LR"xml(<T><TEXT NAME="NEW" LANG="GER">"|neu|"</TEXT></T>)xml")); },
         {{L"NEW", L"neu"}}, {}, {L"Engine::TextManager::Load NEW added to LanguageTexte \""}},
        {"a language change switches every text, variables keep their values", nullptr,
         [](TextFixture& f) {
             f.SetVariable(L"$(PLAYER_NAME)", L"Anna");
             // The three expected signals come from SetVariable above; the switch adds none.
             // GREETING now reads its ENG entry with the value set under GER, and ONLY_GER, which
             // has no such entry, reads empty.
             f.languages.RequestLanguage(L"ENG");
         },
         {{L"GREETING", L"Hello Anna!"}, {L"ONLY_GER", L""}, {L"$(PLAYER_NAME)", L"Anna"}, {L"$(EDITION)", L"Gold"}},
         {L"text GREETING", L"variable $(PLAYER_NAME)", L"text $(PLAYER_NAME)"}, {}},
        {"a language without an entry reads empty", nullptr,
         [](TextFixture& f) {
             // Gives only A an FRA entry, so after the switch GREETING has nothing to show and
             // does not fall back to GER.
             f.texts.Load(ParseNode(LR"xml(<T><TEXT NAME="A" LANG="FRA">"|z|"</TEXT></T>)xml"));
             f.languages.RequestLanguage(L"FRA");
         },
         {{L"A", L"z"}, {L"GREETING", L""}}, {}, {L"Engine::TextManager::Load A modified existing LanguageText \""}},
        {"the language asked for takes over when its entries load, and its first text reads at once",
         [](TextFixture& f) { f.languages.RequestLanguage(L"ENG"); }, nullptr, {{L"GREETING", L"Hello !"}}, {}, {}},
        {"ids keep their case", nullptr,
         [](TextFixture& f) {
             // These are two variables, and GREETING refers to the second alone; it is therefore
             // announced once, not twice.
             f.SetVariable(L"$(player_name)", L"anna");
             f.SetVariable(L"$(PLAYER_NAME)", L"ANNA");
         },
         {{L"$(player_name)", L"anna"}, {L"$(PLAYER_NAME)", L"ANNA"}, {L"GREETING", L"Hallo ANNA!"}},
         {L"variable $(player_name)", L"text $(player_name)", L"text GREETING", L"variable $(PLAYER_NAME)",
          L"text $(PLAYER_NAME)"},
         {}},
        {"a text set by code is parsed like a loaded one", nullptr,
         [](TextFixture& f) { f.texts.GetText(L"A")->SetText(L"[$(EDITION)]"); }, {{L"A", L"[Gold]"}}, {L"text A"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextFixture fixture;
        if (c.beforeLoad)
            c.beforeLoad(fixture);
        fixture.texts.Load(ParseNode(kTextFile));
        // Connected after the first load, so the log covers the steps and the reads.
        SignalRecorder recorder(fixture.texts);
        {
            // The levels are raised before the steps because a newly added text is logged only at
            // the highest detail. Both objects end with this block, so the reads below run at the
            // usual levels.
            TestSupport::AllLogLevels levels;
            Engine::LogCapture capture;
            if (c.steps)
                c.steps(fixture);
            EXPECT_EQ(TextMessages(capture), c.messages);
        }
        // The recorder is still connected, so a read that fired a signal would fail the comparison
        // after this loop.
        for (const Read& read : c.reads)
            EXPECT_EQ(fixture.Read(read.id), read.text) << testing::PrintToString(read.id);
        EXPECT_EQ(recorder.log, c.signals);
    }
}

TEST(TextManager, WhatTheRegistryHoldsAfterLoadingAndLookingUp)
{
    TextFixture fixture;
    fixture.texts.Load(ParseNode(kTextFile));
    Engine::TextManager& texts = fixture.texts;

    // Nodes without "NAME" are skipped; a text without "LANG" is registered with no entry.
    EXPECT_EQ(texts.Get(L""), nullptr);
    // Registered and without an entry are two states: Get finds the text, but HasCurrentText is
    // false, unlike for an id that was never loaded, where Get gives null.
    ASSERT_NE(texts.Get(L"NO_LANGUAGE"), nullptr);
    EXPECT_FALSE(texts.Get(L"NO_LANGUAGE")->HasCurrentText());
    // References made their variables; the unclosed one is no variable.
    ASSERT_NE(texts.Get(L"$(POINTS"), nullptr);
    // Without the closing bracket the id does not have the form of a variable, yet the text
    // carries the language name VARIABLE. The two questions are answered separately, so one cannot
    // stand in for the other.
    EXPECT_FALSE(texts.Get(L"$(POINTS")->IsVariable());
    EXPECT_EQ(texts.Get(L"$(POINTS")->GetCurrentLanguage(), L"VARIABLE");
    EXPECT_TRUE(texts.Get(L"$(PLAYER_NAME)")->IsVariable());

    // An unknown id gives the error text and registers nothing.
    const std::size_t registered = texts.GetAll().size();
    // Unlike Get, GetText does not give null for an unknown id: the caller receives one shared
    // error text.
    const auto error = texts.GetText(L"UNKNOWN");
    EXPECT_EQ(error, texts.GetErrorText());
    EXPECT_EQ(error->GetName(), L"DEFAULT_ERROR");
    EXPECT_EQ(error->GetCurrentLanguage(), L"ERROR");
    // The error text does have a current text, which is empty; callers can show it like any other.
    EXPECT_TRUE(error->HasCurrentText());
    EXPECT_EQ(error->GetCurrentText(), L"");
    EXPECT_EQ(texts.GetAll().size(), registered);

    // An unknown variable id is registered empty, once.
    const auto made = texts.GetText(L"$(NEW)");
    EXPECT_EQ(made->GetCurrentText(), L"");
    EXPECT_EQ(texts.GetText(L"$(NEW)"), made);
    // Asked for twice, $(NEW) adds one to the count, because the second call returned the object
    // made by the first.
    EXPECT_EQ(texts.GetAll().size(), registered + 1);
    // GetVariable makes any name, in the form its name has.
    EXPECT_FALSE(texts.GetVariable(L"PLAIN")->IsVariable());
    // PLAIN is registered by now, so GetText finds it instead of answering with the error text.
    EXPECT_EQ(texts.GetText(L"PLAIN"), texts.GetVariable(L"PLAIN"));
}

TEST(TextManager, ReplaceVariables)
{
    TextFixture fixture;
    fixture.texts.Load(ParseNode(kTextFile));
    // Set before the cases, because "#(GREETING)" has to bring in the text with its own variable
    // already filled in.
    fixture.SetVariable(L"$(PLAYER_NAME)", L"Anna");
    // Either marker finds a plain text by the id in its brackets: "$(B)" gives "y", which is what
    // B reads. If the closing bracket is missing, the rest of the string is the id, so "#(A" gives
    // "x". An unknown id turns into nothing, and the characters around it stay.
    struct {
        std::wstring text;
        std::wstring replaced;
    } cases[] = {
        {L"#(A) $(B)", L"x y"},
        {L"#(A", L"x"},
        {L"$(B) #(A)", L"y x"},           // every "#(" before any "$("
        {L"#(GREETING)", L"Hallo Anna!"},
        {L"#(MARKED) $(MARKED)", L"[x] [x]"}, // inserted text is scanned again
        {L"[$(UNKNOWN)]", L"[]"},
        {L"no markers (at all)", L"no markers (at all)"},
        {L"$(#(A)", L""}, // "#(" first gives "$(x", whose id "x" reads empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(fixture.texts.ReplaceVariables(c.text), c.replaced);
    }
}

TEST(TextManager, KeepsTheApplicationParametersFromTheStartAndFollowsTheirSignals)
{
    TextFixture fixture;
    Engine::TextManager& texts = fixture.texts;
    // Nothing has been loaded yet, so these values are there as soon as the manager is built.
    // $(APPSAVE_PATH) ends in a backslash, the two directories do not.
    const std::vector<Read> atStart = {
        {L"$(VERSION_MAJOR)", L"0"},
        {L"$(VERSION_MINOR)", L"0"},
        {L"$(VERSION_BUILD)", L"0"},
        {L"$(VERSION_REVISION)", L"0"},
        {L"$(PRODUCT_NAME)", L"Verdalune"},
        {L"$(PRODUCT_NAME_UPPER)", L"VERDALUNE"},
        {L"$(APPSAVE_PATH)", L"Z:\\opt\\verdalune\\"},
        {L"$(WORKING_DIRECTORY)", L"Z:\\games"},
        {L"$(APP_DIRECTORY)", L"Z:\\opt\\verdalune"},
    };
    for (const Read& read : atStart)
        EXPECT_EQ(fixture.Read(read.id), read.text) << testing::PrintToString(read.id);
    // The manager starts with exactly these nine variables; one added to it must be added to the
    // list as well.
    EXPECT_EQ(texts.GetAll().size(), atStart.size());

    // ABOUT uses three of the variables, so it is announced three times below, each time just
    // ahead of the variable that changed.
    texts.Load(ParseNode(LR"xml(<T><TEXT NAME="ABOUT" LANG="GER">"|$(PRODUCT_NAME_UPPER) $(VERSION_MAJOR).$(VERSION_MINOR)|"</TEXT></T>)xml"));
    SignalRecorder recorder(texts);
    Engine::XML::Node appParams(L"APP_PARAMS");
    appParams.AddAttribute(Engine::XML::Attribute(L"VERSION", std::wstring(L"1.2.30.4")));
    appParams.AddAttribute(Engine::XML::Attribute(L"PRODUCT_NAME", std::wstring(L"Mahjong Größe")));
    fixture.params.Load(appParams);
    // Moves the save folder from the program's directory to the working directory, which
    // $(APPSAVE_PATH) has to follow by signal.
    fixture.params.SetSaveMode(Engine::APP_SAVE_PATH::WORKINGDIR);

    const std::vector<Read> followed = {
        {L"$(PRODUCT_NAME)", L"Mahjong Größe"},
        {L"$(PRODUCT_NAME_UPPER)", L"MAHJONG GRößE"}, // ASCII letters only
        {L"$(APPSAVE_PATH)", L"Z:\\games\\"},
        {L"$(VERSION_MAJOR)", L"1"},
        {L"$(VERSION_MINOR)", L"2"},
        {L"$(VERSION_BUILD)", L"30"},
        {L"$(VERSION_REVISION)", L"4"},
        {L"ABOUT", L"MAHJONG GRößE 1.2"},
    };
    for (const Read& read : followed)
        EXPECT_EQ(fixture.Read(read.id), read.text) << testing::PrintToString(read.id);
    // The version comes first, then the product name and the save folder.
    const std::vector<std::wstring> signals = {
        L"text ABOUT", L"variable $(VERSION_MAJOR)", L"text $(VERSION_MAJOR)", L"text ABOUT",
        L"variable $(VERSION_MINOR)", L"text $(VERSION_MINOR)", L"variable $(VERSION_BUILD)", L"text $(VERSION_BUILD)",
        L"variable $(VERSION_REVISION)", L"text $(VERSION_REVISION)", L"variable $(PRODUCT_NAME)",
        L"text $(PRODUCT_NAME)", L"text ABOUT", L"variable $(PRODUCT_NAME_UPPER)", L"text $(PRODUCT_NAME_UPPER)",
        L"variable $(APPSAVE_PATH)", L"text $(APPSAVE_PATH)",
    };
    // Compares the whole sequence, so extra signals fail too: $(WORKING_DIRECTORY) and
    // $(APP_DIRECTORY) are not changed here and must stay silent.
    EXPECT_EQ(recorder.log, signals);
}

// The player types his name, so a name that refers to itself, or a text that shows it inside
// itself, must end within the bounds, with one warning.
TEST(TextManager, SelfReferencesEndWithinTheBounds)
{
    // Each case expects exactly one message. With "A$(PLAYER_NAME)" the reference is empty at
    // first, which gives "A"; the change refreshes the variable once with that value, which gives
    // "AA"; another refresh inside this one is refused.
    struct {
        const char* what;
        std::function<void(TextFixture&)> steps;
        std::vector<Read> reads;
        std::vector<std::wstring> messages;
    } cases[] = {
        {"a player name that names itself",
         [](TextFixture& f) { f.SetVariable(L"$(PLAYER_NAME)", L"A$(PLAYER_NAME)"); },
         {{L"$(PLAYER_NAME)", L"AA"}, {L"GREETING", L"Hallo AA!"}},
         {L"Engine::TextManager::onTextChanged \"$(PLAYER_NAME)\" refers to itself, directly or through other "
          L"variables: it is not refreshed again inside its own refresh"}},
        {"two variables that name each other",
         [](TextFixture& f) {
             f.SetVariable(L"$(X)", L"x$(Y)");
             // $(X) reads "x" so far, so $(Y) becomes "yx". That refreshes $(X) to "xyx", which in
             // turn refreshes $(Y) to "yxyx". The next step would refresh $(X) for $(Y) again,
             // inside the refresh of $(Y), and is refused.
             f.SetVariable(L"$(Y)", L"y$(X)");
         },
         {{L"$(X)", L"xyx"}, {L"$(Y)", L"yxyx"}},
         {L"Engine::TextManager::onTextChanged \"$(Y)\" refers to itself, directly or through other variables: it "
          L"is not refreshed again inside its own refresh"}},
        {"a text that shows the player name, which names the text",
         [](TextFixture& f) {
             f.texts.GetText(L"A")->SetText(L"$(PLAYER_NAME)");
             f.SetVariable(L"$(PLAYER_NAME)", L"#(A)");
             // Every replacement puts "#(A)" in place of "#(A)", so the string stays at 5
             // characters and the length bound is never reached; the count of 256 ends it.
             EXPECT_EQ(f.texts.ReplaceVariables(L"#(A)!"), L"#(A)!");
         },
         {{L"A", L"#(A)"}},
         {L"Engine::TextManager::ReplaceVariables \"#(A)!\": stopped after 256 replacements at 5 characters (at "
          L"most 256 replacements and 65536 characters); the rest stays as written"}},
        {"a replacement that grows past the length bound",
         [](TextFixture& f) {
             f.texts.GetText(L"A")->SetText(std::wstring(40000, L'a'));
             // The first marker becomes 40000 characters and the second stays, 40000 + 4 = 40004.
             // Replacing that one too would give 80000, beyond 65536, so it is left as written.
             EXPECT_EQ(f.texts.ReplaceVariables(L"#(A)#(A)").size(), 40004u);
         },
         {},
         {L"Engine::TextManager::ReplaceVariables \"#(A)#(A)\": stopped after 1 replacements at 40004 characters (at "
          L"most 256 replacements and 65536 characters); the rest stays as written"}},
        {"a text whose variables grow past the length bound",
         [](TextFixture& f) {
             f.SetVariable(L"$(LONG)", std::wstring(40000, L'a'));
             f.texts.GetText(L"A")->SetText(L"$(LONG)$(LONG)!");
             // The first value fits whole and the second is cut after 25535 characters, 65535 in
             // all. The text's own "!" still has its place and fills the bound of 65536.
             EXPECT_EQ(f.Read(L"A"), std::wstring(65535, L'a') + L"!");
             // The cut affects what is read, not the text as written: with a short value both
             // references count in full again, and A reads "bb!".
             f.SetVariable(L"$(LONG)", L"b");
         },
         {{L"A", L"bb!"}},
         {L"Engine::LanguageText::SetText \"A\" would read more than 65536 characters with its variables; the rest "
          L"is dropped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextFixture fixture;
        fixture.texts.Load(ParseNode(kTextFile));
        // Opened after the load and compared without the prefix filter, so a message from
        // elsewhere, or one logged by the reads, fails the case as well.
        Engine::LogCapture capture;
        c.steps(fixture);
        for (const Read& read : c.reads)
            EXPECT_EQ(fixture.Read(read.id), read.text) << testing::PrintToString(read.id);
        EXPECT_EQ(TestSupport::LogMessages(capture), c.messages);
    }
}

TEST(TextManager, AChainOfVariablesDeeperThanTheBoundIsStillRefreshedWhole)
{
    TextFixture fixture;
    // Must exceed the nesting bound of 16, or the warning expected below would not come.
    constexpr int kChain = 24;
    // Counting from 100 gives each name three digits, so the ids sort in the order of the chain.
    const auto name = [](int i) { return L"$(V" + std::to_wstring(100 + i) + L")"; };
    // Each variable is its predecessor plus a dot. $(V100) has no value yet, so after the loop
    // $(V123) reads 23 dots.
    for (int i = 1; i < kChain; ++i)
        fixture.SetVariable(name(i), name(i - 1) + L".");
    Engine::LogCapture capture;

    // The change nests through $(V100) to $(V115), 16 variables, and the refresh of $(V116) is
    // left out there and logged once. The end of the chain must still read the new value, "v" and
    // 23 dots.
    fixture.SetVariable(name(0), L"v");

    EXPECT_EQ(fixture.Read(name(kChain - 1)), L"v" + std::wstring(kChain - 1, L'.'));
    EXPECT_EQ(TestSupport::LogMessages(capture),
              std::vector<std::wstring>{L"Engine::TextManager::onTextChanged The change of \"$(V100)\" left out the "
                                        L"refresh of \"$(V116)\": a change nests at most 16 variables deep and takes "
                                        L"at most 256 refresh passes"});
}

TEST(TextManager, ATextThatOutlivesItsManagerReadsOnAlone)
{
    std::shared_ptr<Engine::LanguageText> kept;
    {
        TextFixture fixture;
        fixture.texts.Load(ParseNode(kTextFile));
        fixture.SetVariable(L"$(PLAYER_NAME)", L"Anna");
        // Shared ownership keeps this text alive when the fixture, and with it the manager, ends
        // at the closing brace.
        kept = fixture.texts.GetText(L"GREETING");
    }
    EXPECT_EQ(kept->GetCurrentText(), L"Hallo Anna!");
    // The text can still be set, but with the manager gone the reference finds no variable: it
    // reads empty, although the name was "Anna" before.
    kept->SetText(L"Hi $(PLAYER_NAME)");
    EXPECT_EQ(kept->GetCurrentText(), L"Hi ");
}
