#include "engine/engine/core/ConsoleLineEditor.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ConsoleGrid.h"
#include "engine/engine/core/ConsoleInput.h"
#include "engine/engine/core/DebugConsoleWindow.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/resources/ConsoleCommand.h"
#include "engine/engine/resources/ConsoleCommandManager.h"
#include "engine/engine/resources/ConsoleCommandReceiver.h"
#include "engine/engine/resources/TypedConsoleCommand.h"
#include "platform/kernel/ConsoleWindow.h"

namespace {

using Editor = Engine::ConsoleLineEditor;
using Engine::TypedConsoleCommand;
using Rows = std::vector<std::wstring>;

// Commands of the engine's kind: every known command answers "Set!".
class TestReceiver : public Engine::ConsoleCommandReceiver {
public:
    explicit TestReceiver(Engine::ConsoleCommandManager& manager) : ConsoleCommandReceiver(false)
    {
        for (const wchar_t* name : {L"E_SetMaxFPSRender", L"E_SetMaxFPS", L"E_SetMaxFPSUpdate", L"E_SetMaxFPSInput",
                                    L"E_Exit", L"LOG_TO_CONSOLE"})
            AddCommand(std::make_shared<Engine::ConsoleCommand>(name, 0, L"help", true));
        Register(manager);
    }

protected:
    void onConsoleCommand(Engine::ConsoleCommand&, TypedConsoleCommand& line) override { line.SetReply(L"Set!"); }
};

// The engine's console as the engine wires it: its signals, its command manager, the console
// input drawing into the process's console window, and the editor.
class ConsoleLineEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        ConsoleGrid::Clear();
        m_input.ConnectToEngine(m_signals);
    }
    void TearDown() override
    {
        if (m_editor.IsInputActive())
            m_editor.SwitchInput(false);
        Engine::DebugConsoleWindow::Instance().Show(false);
    }

    // Switches the input on and types the text.
    void Open(const std::wstring& text = {})
    {
        if (!m_editor.IsInputActive())
            m_editor.SwitchInput(true);
        Type(text);
    }
    void Type(const std::wstring& text)
    {
        for (const wchar_t character : text)
            m_editor.TypeCharacter(character);
    }
    void Run(const std::wstring& text)
    {
        Type(text);
        m_editor.HoldKey(Editor::kReturn, false);
    }
    TypedConsoleCommand& Line() { return *m_editor.GetCurrentLine(); }

    SigSlot::signal1<const bool&> m_inputMode;
    SigSlot::signal1<TypedConsoleCommand*> m_lineChanged;
    SigSlot::signal1<TypedConsoleCommand*> m_lineRemoved;
    SigSlot::signal2<TypedConsoleCommand*, const int&> m_lineAdded;
    Engine::ConsoleSignals m_signals{m_inputMode, m_lineChanged, m_lineRemoved, m_lineAdded};
    Engine::ConsoleCommandManager m_manager;
    TestReceiver m_receiver{m_manager};
    Engine::ConsoleInput m_input{Engine::DebugConsoleWindow::Instance()};
    std::vector<int> m_banks;
    Editor m_editor{m_signals, m_manager, [this](int bank) { m_banks.push_back(bank); }};
};

TEST_F(ConsoleLineEditorTest, SwitchKeyOpensTheInputOnlyInDebugModeAndAlwaysClosesIt)
{
    m_editor.SwitchInput(false);
    EXPECT_FALSE(m_editor.IsInputActive());
    EXPECT_TRUE(m_banks.empty());
    EXPECT_TRUE(m_editor.GetHistory().empty());
    EXPECT_EQ(Platform::GetConsoleTitle(), L"Logs");

    m_editor.SwitchInput(true);
    EXPECT_TRUE(m_editor.IsInputActive());
    EXPECT_EQ(m_banks, std::vector<int>{1});
    EXPECT_EQ(Platform::GetConsoleTitle(), L"Inputconsole");
    EXPECT_TRUE(Platform::IsWindowVisible(Platform::GetConsoleWindow()));
    // The first, empty line: the prompt with a red cursor cell after it.
    ASSERT_EQ(m_editor.GetHistory().size(), 1u);
    EXPECT_EQ(ConsoleGrid::Rows(2), (Rows{L">", L""}));
    EXPECT_EQ(ConsoleGrid::Cell(5, 0), (Platform::ConsoleCell{0, 0x40}));

    // Off also after debug mode was turned off.
    m_editor.SwitchInput(false);
    EXPECT_FALSE(m_editor.IsInputActive());
    EXPECT_EQ(m_banks, (std::vector<int>{1, 0}));
    EXPECT_EQ(Platform::GetConsoleTitle(), L"Logs");
    EXPECT_FALSE(Platform::IsWindowVisible(Platform::GetConsoleWindow()));
}

