/*
 * Checks how LanguageText formats its current text with arguments of many types, and what it does
 * when it cannot. Well-formed texts give the formatted result, a text missing in the current
 * language gives an empty string without a log line, and a malformed one comes back unchanged with
 * exactly one error line. TextReading supplies the texts, and LogCapture collects the log lines
 * for the tests that count or compare them.
 */
#include "engine/engine/text/LanguageText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/engine/foundation/LogCapture.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/ThreadId.h"

namespace {

// A text of no manager: it has no variables to read, which these texts do not use.
Engine::LanguageText TextReading(const std::wstring& text)
{
    Engine::LanguageText languageText(L"TXT_TEST", L"GER", nullptr);
    // The text belongs to GER, the language given above. Switching to ENG later therefore leaves
    // the object without a current text.
    languageText.SetText(text);
    return languageText;
}

} // namespace

TEST(LanguageTextFormat, FormatsTheArgumentListsInUse)
{
    // The lambdas below capture this string by reference, so it has to live until the loop has
    // called them.
    const std::wstring name = L"Ann";
    // Each case wraps its own call to Format, because the number and types of the arguments differ
    // from row to row. Arguments the text does not mention are ignored: "{1}: {0}" gets eight and
    // uses two. An argument can also steer another field: in "{1:.{2}f}" argument 2 sets the
    // precision, so 1.0 becomes "1.00".
    struct {
        std::wstring text;
        std::function<std::wstring(const Engine::LanguageText&)> format;
        std::wstring expected;
    } cases[] = {
        {L"{}", [](const auto& t) { return t.Format(2.5); }, L"2.5"},
        {L"{}", [](const auto& t) { return t.Format(0.1f); }, L"0.1"}, // a float stays a float
        {L"{:.1f}%", [](const auto& t) { return t.Format(99.96f); }, L"100.0%"},
        {L"{} x {}", [](const auto& t) { return t.Format(1.5f, 2.0f); }, L"1.5 x 2"},
        {L"{2}/{1}/{0}", [](const auto& t) { return t.Format(1.0f, 2.0f, 3.0f); }, L"3/2/1"},
        {L"{:+d}", [](const auto& t) { return t.Format(std::int32_t{3}); }, L"+3"},
        {L"{:x}", [](const auto& t) { return t.Format(std::uint32_t{255}); }, L"ff"},
        {L"{}", [](const auto& t) { return t.Format(std::uint32_t{4294967295u}); }, L"4294967295"},
        {L"{1} Züge, {0:.2f} s", [](const auto& t) { return t.Format(12.5, 7u); }, L"7 Züge, 12.50 s"},
        {L"{0}x{1} ({2:.0f} Hz)", [](const auto& t) { return t.Format(1024, 768, 60.0); }, L"1024x768 (60 Hz)"},
        {L"{1}: {0}", [&name](const auto& t) { return t.Format(3u, name, 1.5, 1, 2, 3, 4, 5); }, L"Ann: 3"},
        {L"{0} {1:.0f} {2} {3} {4} {5} {6} {7} {8} {9} {10}",
         [&name](const auto& t) { return t.Format(name, 2.0, 3, 4, 5, 6.5f, 7.5f, 8.0, 9.0, 10.0, 11.0); },
         L"Ann 2 3 4 5 6.5 7.5 8 9 10 11"},
        {L"{{{}}}", [](const auto& t) { return t.Format(5); }, L"{5}"},
        {L"{} {}", [](const auto& t) { return t.Format(true, L'x'); }, L"true x"},
        {L"no fields", [](const auto& t) { return t.Format(1); }, L"no fields"},
        {L"{{}}", [](const auto& t) { return t.Format(); }, L"{}"},
        {L"[{0:>5}|{1:.{2}f}]", [](const auto& t) { return t.Format(7, 1.0, 2); }, L"[    7|1.00]"},
    };
    for (const auto& c : cases) {
        // PrintToString turns the wide text into a narrow, printable form for the trace.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(c.format(TextReading(c.text)), c.expected);
    }
}

