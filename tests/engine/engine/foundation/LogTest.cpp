#include "engine/engine/foundation/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Output2FILEStream.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Console.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/ThreadId.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

Platform::LocalTime TimeOfDay(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t milliseconds)
{
    Platform::LocalTime time;
    time.year = 2024;
    time.month = 5;
    time.day = 17;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.milliseconds = milliseconds;
    return time;
}

TEST(LogLine, TheHeadStandsInItsColumns)
{
    Platform::FakeClock clock;
    clock.SetLocalTime(TimeOfDay(10, 12, 34, 567));
    Platform::FakeThreadId thread(0x1a2c);
    Engine::LogCapture capture;

    Log(LogSeverity::INFO, LogLevel::L1, L"TEXTURE").Get(nullptr) << "Engine::BaseTexture::Suspend" << " " << L"tiles";

    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::wstring line = capture.Lines()[0];
    struct {
        std::size_t firstColumn; // counted from 1
        std::wstring text;
    } columns[] = {
        {1, L"TEXTURE   "}, {11, L"T:1a2c"}, {17, L"  "}, {19, L"12:34.567"}, {28, L" INF "},
        {33, L"1 "},        {35, L" "},      {36, L"Engine::BaseTexture::Suspend tiles\n"},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.firstColumn);
        EXPECT_EQ(line.substr(c.firstColumn - 1, c.text.size()), c.text);
    }
    EXPECT_EQ(line.size(), 35 + std::wstring(L"Engine::BaseTexture::Suspend tiles\n").size());
}

TEST(LogLine, HeadsOfEveryShape)
{
    struct {
        const char* what;
        std::int32_t severity;
        std::int32_t detail;
        std::optional<std::wstring> category;
        std::uint32_t threadId;
        int extraIndent;
        std::wstring head;
    } cases[] = {
        {"no category: ten blanks", LogSeverity::ERR, LogLevel::L0, std::nullopt, 0x1a2c, 0,
         L"          T:1a2c  12:34.567 ERR 0  "},
        {"ten-letter category", LogSeverity::WARN, LogLevel::L2, L"CATEGORY10", 0x1a2c, 0,
         L"CATEGORY10T:1a2c  12:34.567 WAR 2  "},
        {"long category pushes the rest", LogSeverity::INFO, LogLevel::L0, L"LONGCATEGORY", 0x1a2c, 0,
         L"LONGCATEGORYT:1a2c12:34.567 INF 0  "},
        {"long thread id", LogSeverity::DBG, LogLevel::L4, L"GUI", 0xdeadbeef, 0,
         L"GUI       T:deadbeef12:34.567 DBG 4  "},
        {"short thread id", LogSeverity::DBG, LogLevel::L3, L"XML", 0x7, 0, L"XML       T:7     12:34.567 DBG 3  "},
        {"unknown severity reads ERR", 7, LogLevel::L0, L"GUI", 0x1a2c, 0, L"GUI       T:1a2c  12:34.567 ERR 0  "},
        {"indented twice", LogSeverity::INFO, LogLevel::L1, L"MENU", 0x1a2c, 2, L"MENU      T:1a2c  12:34.567 INF 1    "},
    };
    Platform::FakeClock clock;
    clock.SetLocalTime(TimeOfDay(23, 12, 34, 567));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::FakeThreadId thread(c.threadId);
        for (int i = 0; i < c.extraIndent; ++i)
            Log::IncIndent();
        Engine::LogCapture capture;
        {
            std::optional<Log> record;
            if (c.category)
                record.emplace(c.severity, c.detail, *c.category);
            else
                record.emplace(c.severity, c.detail);
            record->Get(nullptr) << "Engine::Test::Run" << " " << 42;
        }
        for (int i = 0; i < c.extraIndent; ++i)
            Log::DecIndent();
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0], c.head + L"Engine::Test::Run 42\n");
    }
}

TEST(LogLine, TheBriefHeadNamesTheThreadInDecimal)
{
    Platform::FakeThreadId thread(0x1a2c);
    Engine::LogCapture capture;
    Log(LogSeverity::INFO, LogLevel::L0, L"ENGINE").GetBrief(nullptr) << "ready";
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], L"T:6700 ENGINE ready\n");
}

