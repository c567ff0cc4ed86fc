/*
 * Sends console lines through a command manager and checks which receivers answer, in what order,
 * and with which reply. The receivers here write each callback as text into a log the test owns,
 * so comparing that log checks the callee, the arguments and the order at once. Execute and
 * Suggest play the part of the console: they emit the manager's signals and hand back what the
 * connected receivers left in the shared arguments. A receiver connects itself while it is
 * constructed, so a manager has to exist before it, and it answers until it or the manager ends.
 */
#include "engine/engine/resources/ConsoleCommandReceiver.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/ConsoleCommand.h"
#include "engine/engine/resources/ConsoleCommandManager.h"
#include "engine/engine/resources/TypedConsoleCommand.h"

namespace {

using Engine::ConsoleCommand;
using Engine::ConsoleCommandManager;
using Engine::TypedConsoleCommand;
using Calls = std::vector<std::wstring>;
using Words = std::vector<std::wstring>;

// Records every call into a log the test owns, as "receiver:what:command arguments".
class RecordingReceiver : public Engine::ConsoleCommandReceiver {
public:
    // With connect false the receiver still takes commands but hears no line until Register is
    // called. The log is kept by address, so it has to be declared before the receiver and outlive
    // it.
    RecordingReceiver(std::wstring name, Calls& calls, bool connect = true)
        : ConsoleCommandReceiver(connect), m_name(std::move(name)), m_calls(&calls)
    {
    }

    // Returns the command even when AddCommand refuses it, because that result is dropped here.
    // Tests that care about a refusal call AddCommand themselves.
    std::shared_ptr<ConsoleCommand> Add(std::wstring name, int minArgCount, std::wstring helpText = L"help",
                                        bool argumentsCallback = true)
    {
        auto command = std::make_shared<ConsoleCommand>(std::move(name), minArgCount, std::move(helpText),
                                                        argumentsCallback);
        AddCommand(command);
        return command;
    }

    // What onConsoleCommandArguments writes into the reply; nothing when empty.
    std::optional<std::wstring> argumentsReply;
    // What onConsoleCommandSuggestions offers for any line.
    Words argumentSuggestions;

protected:
    // Reached when a line has fewer arguments than the command's minimum and the command asks for
    // this callback. What it leaves in the reply ends up behind the help text and a newline.
    void onConsoleCommandArguments(ConsoleCommand& command, TypedConsoleCommand& line) override
    {
        Record(L"arguments", command, line);
        if (argumentsReply)
            line.SetReply(*argumentsReply);
    }

    // The fixed reply tells a real run apart from the help text and from a reply nobody touched.
    void onConsoleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override
    {
        Record(L"run", command, line);
        line.SetReply(L"Set!");
    }

    // Assigns the list instead of appending to it. The offered words come back behind the
    // registered command name, so 60 is seen by the caller as "E_SetMaxFPS 60".
    void onConsoleCommandSuggestions(const TypedConsoleCommand& line, Words& suggestions) override
    {
        // Logs the text as typed, unlike Record, so the expected entries keep the caller's upper
        // and lower case.
        m_calls->push_back(m_name + L":suggest:" + line.GetText());
        suggestions = argumentSuggestions;
    }

private:
    // Takes the name from the command and the arguments from the split line, so " e_SETMAXfps  60
    // 30" is logged as "engine:run:E_SetMaxFPS 60 30": registered spelling, single blanks.
    void Record(const std::wstring& what, const ConsoleCommand& command, const TypedConsoleCommand& line)
    {
        std::wstring call = m_name + L':' + what + L':' + command.GetName();
        for (const auto& arg : line.GetArgs())
            call += L' ' + arg;
        m_calls->push_back(call);
    }

    std::wstring m_name;
    Calls* m_calls;
};

// Watches a command's own signal.
class CommandWatcher : public SigSlot::has_slots {
public:
    explicit CommandWatcher(Calls& calls) : m_calls(&calls) {}