TEST(LanguageTextFormat, ATextMissingInTheCurrentLanguageGivesTheEmptyFallback)
{
    Engine::LogCapture capture;
    Engine::LanguageText text = TextReading(L"{}");
    text.SetCurrentLanguage(L"ENG");
    EXPECT_FALSE(text.HasCurrentText());
    EXPECT_EQ(text.Format(2.5), L"");
    EXPECT_EQ(text.Format(), L""); // no text, so no complaint about the missing argument
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(LanguageTextFormat, FormatsTheTextAsItCurrentlyReads)
{
    Engine::LanguageText text = TextReading(L"Level {}");
    EXPECT_EQ(text.Format(1), L"Level 1");
    // Formatting must read the text anew on each call; a format string remembered from the first
    // call would still give "Level 2".
    text.SetText(L"Ebene {}");
    EXPECT_EQ(text.Format(2), L"Ebene 2");
}

TEST(LanguageTextFormat, AClonedTextIsALanguageTextWithTheSameTexts)
{
    // The source is a temporary that is gone after this statement, so the clone has to hold its
    // own name and texts. The cast below shows that the copy keeps its full type although it is
    // returned as an Object.
    const std::unique_ptr<Engine::Object> clone = TextReading(L"Level {}").Clone();
    const auto* text = dynamic_cast<const Engine::LanguageText*>(clone.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), L"TXT_TEST");
    EXPECT_EQ(text->Format(3), L"Level 3");
}

TEST(LanguageTextFormat, AMalformedFormatTextIsReportedAndReturnedUnformatted)
{
    // There is no expected column: the result must equal the text itself, braces included.
    struct {
        std::wstring text;
        std::function<std::wstring(const Engine::LanguageText&)> format;
    } cases[] = {
        {L"Punkte: {", [](const auto& t) { return t.Format(1); }},
        {L"Punkte: }", [](const auto& t) { return t.Format(1); }},
        {L"{0} von {2}", [](const auto& t) { return t.Format(1, 2); }},      // index beyond the arguments
        {L"{} {}", [](const auto& t) { return t.Format(1); }},              // too few arguments
        {L"{:d}", [](const auto& t) { return t.Format(L"Ann"); }},          // specification unfit for a text
        {L"{:.2f}", [](const auto& t) { return t.Format(3); }},             // precision on an integer
        {L"{0} {}", [](const auto& t) { return t.Format(1, 2); }},          // numbered and automatic mixed
        {L"{:>2000000000}", [](const auto& t) { return t.Format(1); }},     // a field too wide to pad
        {L"{0:.40000f}{0:.40000f}", [](const auto& t) { return t.Format(1.0); }}, // too precise in all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // A new capture per case, so the count of one below covers this case's report alone.
        Engine::LogCapture capture;
        EXPECT_EQ(c.format(TextReading(c.text)), c.text);
        ASSERT_EQ(capture.Lines().size(), 1u);
        const std::wstring line = capture.Lines()[0];
        // Only the part up to the colon is compared, as the reason after it differs from case to
        // case. The next test pins down one complete line.
        const std::wstring message = L"Engine::LanguageText::Format \"TXT_TEST\" cannot format \"" + c.text + L"\": ";
        EXPECT_NE(line.find(message), std::wstring::npos) << testing::PrintToString(line);
    }
}

TEST(LanguageTextFormat, TheReportIsAnErrorLineNamingTheFault)
{
    // The clock and thread fakes make the whole line predictable: 0x2a appears as "T:2a" and the
    // time as 00:00.000. They have to be in place before Format writes its report.
    Platform::FakeClock clock;
    Platform::FakeThreadId thread(0x2a);
    Engine::LogCapture capture;
    TextReading(L"Punkte: }").Format(1);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], L"TEXTE     T:2a    00:00.000 ERR 0  Engine::LanguageText::Format \"TXT_TEST\" "
                                  L"cannot format \"Punkte: }\": unmatched '}' in format string\n");
}