TEST(LogLine, IndentationComesBackAlsoWhenAnExceptionLeaves)
{
    Platform::FakeClock clock;
    Platform::FakeThreadId thread(1);
    Engine::LogCapture capture;
    const auto write = [] { Log(LogSeverity::INFO, LogLevel::L0, L"GUI").Get(nullptr) << "x"; };

    EXPECT_EQ(Log::Indent(std::wstring(L"kept")), L"kept");
    write();
    EXPECT_EQ(Log::Unindent(5), 5);
    write();
    try {
        Engine::LogIndentScope indent;
        write();
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    write();

    const std::wstring head = L"GUI       T:1     00:00.000 INF 0 ";
    const std::vector<std::wstring> expected = {head + L"  x\n", head + L" x\n", head + L"  x\n", head + L" x\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

TEST(LogTime, MinutesSecondsAndMilliseconds)
{
    struct {
        Platform::LocalTime time;
        const wchar_t* text;
    } cases[] = {
        {TimeOfDay(10, 12, 34, 567), L"12:34.567"},
        {TimeOfDay(0, 0, 0, 0), L"00:00.000"},
        {TimeOfDay(23, 59, 59, 7), L"59:59.007"},
        {TimeOfDay(1, 5, 9, 40), L"05:09.040"},
        {TimeOfDay(24, 0, 0, 0), L"Error in NowTime()"},
        {TimeOfDay(1, 0, 0, 1000), L"Error in NowTime()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        EXPECT_EQ(Engine::LogTimeText(c.time), c.text);
    }

    Platform::FakeClock clock;
    clock.SetLocalTime(TimeOfDay(13, 45, 6, 789));
    EXPECT_EQ(Engine::NowTime(), L"45:06.789");
}

struct Destinations {
    bool mainLog = false;
    bool file = false;
    bool console = false;
    bool debugger = false;

    friend bool operator==(const Destinations&, const Destinations&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Destinations& d)
    {
        return out << "main " << d.mainLog << ", file " << d.file << ", console " << d.console << ", debugger "
                   << d.debugger;
    }
};

// Writes one record and reports where it arrived.
template <class WriteRecord>
Destinations Route(WriteRecord&& write)
{
    Engine::LogCapture mainLog;
    Platform::ConsoleCapture console;
    Platform::DebugOutputCapture debugger;
    LogTest::LineCollector file;
    write(file);
    return {mainLog.Lines().size() == 1, file.lines.size() == 1, console.Writes().size() == 1,
            !debugger.Text().empty()};
}

TEST(LogRouting, ARecordOfASourceReachesWhatItsSettingsAllow)
{
    struct {
        const char* what;
        std::int32_t severity;
        std::int32_t detail;
        std::int32_t reportingLevel;
        std::int32_t consoleLevel;
        std::optional<bool> categoryConsole;
        std::optional<bool> categoryOutput;
        bool globalOutput;
        Destinations expected;
    } cases[] = {
        {"defaults, information", LogSeverity::INFO, LogLevel::L0, LogLevel::L0, LogLevel::L0, {}, {}, true,
         {true, true, true, false}},
        {"detail above the reporting level", LogSeverity::INFO, LogLevel::L1, LogLevel::L0, LogLevel::L0, {}, {}, true,
         {}},
        {"detail above the console level", LogSeverity::INFO, LogLevel::L1, LogLevel::L1, LogLevel::L0, {}, {}, true,
         {true, true, false, false}},
        {"error", LogSeverity::ERR, LogLevel::L0, LogLevel::L0, LogLevel::L0, {}, {}, true, {true, true, true, true}},
        {"warning", LogSeverity::WARN, LogLevel::L0, LogLevel::L0, LogLevel::L0, {}, {}, true,
         {true, true, true, true}},
        {"debug L2 under L4, console L0", LogSeverity::DBG, LogLevel::L2, LogLevel::L4, LogLevel::L0, {}, {}, true,
         {true, true, false, false}},
        {"debug L2 under L4, console L2", LogSeverity::DBG, LogLevel::L2, LogLevel::L4, LogLevel::L2, {}, {}, true,
         {true, true, true, false}},
        {"reporting OFF", LogSeverity::ERR, LogLevel::L0, LogLevel::OFF, LogLevel::L0, {}, {}, true, {}},
        {"category console off", LogSeverity::INFO, LogLevel::L0, LogLevel::L0, LogLevel::L0, false, {}, true,
         {true, true, false, false}},
        {"category output off", LogSeverity::WARN, LogLevel::L0, LogLevel::L0, LogLevel::L0, {}, false, true,
         {true, false, true, true}},
        {"category off for both: nothing, not even the debugger", LogSeverity::ERR, LogLevel::L0, LogLevel::L0,
         LogLevel::L0, false, false, true, {}},
        {"unlisted category under the global output switch", LogSeverity::INFO, LogLevel::L0, LogLevel::L0,
         LogLevel::L0, {}, {}, false, {true, false, true, false}},
        {"listed category beats the global output switch", LogSeverity::INFO, LogLevel::L0, LogLevel::L0,
         LogLevel::L0, {}, true, false, {true, true, true, false}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring category = L"ROUTE" + std::to_wstring(index++);
        LogTest::SettingsGuard guard;
        Log::ReportingLevel(c.severity) = c.reportingLevel;
        Log::ConsoleLevel(c.severity) = c.consoleLevel;
        Log::SetOutputCategory(L"", c.globalOutput);
        if (c.categoryConsole)
            Log::SetConsoleCategory(category, *c.categoryConsole);
        if (c.categoryOutput)
            Log::SetOutputCategory(category, *c.categoryOutput);
        const Engine::LogSource source(L"RoutingTest", category);

        const Destinations reached = Route([&](LogTest::LineCollector& file) {
            if (source.IsEnabled(c.severity, c.detail))
                Log(c.severity, c.detail, source.Category()).Get(&file) << "Engine::Test::Route" << " " << "x";
        });
        EXPECT_EQ(reached, c.expected);
    }
}

TEST(LogRouting, ARecordWithoutCategoryFollowsTheGlobalSwitches)
{
    struct {
        const char* what;
        std::int32_t severity;
        bool withOutput;
        bool globalConsole;
        bool globalOutput;
        Destinations expected;
    } cases[] = {
        {"error without output", LogSeverity::ERR, false, true, true, {true, false, true, true}},
        {"information with output", LogSeverity::INFO, true, true, true, {true, true, true, false}},
        {"output switched off", LogSeverity::INFO, true, true, false, {true, false, true, false}},
        {"console switched off", LogSeverity::WARN, true, false, true, {true, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogTest::SettingsGuard guard;
        Log::SetConsoleCategory(L"", c.globalConsole);
        Log::SetOutputCategory(L"", c.globalOutput);
        const Destinations reached = Route([&](LogTest::LineCollector& file) {
            Log(c.severity, LogLevel::L0).Get(c.withOutput ? &file : nullptr) << "Engine::Test::Route" << " x";
        });
        EXPECT_EQ(reached, c.expected);
    }
}

TEST(LogRouting, ConsoleLinesAreColouredBySeverity)
{
    struct {
        std::int32_t severity;
        std::uint16_t attributes;
    } cases[] = {
        {LogSeverity::ERR, Platform::FOREGROUND_RED},
        {LogSeverity::WARN, Platform::FOREGROUND_RED | Platform::FOREGROUND_GREEN},
        {LogSeverity::INFO, Platform::FOREGROUND_GREEN},
        {LogSeverity::DBG, Platform::FOREGROUND_RED | Platform::FOREGROUND_BLUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.severity);
        Platform::ConsoleCapture console;
        Log(c.severity, LogLevel::L0, L"COLOUR").Get(nullptr) << "x";
        ASSERT_EQ(console.Writes().size(), 1u);
        EXPECT_EQ(console.Writes()[0].attributes, c.attributes);
        EXPECT_TRUE(console.Writes()[0].text.ends_with(L" x\n"));
    }
}

TEST(LogSettings, CategorySwitchesFallBackToTheGlobalOnes)
{
    LogTest::SettingsGuard guard;
    EXPECT_TRUE(Log::IsConsoleEnabled(L"SWITCH_UNLISTED"));
    Log::SetConsoleCategory(L"", false);
    EXPECT_FALSE(Log::IsConsoleEnabled(L"SWITCH_UNLISTED"));
    EXPECT_TRUE(Log::IsOutputEnabled(L"SWITCH_UNLISTED"));

    Log::SetConsoleCategory(L"SWITCH_LISTED", true);
    Log::SetOutputCategory(L"SWITCH_LISTED", false);
    EXPECT_TRUE(Log::IsConsoleEnabled(L"SWITCH_LISTED"));
    EXPECT_FALSE(Log::IsOutputEnabled(L"SWITCH_LISTED"));
    EXPECT_TRUE(Log::IsConsoleEnabled(L"switch_listed") == Log::IsConsoleEnabled(L"")); // case-sensitive

    Log::SetConsoleCategory(L"SWITCH_LISTED", false); // overwrites
    EXPECT_EQ(Log::ConsoleCategories().at(L"SWITCH_LISTED"), false);
    EXPECT_EQ(Log::OutputCategories().at(L"SWITCH_LISTED"), false);
    EXPECT_EQ(Log::ConsoleCategories().count(L""), 0u);
}

TEST(LogSettings, LevelsFromTheCommandLine)
{
    struct {
        const wchar_t* key;
        const wchar_t* value;
        std::int32_t severity;
        bool console;
        std::int32_t level;
    } cases[] = {
        {L"LOG_ERROR", L"L2", LogSeverity::ERR, false, LogLevel::L2},
        {L"LOG_WARNING", L"L4", LogSeverity::WARN, false, LogLevel::L4},
        {L"LOG_INFO", L"3", LogSeverity::INFO, false, LogLevel::L2},
        {L"LOG_DEBUG", L"L9", LogSeverity::DBG, false, LogLevel::OFF},
        {L"LOG_DEBUG", L"l3", LogSeverity::DBG, false, LogLevel::OFF},
        {L"LOG_CON_ERROR", L"OFF", LogSeverity::ERR, true, LogLevel::OFF},
        {L"LOG_CON_WARNING", L"L1", LogSeverity::WARN, true, LogLevel::L1},
        {L"LOG_CON_INFO", L"5", LogSeverity::INFO, true, LogLevel::L4},
        {L"LOG_CON_DEBUG", L"L3", LogSeverity::DBG, true, LogLevel::L3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(std::wstring(c.key) + L"=" + c.value));
        LogTest::SettingsGuard guard;
        Log::ApplyParams({{c.key, c.value}, {L"WIDTH", L"1024"}});
        EXPECT_EQ(Log::ReportingLevel(c.severity), c.console ? LogLevel::L0 : c.level);
        EXPECT_EQ(Log::ConsoleLevel(c.severity), c.console ? c.level : LogLevel::L0);
    }
}

TEST(LogSettings, GlobalSwitchesFromTheCommandLineAreOffOnlyForZero)
{
    struct {
        const wchar_t* value;
        bool on;
    } cases[] = {{L"0", false}, {L"1", true}, {L"false", true}, {L"", true}, {L"00", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.value));
        LogTest::SettingsGuard guard;
        Log::SetConsoleCategory(L"", !c.on);
        Log::SetOutputCategory(L"", !c.on);
        Log::ApplyParams({{L"LOG_TO_CONSOLE", c.value}, {L"LOG_TO_OUTPUT", c.value}});
        EXPECT_EQ(Log::IsConsoleEnabled(L""), c.on);
        EXPECT_EQ(Log::IsOutputEnabled(L""), c.on);
    }
}

TEST(LogSettings, CategoryListsFromTheCommandLine)
{
    LogTest::SettingsGuard guard;
    const auto consoleBefore = Log::ConsoleCategories();
    Log::ApplyParams({{L"LOG_TO_CONSOLE_CAT_DISABLE", L"\"CLI_GUI&&CLI_MENU&\""}});
    auto expected = consoleBefore;
    expected[L"CLI_GUI"] = false;
    expected[L"CLI_MENU"] = false;
    EXPECT_EQ(Log::ConsoleCategories(), expected);
    EXPECT_TRUE(Log::IsConsoleEnabled(L""));

    Log::ApplyParams({{L"LOG_TO_OUTPUT_CAT_DISABLE", L"CLI_GUI&CLI_MENU"}, {L"LOG_TO_OUTPUT_CAT_ENABLE", L"CLI_TILE"}});
    EXPECT_FALSE(Log::IsOutputEnabled(L"CLI_GUI"));
    EXPECT_FALSE(Log::IsOutputEnabled(L"CLI_MENU"));
    EXPECT_TRUE(Log::OutputCategories().at(L"CLI_TILE"));

    Log::ApplyParams({{L"LOG_TO_CONSOLE_CAT_ENABLE", L"CLI_GUI"}});
    EXPECT_TRUE(Log::IsConsoleEnabled(L"CLI_GUI"));

    // Keys apply in their sort order, so ENABLE, which sorts after DISABLE, wins.
    Log::ApplyParams({{L"LOG_TO_CONSOLE_CAT_ENABLE", L"CLI_BOTH"}, {L"LOG_TO_CONSOLE_CAT_DISABLE", L"CLI_BOTH"}});
    EXPECT_TRUE(Log::IsConsoleEnabled(L"CLI_BOTH"));
}

Engine::XML::Node LogParamsNode(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes)
{
    Engine::XML::Node node(L"LOG_PARAMS");
    for (const auto& [name, text] : attributes)
        node.AddAttribute(Engine::XML::Attribute(name, std::wstring(text)));
    return node;
}

TEST(LogSettings, TheInitFileNodeSetsSwitchesAndLevels)
{
    LogTest::SettingsGuard guard;
    Log::ReportingLevel(LogSeverity::INFO) = LogLevel::L3;
    Log::ConsoleLevel(LogSeverity::INFO) = LogLevel::L2;
    Log::LoadParams(LogParamsNode({
        {L"LOG_TO_OUTPUT", L"0"},
        {L"LOG_TO_CONSOLE", L"1"},
        {L"LOG_ERROR", L"L1"},
        {L"LOG_DEBUG", L"4"},
        {L"LOG_WARNING", L"L9"},
        {L"LOG_CON_ERROR", L"OFF"},
        {L"LOG_CON_DEBUG", L"L4"},
        {L"LOG_CON_WARNING", L"L2"},
    }));
    EXPECT_FALSE(Log::IsOutputEnabled(L""));
    EXPECT_TRUE(Log::IsConsoleEnabled(L""));

    struct {
        std::int32_t severity;
        std::int32_t reporting;
        std::int32_t console;
    } expected[] = {
        {LogSeverity::ERR, LogLevel::L1, LogLevel::OFF},
        {LogSeverity::WARN, LogLevel::OFF, LogLevel::L2},
        {LogSeverity::INFO, LogLevel::L3, LogLevel::L2}, // absent: unchanged
        {LogSeverity::DBG, LogLevel::L3, LogLevel::L4},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.severity);
        EXPECT_EQ(Log::ReportingLevel(e.severity), e.reporting);
        EXPECT_EQ(Log::ConsoleLevel(e.severity), e.console);
    }
}

TEST(LogSettings, TheInitFileNodeListsCategoriesWithDisableLast)
{
    LogTest::SettingsGuard guard;
    Log::SetOutputCategory(L"", false);
    Log::LoadParams(LogParamsNode({
        {L"LOG_TO_OUTPUT_CAT_DISABLE", L"NODE_BOTH"},
        {L"LOG_TO_CONSOLE_CAT_DISABLE", L" NODE_OFF"},
        {L"LOG_TO_OUTPUT_CAT_ENABLE", L"NODE_FILE  NODE_BOTH "},
        {L"LOG_TO_CONSOLE_CAT_ENABLE", L"NODE_ON"},
    }));
    struct {
        const wchar_t* category;
        bool console;
        bool output;
    } cases[] = {
        {L"NODE_BOTH", true, false}, {L"NODE_OFF", false, false}, {L"NODE_FILE", true, true}, {L"NODE_ON", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.category));
        EXPECT_EQ(Log::IsConsoleEnabled(c.category), c.console);
        EXPECT_EQ(Log::IsOutputEnabled(c.category), c.output);
    }
    EXPECT_EQ(Log::ConsoleCategories().count(L""), 0u);
    EXPECT_EQ(Log::OutputCategories().count(L""), 0u);
    EXPECT_FALSE(Log::IsOutputEnabled(L""));
}

// A folder of its own as the working folder, so "Logs\..." paths land in it.
class LogFiles : public testing::Test {
protected:
    void SetUp() override
    {
        Log::MainOutput(); // opened in the test's own folder, not in this one
        m_previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "logtest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::filesystem::current_path(m_folder);
    }

    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

TEST_F(LogFiles, AFileIsTruncatedAndHoldsEachLineAsSoonAsItIsWritten)
{
    std::filesystem::create_directory("Logs");
    std::ofstream("Logs/Stream.log") << "from the last run\n";
    Engine::Output2FILEStream stream(L"Logs\\Stream.log");
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(Read("Logs/Stream.log"), "");
    stream.Output(L"Grüße\n");
    EXPECT_EQ(Read("Logs/Stream.log"), "Gr\xC3\xBC\xC3\x9F" "e\n");
    stream.Output(L"\x4E2D\n");
    EXPECT_EQ(Read("Logs/Stream.log"), "Gr\xC3\xBC\xC3\x9F" "e\n\xE4\xB8\xAD\n");
}

TEST_F(LogFiles, WithoutTheLogsFolderNothingIsWrittenAndNothingCreated)
{
    Engine::Output2FILEStream stream(L"Logs\\Missing.log");
    EXPECT_FALSE(stream.IsOpen());
    stream.Output(L"lost\n");
    EXPECT_FALSE(std::filesystem::exists("Logs"));
}

TEST_F(LogFiles, SourcesNamingOneFileShareItsStream)
{
    std::filesystem::create_directory("Logs");
    const Engine::LogSource window(L"SharedWindow", L"GUI");
    const Engine::LogSource widget(L"SharedWindow", L"GUI");
    EXPECT_EQ(window.LogFilePath(), L"Logs\\SharedWindow.log");
    EXPECT_EQ(&window.LogFile(), &widget.LogFile());

    Platform::FakeThreadId thread(0xab);
    Platform::FakeClock clock;
    Log(window, LogSeverity::INFO, LogLevel::L0).Get() << "Engine::GUIWindow::Load" << " " << L"one";
    Log(widget, LogSeverity::INFO, LogLevel::L0).Get() << "Engine::GUIWidget::Load" << " " << L"two";
    EXPECT_EQ(Read("Logs/SharedWindow.log"), "GUI       T:ab    00:00.000 INF 0  Engine::GUIWindow::Load one\n"
                                             "GUI       T:ab    00:00.000 INF 0  Engine::GUIWidget::Load two\n");
}

TEST_F(LogFiles, AFileThatFailedToOpenStaysSkippedForTheRun)
{
    const Engine::LogSource source(L"LateFolder", L"LATE");
    Log(source, LogSeverity::INFO, LogLevel::L0).Get() << "before";
    std::filesystem::create_directory("Logs");
    Log(source, LogSeverity::INFO, LogLevel::L0).Get() << "after";
    EXPECT_FALSE(std::filesystem::exists("Logs/LateFolder.log"));
}

TEST(LogThreads, LinesFromSeveralThreadsNeverMix)
{
    LogTest::SettingsGuard guard;
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 200;
    Platform::ConsoleCapture console;
    Engine::LogCapture mainLog;
    LogTest::LineCollector file; // no lock of its own

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &file] {
            const std::int32_t severity = t % 2 == 0 ? LogSeverity::INFO : LogSeverity::DBG;
            for (int i = 0; i < kLinesEach; ++i) {
                const std::wstring category = L"THREAD" + std::to_wstring(t);
                Log::SetOutputCategory(category, true); // writers of the category maps, too
                Log(severity, LogLevel::L0, category).Get(&file) << "Engine::Test::Thread" << " " << t << "/" << i;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_EQ(file.lines.size(), std::size_t{kThreads * kLinesEach});
    EXPECT_EQ(mainLog.Lines(), file.lines);
    std::vector<int> next(kThreads, 0);
    for (const std::wstring& line : file.lines) {
        const std::size_t message = line.find(L"Engine::Test::Thread ");
        ASSERT_NE(message, std::wstring::npos) << Engine::ToNarrowString(line);
        int t = -1;
        int i = -1;
        wchar_t slash = 0;
        std::wistringstream(line.substr(message + 21)) >> t >> slash >> i;
        ASSERT_TRUE(t >= 0 && t < kThreads) << Engine::ToNarrowString(line);
        EXPECT_EQ(line.substr(0, 7), L"THREAD" + std::to_wstring(t));
        EXPECT_EQ(i, next[t]++);
        EXPECT_TRUE(line.ends_with(L"/" + std::to_wstring(i) + L"\n"));
    }

    // Each console line kept the colour of its own severity.
    const std::vector<Platform::ConsoleWrite> writes = console.Writes();
    ASSERT_EQ(writes.size(), std::size_t{kThreads * kLinesEach});
    for (const Platform::ConsoleWrite& write : writes) {
        const bool information = write.text.find(L" INF 0 ") != std::wstring::npos;
        EXPECT_EQ(write.attributes, information ? Platform::FOREGROUND_GREEN
                                                : Platform::FOREGROUND_RED | Platform::FOREGROUND_BLUE);
    }
}

} // namespace