TEST_F(ConsoleLineEditorTest, KeysAndCharactersAreIgnoredWhileTheInputIsOff)
{
    Open(L"ab");
    m_editor.SwitchInput(false);
    m_editor.TypeCharacter(L'c');
    m_editor.HoldKey(Editor::kBack, false);
    m_editor.HoldKey(Editor::kReturn, false);
    EXPECT_EQ(Line().GetText(), L"ab");
    EXPECT_EQ(m_editor.GetHistory().size(), 1u);
}

TEST_F(ConsoleLineEditorTest, TypingInsertsAtTheCursorAndParsesTheLine)
{
    Open(L"E_Exit1");
    m_editor.HoldKey(Editor::kLeft, false);
    Type(L" ");
    EXPECT_EQ(Line().GetText(), L"E_Exit 1");
    EXPECT_EQ(Line().GetCursor(), 7);
    EXPECT_EQ(Line().GetLoweredName(), L"e_exit");
    EXPECT_EQ(Line().GetArgs(), std::vector<std::wstring>{L"1"});
    EXPECT_EQ(ConsoleGrid::Row(0), L">    E_Exit 1");
    EXPECT_EQ(ConsoleGrid::Cell(12, 0), (Platform::ConsoleCell{L'1', 0x47}));
}

TEST_F(ConsoleLineEditorTest, EditingKeys)
{
    struct {
        const char* name;
        std::wstring text;
        int cursor;
        std::uint32_t key;
        bool control;
        std::wstring expectedText;
        int expectedCursor;
    } cases[] = {
        {"BACK", L"abc", 2, Editor::kBack, false, L"ac", 1},
        {"BACK at the start", L"abc", 0, Editor::kBack, false, L"abc", 0},
        {"DELETE", L"abc", 1, Editor::kDelete, false, L"ac", 1},
        {"DELETE at the end", L"abc", 3, Editor::kDelete, false, L"abc", 3},
        {"CTRL+BACK takes the word and the blank before it", L"abc def", 7, Editor::kBack, true, L"abc", 3},
        {"CTRL+BACK over a tab", L"ab\tcd", 5, Editor::kBack, true, L"ab", 2},
        {"CTRL+BACK from inside the first word", L"abc def", 2, Editor::kBack, true, L"c def", 0},
        {"CTRL+DELETE up to the next word", L"abc def", 3, Editor::kDelete, true, L"abcdef", 3},
        {"CTRL+DELETE takes a word and the blanks after it", L"abc  def", 0, Editor::kDelete, true, L"def", 0},
        {"LEFT", L"abc", 2, Editor::kLeft, false, L"abc", 1},
        {"LEFT at the start", L"abc", 0, Editor::kLeft, false, L"abc", 0},
        {"RIGHT at the end", L"abc", 3, Editor::kRight, false, L"abc", 3},
        {"CTRL+LEFT from the end stops on the blank", L"abc def", 7, Editor::kLeft, true, L"abc def", 3},
        {"CTRL+LEFT from the blank goes to the start", L"abc def", 3, Editor::kLeft, true, L"abc def", 0},
        {"CTRL+RIGHT to the next word", L"abc def", 0, Editor::kRight, true, L"abc def", 4},
        {"CTRL+RIGHT over several blanks", L"abc   def", 1, Editor::kRight, true, L"abc   def", 6},
        {"CTRL+RIGHT in the last word goes to the end", L"abc def", 4, Editor::kRight, true, L"abc def", 7},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line().Parse(c.text);
        Line().SetCursor(c.cursor);
        m_editor.HoldKey(c.key, c.control);
        EXPECT_EQ(Line().GetText(), c.expectedText);
        EXPECT_EQ(Line().GetCursor(), c.expectedCursor);
        EXPECT_EQ(ConsoleGrid::Row(0), L">    " + c.expectedText);
    }

    // Any other key changes nothing and draws nothing.
    Line().Parse(L"abc");
    m_editor.HoldKey(0x41, false);
    EXPECT_EQ(Line().GetText(), L"abc");
    EXPECT_EQ(ConsoleGrid::Row(0), L">    abc def");
}