    // Logs the raw line, so the leading and doubled blanks that Record loses stay visible here.
    int OnCommand(ConsoleCommand& command, TypedConsoleCommand& line)
    {
        m_calls->push_back(L"signal:" + command.GetName() + L':' + line.GetText());
        return 0;
    }

private:
    Calls* m_calls;
};

struct Execution {
    bool found;
    std::wstring reply;
};

// The reply is filled before the signal goes out. A caller that gets replyBefore back therefore
// knows that no receiver answered, or that one deliberately kept the text.
Execution Execute(ConsoleCommandManager& manager, const std::wstring& text,
                  const std::wstring& replyBefore = L"Befehl nicht gefunden!")
{
    TypedConsoleCommand line(text);
    line.SetReply(replyBefore);
    // Has to start as false, since a line without a matching command leaves the flag as it is.
    bool found = false;
    manager.SignalExecute.emit(line, found);
    return {found, line.GetReply()};
}

// One list passes through the connected receivers in turn, so the result is grouped by receiver in
// connection order, not sorted as a whole.
Words Suggest(ConsoleCommandManager& manager, const std::wstring& text)
{
    Words suggestions;
    manager.SignalSuggest.emit(TypedConsoleCommand(text), suggestions);
    return suggestions;
}

// Receivers are locals of the test bodies and so end before these members do; neither the manager
// nor the log disappears under a living receiver.
class ConsoleCommandReceiverTest : public ::testing::Test {
protected:
    ConsoleCommandManager manager;
    Calls calls;
};

TEST_F(ConsoleCommandReceiverTest, TypedLineReachesItsCommandWithItsArguments)
{
    RecordingReceiver receiver(L"engine", calls);
    // A second command in the same receiver, so that the log also shows that only the named one
    // was called.
    receiver.Add(L"E_Exit", 1);
    const auto setMaxFps = receiver.Add(L"E_SetMaxFPS", 0);
    CommandWatcher watcher(calls);
    setMaxFps->connect(&watcher, &CommandWatcher::OnCommand);

    const Execution result = Execute(manager, L" e_SETMAXfps  60 30");

    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.reply, L"Set!");
    // The command's own signal comes first, then its receiver.
    EXPECT_EQ(calls, (Calls{L"signal:E_SetMaxFPS: e_SETMAXfps  60 30", L"engine:run:E_SetMaxFPS 60 30"}));
}