TEST_F(ConsoleLineEditorTest, UpAndDownBrowseTheHistoryWithinItsBounds)
{
    Open();
    // UP on a history of one record keeps the position and empties the line.
    Type(L"draft");
    m_editor.HoldKey(Editor::kUp, false);
    EXPECT_EQ(m_editor.GetBrowsePosition(), 0);
    EXPECT_EQ(Line().GetText(), L"");

    Run(L"one");
    Run(L"two x");
    struct {
        std::uint32_t key;
        int position;
        std::wstring text;
    } steps[] = {
        {Editor::kUp, 1, L"two x"}, {Editor::kUp, 2, L"one"}, {Editor::kUp, 2, L"one"},
        {Editor::kDown, 1, L"two x"}, {Editor::kDown, 0, L""}, {Editor::kDown, 0, L""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.position);
        m_editor.HoldKey(step.key, false);
        EXPECT_EQ(m_editor.GetBrowsePosition(), step.position);
        EXPECT_EQ(Line().GetText(), step.text);
        EXPECT_EQ(Line().GetCursor(), static_cast<int>(step.text.size()));
    }
    // The recalled text is the line's own, parsed again: running it runs a copy.
    m_editor.HoldKey(Editor::kUp, false);
    EXPECT_EQ(Line().GetLoweredName(), L"two");
    EXPECT_EQ(Line().GetArgs(), std::vector<std::wstring>{L"x"});
    EXPECT_NE(&Line(), m_editor.GetHistory().begin()->get());
}

TEST_F(ConsoleLineEditorTest, ReturnRunsTheLineDrawsTheReplyAndStartsANewLine)
{
    Open();
    m_editor.HoldKey(Editor::kReturn, false);
    EXPECT_EQ(m_editor.GetHistory().size(), 1u) << "an empty line is not run";

    Engine::LogCapture log;
    Run(L"e_setmaxfps 60");
    Run(L"nothing");
    ASSERT_EQ(m_editor.GetHistory().size(), 3u);
    const TypedConsoleCommand& ran = **m_editor.GetHistory().begin();
    EXPECT_EQ(ran.GetReply(), L"Set!");
    EXPECT_EQ(ran.GetCursor(), -1);
    EXPECT_EQ(Line().GetText(), L"");
    EXPECT_EQ(Line().GetCursor(), 0);
    EXPECT_EQ(ConsoleGrid::Rows(8), (Rows{L">    e_setmaxfps 60", L":    Set!", L"", L">    nothing",
                                          L":    Befehl nicht gefunden!", L"", L">", L""}));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_THAT(log.Lines()[1], testing::HasSubstr(L"Engine::MyEngine::onKeyHold Console Command Typed:\n"
                                                   L">    nothing\n:    Befehl nicht gefunden!\n"));
}

TEST_F(ConsoleLineEditorTest, TrimmedLinesLeaveTheHistoryAndTheDrawing)
{
    m_editor.SetMaxHistoryLength(2);
    Open();
    Run(L"first");
    Run(L"second");
    Run(L"third");
    ASSERT_EQ(m_editor.GetHistory().size(), 2u);
    EXPECT_EQ(m_editor.GetHistory().front()->GetText(), L"third");
    EXPECT_EQ(ConsoleGrid::Rows(5), (Rows{L">    third", L":    Befehl nicht gefunden!", L"", L">", L""}));
}

TEST_F(ConsoleLineEditorTest, MaximumHistoryLengthIsRaisedToTwo)
{
    m_editor.SetMaxHistoryLength(0);
    Open();
    Run(L"first");
    Run(L"second");
    EXPECT_EQ(m_editor.GetMaxHistoryLength(), 2u);
    EXPECT_EQ(m_editor.GetHistory().size(), 2u);
}

TEST_F(ConsoleLineEditorTest, TabCompletesTheCommonBeginningAndListsTheCandidates)
{
    struct {
        std::wstring typed;
        std::wstring completed;
        std::wstring suggestions;
    } cases[] = {
        {L"e_set", L"E_SetMaxFPS", L"E_SetMaxFPS\nE_SetMaxFPSInput\nE_SetMaxFPSRender\nE_SetMaxFPSUpdate"},
        {L"e_ex", L"E_Exit", L"E_Exit"},
        {L"", L"", L"E_Exit\nE_SetMaxFPS\nE_SetMaxFPSInput\nE_SetMaxFPSRender\nE_SetMaxFPSUpdate\nLOG_TO_CONSOLE"},
        {L"x_none", L"x_none", L""},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        Line().Parse(c.typed);
        Line().SetCursor(0);
        m_editor.HoldKey(Editor::kTab, false);
        EXPECT_EQ(Line().GetText(), c.completed);
        EXPECT_EQ(Line().GetSuggestions(), c.suggestions);
        EXPECT_EQ(Line().GetCursor(), static_cast<int>(c.completed.size()));
    }
}