TEST_F(ConsoleCommandReceiverTest, NamesMatchWithTheLettersAToZLowered)
{
    RecordingReceiver receiver(L"engine", calls);
    receiver.Add(L"E_Exit", 1);
    receiver.Add(L"T_Größe", 0);
    // A tab does not end the name, so E_Exit, tab and 1 are looked up as one unknown name. T_GRöße
    // matches because it differs only in the R, which is lowered. In t_grÖsse the capital Ö stays
    // as it is, and ss is not ß, so nothing is found.
    struct {
        const wchar_t* text;
        bool found;
    } cases[] = {
        {L"E_Exit 1", true}, {L"e_exit 1", true}, {L"E_EXIT 1", true}, {L"E_Exi 1", false},
        {L"E_Exit1", false}, {L"E_Exit\t1", false}, {L"t_grÖsse", false}, {L"T_GRöße", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        const Execution result = Execute(manager, c.text);
        EXPECT_EQ(result.found, c.found);
        // E_Exit needs one argument, which is why its lines carry a 1: without it a match would
        // answer with the help text instead of "Set!".
        EXPECT_EQ(result.reply, c.found ? L"Set!" : L"Befehl nicht gefunden!");
    }
}

TEST(ConsoleCommand, IsComparesWithTheLettersAToZLowered)
{
    const ConsoleCommand command(L"D_SetFullscreen", 1, L"help", false);
    EXPECT_EQ(command.GetLoweredName(), L"d_setfullscreen");
    // The whole text is compared. A trailing blank or a mere prefix fails, so a caller has to cut
    // the arguments off before asking.
    struct {
        const wchar_t* text;
        bool is;
    } cases[] = {
        {L"D_SetFullscreen", true}, {L"d_setfullscreen", true}, {L"D_SETFULLSCREEN", true},
        {L"D_SetFullscreen ", false}, {L"D_SetFull", false}, {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        EXPECT_EQ(command.Is(c.text), c.is);
    }
}

TEST_F(ConsoleCommandReceiverTest, MinimumArgumentCountDecidesBetweenRunningAndHelp)
{
    // "E_Exit 2 3" has two arguments, below the minimum of 3, so it gets the help text although
    // arguments were given. A minimum of -1 behaves like 0: no arguments are still not too few.
    // Without the arguments callback the reply is the help text alone and nothing is logged.
    struct {
        const wchar_t* text;
        int minArgCount;
        bool argumentsCallback;
        std::optional<std::wstring> argumentsReply;
        const wchar_t* reply;
        Calls calls;
    } cases[] = {
        {L"E_Exit", 1, true, L"Running", L"E_Exit 1; help\nRunning", {L"r:arguments:E_Exit"}},
        // The callback that leaves the reply shows the reply the caller had set.
        {L"E_Exit", 1, true, std::nullopt, L"E_Exit 1; help\nBefehl nicht gefunden!", {L"r:arguments:E_Exit"}},
        {L"E_Exit", 1, false, L"Running", L"E_Exit 1; help", {}},
        {L"E_Exit 2 3", 3, true, L"Running", L"E_Exit 1; help\nRunning", {L"r:arguments:E_Exit 2 3"}},
        {L"E_Exit 1", 1, true, L"Running", L"Set!", {L"r:run:E_Exit 1"}},
        {L"E_Exit", 0, true, L"Running", L"Set!", {L"r:run:E_Exit"}},
        {L"E_Exit", -1, false, L"Running", L"Set!", {L"r:run:E_Exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text) + " min " + std::to_string(c.minArgCount));
        Calls log;
        // Lives for one round only. Its end disconnects it, so the next round's E_Exit with
        // another minimum is not answered by this one as well. The log is declared first because
        // it has to outlive the receiver.
        RecordingReceiver receiver(L"r", log);
        receiver.Add(L"E_Exit", c.minArgCount, L"E_Exit 1; help", c.argumentsCallback);
        receiver.argumentsReply = c.argumentsReply;

        const Execution result = Execute(manager, c.text);
        // Answering with help counts as found, just as running does.
        EXPECT_TRUE(result.found);
        EXPECT_EQ(result.reply, c.reply);
        EXPECT_EQ(log, c.calls);
    }
}

TEST_F(ConsoleCommandReceiverTest, UnknownCommandLeavesTheFlagAndTheReply)
{
    RecordingReceiver receiver(L"engine", calls);
    receiver.Add(L"E_Exit", 1);
    // An empty line and one of blanks hold no command name and end like an unknown command.
    for (const wchar_t* text : {L"E_Quit 1", L"", L"   "}) {
        SCOPED_TRACE(Engine::ToNarrowString(text));
        const Execution result = Execute(manager, text);
        EXPECT_FALSE(result.found);
        EXPECT_EQ(result.reply, L"Befehl nicht gefunden!");
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(ConsoleCommandReceiverTest, EveryReceiverOfANameRunsItInConnectionOrder)
{
    RecordingReceiver first(L"first", calls);
    RecordingReceiver second(L"second", calls);
    // Commands are added to the second receiver first on purpose: the order of the calls follows
    // the construction of the receivers, not the moment their commands were added.
    EXPECT_TRUE(second.AddCommand(std::make_shared<ConsoleCommand>(L"X_Show", 0, L"second help", true)));
    EXPECT_TRUE(first.AddCommand(std::make_shared<ConsoleCommand>(L"X_Show", 1, L"first help", false)));
    // Within one receiver the first registration stays.
    EXPECT_FALSE(first.AddCommand(std::make_shared<ConsoleCommand>(L"x_SHOW", 0, L"other", true)));
    EXPECT_FALSE(first.AddCommand(nullptr));

    const Execution result = Execute(manager, L"x_show");

    EXPECT_TRUE(result.found);
    // The first receiver answers with its own command's help text; the second then runs it.
    EXPECT_EQ(result.reply, L"Set!");
    // The first receiver leaves no entry because its command has too few arguments and no
    // arguments callback.
    EXPECT_EQ(calls, Calls{L"second:run:X_Show"});

    // Registering again connects once more, now behind the other receiver.
    calls.clear();
    first.Register(manager);
    // Each answering receiver replaces the reply, so the last one connected decides what the
    // caller sees. The second now sets "Set!" first, and the first overwrites it with its help
    // text.
    EXPECT_EQ(Execute(manager, L"X_Show").reply, L"first help");
    EXPECT_EQ(calls, Calls{L"second:run:X_Show"});
}

TEST_F(ConsoleCommandReceiverTest, SuggestsRegisteredNamesForAPrefix)
{
    RecordingReceiver engine(L"engine", calls);
    // Registered out of order, so the sorted results below cannot come from the order of
    // registration.
    for (const wchar_t* name : {L"E_SetMaxFPSUpdate", L"E_Exit", L"E_SetMaxFPS", L"E_SetMaxFPSInput",
                                L"E_SetMaxFPSRender", L"LOG_ReportingLevel"})
        engine.Add(name, 0);
    engine.argumentSuggestions = {L"60", L"120"};
    RecordingReceiver display(L"display", calls);
    display.Add(L"D_SetFullscreen", 1);

    // The calls column shows when the receiver is asked for arguments: once the typed name is
    // complete, not for a prefix. E_SETMAXFPSr yields just the longer name, while
    // E_SETMAXFPSRender yields its two arguments and no longer the bare name. The empty line lists
    // everything, sorted within each receiver, so D_SetFullscreen follows LOG_ReportingLevel.
    // Blanks alone, in contrast, offer nothing.
    struct {
        const wchar_t* text;
        Words suggestions;
        Calls calls;
    } cases[] = {
        {L"e_set",
         {L"E_SetMaxFPS", L"E_SetMaxFPSInput", L"E_SetMaxFPSRender", L"E_SetMaxFPSUpdate"},
         {}},
        {L"E_SETMAXFPSr", {L"E_SetMaxFPSRender"}, {}},
        {L"E_SETMAXFPSRender", {L"E_SetMaxFPSRender 60", L"E_SetMaxFPSRender 120"},
         {L"engine:suggest:E_SETMAXFPSRender"}},
        // The complete name offers its arguments first, then the longer names.
        {L"e_setmaxfps",
         {L"E_SetMaxFPS 60", L"E_SetMaxFPS 120", L"E_SetMaxFPSInput", L"E_SetMaxFPSRender",
          L"E_SetMaxFPSUpdate"},
         {L"engine:suggest:e_setmaxfps"}},
        // With an argument only the command named exactly answers.
        {L"e_setmaxfps 6", {L"E_SetMaxFPS 60", L"E_SetMaxFPS 120"}, {L"engine:suggest:e_setmaxfps 6"}},
        {L"e_set 6", {}, {}},
        {L"",
         {L"E_Exit", L"E_SetMaxFPS", L"E_SetMaxFPSInput", L"E_SetMaxFPSRender", L"E_SetMaxFPSUpdate",
          L"LOG_ReportingLevel", L"D_SetFullscreen"},
         {}},
        {L"d", {L"D_SetFullscreen"}, {}},
        {L"f", {}, {}},
        {L"   ", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        calls.clear();
        EXPECT_EQ(Suggest(manager, c.text), c.suggestions);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(ConsoleCommandReceiverTest, ReceiverAnswersOnlyWhileConnected)
{
    RecordingReceiver late(L"late", calls, false);
    // Commands can be added before there is a connection; they are kept and answer as soon as
    // Register succeeds.
    late.Add(L"E_Exit", 0);
    EXPECT_FALSE(Execute(manager, L"E_Exit").found);
    EXPECT_TRUE(Suggest(manager, L"e").empty());

    EXPECT_TRUE(late.Register());
    EXPECT_TRUE(Execute(manager, L"E_Exit").found);
    EXPECT_EQ(Suggest(manager, L"e"), Words{L"E_Exit"});

    {
        // The inner scope ends this receiver while the manager lives on. Its end has to cut the
        // connection, or the next signal would call a destroyed object.
        RecordingReceiver display(L"display", calls);
        display.Add(L"D_SetWindowSize", 0);
        EXPECT_TRUE(Execute(manager, L"D_SetWindowSize").found);
    }
    EXPECT_FALSE(Execute(manager, L"D_SetWindowSize").found);
    EXPECT_EQ(Suggest(manager, L""), Words{L"E_Exit"});
}

// A receiver that listens to one of its own commands, as the display and the engine do.
class SelfListener : public Engine::ConsoleCommandReceiver {
public:
    explicit SelfListener(Calls& calls) : m_calls(&calls)
    {
        const auto own = std::make_shared<ConsoleCommand>(L"E_Own", 0, L"help", false);
        AddCommand(own);
        // The receiver is now connected to two senders, the manager and a command it owns itself,
        // so its destruction has to undo both connections.
        own->connect(this, &SelfListener::OnOwn);
        command = own;
    }

    int OnOwn(ConsoleCommand& own, TypedConsoleCommand&)
    {
        m_calls->push_back(L"own:" + own.GetName());
        return 0;
    }

    // Held weakly, so that the receiver's own list is the only owner and the test can see the
    // command end with it.
    std::weak_ptr<ConsoleCommand> command;

private:
    Calls* m_calls;
};

// Ending the receiver ends its command, which leaves the receiver under the command's lock: the
// connection took the command's lock and then the receiver's, so the end must not take them the
// other way round (ThreadSanitizer reports the crossing orders).
TEST_F(ConsoleCommandReceiverTest, AReceiverListeningToItsOwnCommandEndsWithIt)
{
    std::weak_ptr<ConsoleCommand> command;
    {
        SelfListener receiver(calls);
        command = receiver.command;
        // SelfListener overrides none of the receiver's handlers, so only the command's own signal
        // writes to the log.
        EXPECT_TRUE(Execute(manager, L"e_own").found);
    }
    EXPECT_TRUE(command.expired());
    EXPECT_FALSE(Execute(manager, L"e_own").found);
    EXPECT_EQ(calls, Calls{L"own:E_Own"});
}

// Works without the fixture, whose manager would live throughout and blur which one is the newest.
TEST(ConsoleCommandManager, ReceiversConnectToTheNewestLivingManager)
{
    Calls calls;
    // The engine's own manager lives once another test of this process built the engine; the
    // orphan can only be seen without it (as when this test runs alone).
    ConsoleCommandManager* const existing = ConsoleCommandManager::Current();
    if (existing == nullptr) {
        RecordingReceiver orphan(L"orphan", calls);
        EXPECT_FALSE(orphan.Register());
    }

    auto older = std::make_unique<ConsoleCommandManager>();
    auto newer = std::make_unique<ConsoleCommandManager>();
    EXPECT_EQ(ConsoleCommandManager::Current(), newer.get());

    RecordingReceiver receiver(L"r", calls);
    receiver.Add(L"E_Exit", 0);
    EXPECT_TRUE(Execute(*newer, L"E_Exit").found);
    // A receiver is connected to one manager at a time, so the older one does not know the
    // command.
    EXPECT_FALSE(Execute(*older, L"E_Exit").found);

    // Managers may end in any order; the receiver outlives the one it is connected to.
    older.reset();
    EXPECT_EQ(ConsoleCommandManager::Current(), newer.get());
    newer.reset();
    // With both gone, Current falls back to the manager that was there before, or to null if there
    // was none.
    EXPECT_EQ(ConsoleCommandManager::Current(), existing);
    // The ending manager has taken itself off the receiver's list of senders, so the receiver's
    // own destructor finds nothing left to disconnect.
    EXPECT_EQ(receiver.sender_count(), 0u);
}

} // namespace

namespace {

// A receiver whose handlers fail as the test says.
class FailingReceiver : public Engine::ConsoleCommandReceiver {
public:
    // One function serves all three handlers, so each kind of failure is tried when running, when
    // asking for arguments and when suggesting.
    explicit FailingReceiver(std::function<void()> fail) : m_fail(std::move(fail))
    {
        // The minimum of 1 lets a line choose the handler: "D_Fail 1" runs the command, "D_Fail"
        // asks for its arguments.
        AddCommand(std::make_shared<ConsoleCommand>(L"D_Fail", 1, L"D_Fail x; help", true));
    }

protected:
    void onConsoleCommand(ConsoleCommand&, TypedConsoleCommand&) override { m_fail(); }
    void onConsoleCommandArguments(ConsoleCommand&, TypedConsoleCommand&) override { m_fail(); }
    void onConsoleCommandSuggestions(const TypedConsoleCommand&, Words&) override { m_fail(); }

private:
    std::function<void()> m_fail;
};

// A failing command answers with the failure, and every other receiver of the line still runs.
TEST_F(ConsoleCommandReceiverTest, AFailingCommandAnswersWithItsFailureAndTheOthersRunOn)
{
    // The engine's error carries wide text, which is passed on unchanged. The standard exception
    // carries narrow text that is read as UTF-8, so the two bytes C3 A4 become the single
    // character U+00E4.
    const struct {
        const char* name;
        std::function<void()> fail;
        const wchar_t* reply;
    } cases[] = {
        {"engine error", [] { throw Engine::error(L"No DisplayMode available!"); }, L"No DisplayMode available!"},
        {"standard exception", [] { throw std::runtime_error("stoi: out of range \xC3\xA4"); },
         L"stoi: out of range \u00E4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        FailingReceiver failing(c.fail);
        // Connected behind the failing receiver, so each line and each request for suggestions
        // passes that one first.
        RecordingReceiver after(L"after", calls);
        after.Add(L"X_After", 0);

        // The failure replaces the whole reply. With too few arguments, too, the text is the
        // failure alone, without the help text in front.
        EXPECT_EQ(Execute(manager, L"D_Fail 1").reply, c.reply);
        // Too few arguments: the values could not be read either.
        EXPECT_EQ(Execute(manager, L"D_Fail").reply, c.reply);
        EXPECT_EQ(Execute(manager, L"X_After").reply, L"Set!");
        // A receiver that cannot suggest offers nothing; the others still do.
        EXPECT_EQ(Suggest(manager, L"D_Fail 1"), Words{});
        EXPECT_EQ(Suggest(manager, L"x_"), Words{L"X_After"});
    }
}

} // namespace