TEST_F(ConsoleLineEditorTest, CompletionsAreDrawnAboveTheLine)
{
    Open(L"e_set");
    m_editor.HoldKey(Editor::kTab, false);
    EXPECT_EQ(ConsoleGrid::Rows(6), (Rows{L"-    E_SetMaxFPS", L"     E_SetMaxFPSInput", L"     E_SetMaxFPSRender",
                                          L"     E_SetMaxFPSUpdate", L">    E_SetMaxFPS", L""}));
    EXPECT_EQ(ConsoleGrid::Cell(16, 4), (Platform::ConsoleCell{0, 0x40}));
}

} // namespace

namespace {

class TestKeyInput : public Engine::IKeyInput {
public:
    TestKeyInput() : IKeyInput(L"TestKeyInput") {}
    bool Init() override { return true; }
    using IKeyInput::CharacterTyped;
    using IKeyInput::KeyPressed;
    using IKeyInput::KeyReleased;
};

class TestMouseInput : public Engine::IMouseInput {
public:
    TestMouseInput() : IMouseInput(L"TestMouseInput") {}
    bool Init() override { return true; }
};

// The key plug-in as the engine connects it, with the editor switching the input manager's banks.
class ConsoleKeyRoutingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ConsoleGrid::Clear();
        m_inputs.AddKeyInput(m_keys);
        m_inputs.AddMouseInput(m_mouse);
        m_input.ConnectToEngine(m_signals);
        m_editor.ConnectToKeyInput(*m_keys, [this] { return m_debugMode; });
    }
    void TearDown() override { Engine::DebugConsoleWindow::Instance().SetInputMode(false); }

    void Press(std::uint32_t key)
    {
        m_keys->KeyPressed(key);
        m_keys->KeyReleased(key);
    }
    std::vector<int> Banks() const
    {
        return {m_inputs.GetKeyInput()->GetSelectedBank(), m_inputs.GetMouseInput()->GetSelectedBank(),
                m_inputs.GetJoyInput()->GetSelectedBank()};
    }

    bool m_debugMode = false;
    SigSlot::signal1<const bool&> m_inputMode;
    SigSlot::signal1<TypedConsoleCommand*> m_lineChanged;
    SigSlot::signal1<TypedConsoleCommand*> m_lineRemoved;
    SigSlot::signal2<TypedConsoleCommand*, const int&> m_lineAdded;
    Engine::ConsoleSignals m_signals{m_inputMode, m_lineChanged, m_lineRemoved, m_lineAdded};
    Engine::ConsoleCommandManager m_manager;
    Engine::InputManager m_inputs;
    std::shared_ptr<TestKeyInput> m_keys = std::make_shared<TestKeyInput>();
    std::shared_ptr<TestMouseInput> m_mouse = std::make_shared<TestMouseInput>();
    Engine::ConsoleInput m_input{Engine::DebugConsoleWindow::Instance()};
    Editor m_editor{m_signals, m_manager, [this](int bank) { Editor::SelectBanks(m_inputs, bank); }};
};

TEST_F(ConsoleKeyRoutingTest, SwitchKeyRoutesEveryPlugInToTheConsoleBankAndBack)
{
    Press(Editor::kSwitchKey);
    EXPECT_FALSE(m_editor.IsInputActive()) << "not in debug mode";
    EXPECT_EQ(Banks(), (std::vector<int>{0, 0, 0}));

    m_debugMode = true;
    Press(Editor::kSwitchKey);
    ASSERT_TRUE(m_editor.IsInputActive());
    EXPECT_EQ(Banks(), (std::vector<int>{1, 1, 1}));

    m_debugMode = false;
    Press(Editor::kSwitchKey);
    EXPECT_FALSE(m_editor.IsInputActive());
    EXPECT_EQ(Banks(), (std::vector<int>{0, 0, 0}));
}

TEST_F(ConsoleKeyRoutingTest, TypingAndEditingReachTheConsoleOnlyWhileItTakesTheInput)
{
    m_keys->CharacterTyped(L'x');
    m_debugMode = true;
    Press(Editor::kSwitchKey);
    for (const wchar_t character : std::wstring(L"abc def"))
        m_keys->CharacterTyped(character);
    // CTRL held through the key state.
    m_keys->KeyPressed(0x11);
    Press(Editor::kBack);
    m_keys->KeyReleased(0x11);
    Press(Editor::kBack);
    EXPECT_EQ(m_editor.GetCurrentLine()->GetText(), L"ab");
    EXPECT_EQ(ConsoleGrid::Row(0), L">    ab");

    Press(Editor::kSwitchKey);
    m_keys->CharacterTyped(L'z');
    Press(Editor::kBack);
    EXPECT_EQ(m_editor.GetCurrentLine()->GetText(), L"ab");
}

} // namespace
