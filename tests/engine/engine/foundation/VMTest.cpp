#include "engine/engine/foundation/VM.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/VMProgram.h"
#include "engine/engine/foundation/VMRandomizer.h"

namespace {

using Engine::VM;
using Engine::VMInstruction;
using Engine::VMProgram;
using Engine::VMValue;
using Engine::XML::Attribute;
using Engine::XML::Node;
using Texts = std::vector<std::wstring>;

struct Outcome {
    bool returned = false;
    VMValue result;
    Texts stack;
};

Outcome RunScript(const wchar_t* commands, std::int32_t capacity = 16)
{
    VMProgram program;
    program.Compile(commands);
    VM machine(capacity);
    Outcome outcome;
    outcome.returned = machine.Execute(program, outcome.result);
    for (const VMValue& value : machine.GetStack())
        outcome.stack.push_back(value.GetText());
    return outcome;
}

// The code as words: instructions by name, values in angle brackets.
Texts Listing(const VMProgram& program)
{
    Texts words;
    for (const VMValue& entry : program.GetCode())
        words.push_back(entry.IsInstruction() ? VMInstruction::ToString(entry.GetOpcode()) : L"<" + entry.GetText() + L">");
    return words;
}

Texts CompiledWords(const wchar_t* commands)
{
    VMProgram program;
    program.Compile(commands);
    return Listing(program);
}

TEST(VM, ScriptsReturnTheirResultAsText)
{
    struct {
        const wchar_t* commands;
        const wchar_t* result;
    } cases[] = {
        {L"5 3 SUBSTRACT RETURN", L"-2"},
        {L"6 3 DIVIDE RETURN", L"0.5"},
        {L"1234567 0 ADD RETURN", L"1.23457e+06"},
        {L"1234567 0 ADD TO_INT RETURN", L"1"},
        {L"1234567 TO_INT RETURN", L"1234567"},
        {L"1 IF 10 ELSE 20 ENDIF RETURN", L"10"},
        {L"0 IF 10 ELSE 20 ENDIF RETURN", L"20"},
        {L"0 IF 1 IF 10 ELSE 20 ENDIF ELSE 30 ENDIF RETURN", L"30"},
        {L"1 IF 0 IF 10 ELSE 20 ENDIF ELSE 30 ENDIF RETURN", L"20"},
        {L"1 IF 1 IF 10 ELSE 20 ENDIF ELSE 30 ENDIF RETURN", L"10"},
        {L"0 IF 1 IF 10 ENDIF 20 ENDIF 30 RETURN", L"30"},
        {L"2 IF 10 ENDIF RETURN", L"10"},
        {L"2 3 ADD RETURN", L"5"},
        {L"4 2.5 MULTIPLY RETURN", L"10"},
        {L"3 7 MOD RETURN", L"1"},
        {L"3 -7 MOD RETURN", L"-1"},
        {L"90 TO_RAD SIN RETURN", L"1"},
        {L"180 TO_RAD COS RETURN", L"-1"},
        {L"45 TO_RAD TAN RETURN", L"1"},
        // ASIN's result travels as 1.5708, six digits.
        {L"1 ASIN TO_DEG RETURN", L"90.0002"},
        {L"0 ACOS RETURN", L"1.5708"},
        {L"1 ATAN RETURN", L"0.785398"},
        {L"180 TO_RAD RETURN", L"3.14159"},
        {L"1 TO_DEG RETURN", L"57.2958"},
        {L"0 NOT RETURN", L"1"},
        {L"2 NOT RETURN", L"0"},
        {L"1.5 INC RETURN", L"2.5"},
        {L"0 DEC RETURN", L"-1"},
        {L"-2.9 TO_INT RETURN", L"-2"},
        {L"0.25 10 2 LERP RETURN", L"4"},
        {L"1 2 GREATER RETURN", L"1"},
        {L"2 1 GREATER RETURN", L"0"},
        {L"1 2 SMALLER RETURN", L"0"},
        {L"2 1 SMALLER RETURN", L"1"},
        {L"1 1.0 EQUAL RETURN", L"0"},
        {L"abc abc EQUAL RETURN", L"1"},
        {L"0.5 GREATER_0 RETURN", L"1"},
        {L"-0.5 SMALLER_0 RETURN", L"1"},
        {L"0.0 IS_ZERO RETURN", L"1"},
        {L"1e-9 IS_ZERO RETURN", L"0"},
        {L"7 NULL_INST RETURN", L"7"},
        {L"3 3 RAND RETURN", L"3"},
        {L"4 PUSH_VAR X POP_VAR X POP_VAR X ADD RETURN", L"8"},
        {L"0 1 DIVIDE RETURN", L"inf"},
        {L"0 -1 DIVIDE RETURN", L"-inf"},
        {L"0 0 DIVIDE RETURN", L"nan"},
        {L"2 ASIN RETURN", L"nan"},
        {L"5 0 1 DIVIDE GREATER RETURN", L"1"},
        {L"hello RETURN", L"hello"},
        {L"hello 1 ADD RETURN", L"1"},
        {L"\"two   words\" RETURN", L"two words"},
        {L"7 \"RETURN\"", L"7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.commands)));
        const Outcome outcome = RunScript(c.commands);
        EXPECT_TRUE(outcome.returned);
        EXPECT_EQ(outcome.result.GetText(), c.result);
    }
}

TEST(VM, ShortCircuitOperatorsLeaveTheUndecidedOperand)
{
    struct {
        const wchar_t* commands;
        Texts stack;
    } cases[] = {
        {L"1 0 OR", {L"1"}},
        {L"0 1 OR", {L"0", L"1"}},
        {L"0 0 OR", {L"0"}},
        {L"1 0 AND", {L"1", L"0"}},
        {L"0 1 AND", {L"0"}},
        {L"1 5 AND", {L"1"}},
        {L"5 3 SUBSTRACT", {L"-2"}},
        {L"6 3 DIVIDE", {L"0.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.commands)));
        const Outcome outcome = RunScript(c.commands);
        EXPECT_FALSE(outcome.returned) << "no RETURN";
        EXPECT_EQ(outcome.stack, c.stack);
    }
}

TEST(VM, RunsThatEndWithoutReturnAreFalse)
{
    struct {
        const wchar_t* commands;
        Texts stack;
    } cases[] = {
        {L"", {}},
        {L"0 IF 10 RETURN", {}},
        {L"1 IF 10 ELSE 20 RETURN", {L"10"}},
        {L"5 LOAD", {L"5"}},
        {L"5 PUSH_VAR", {}},
        {L"POP_VAR", {}},
        {L"LOAD LOAD 5 RETURN", {L""}},
        {L"5 ENDIF ELSE", {L"5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.commands)));
        const Outcome outcome = RunScript(c.commands);
        EXPECT_FALSE(outcome.returned);
        EXPECT_EQ(outcome.stack, c.stack);
    }
}

TEST(VM, EmptyStackGivesEmptyValuesAndAFullStackDropsValues)
{
    const Outcome empty = RunScript(L"RETURN");
    EXPECT_TRUE(empty.returned);
    EXPECT_EQ(empty.result, VMValue());
    EXPECT_EQ(RunScript(L"ADD RETURN").result.GetText(), L"0");
    EXPECT_EQ(RunScript(L"1 2 3 ADD RETURN", 2).result.GetText(), L"3") << "3 was dropped";
    EXPECT_EQ(RunScript(L"1 2 RETURN", 0).result, VMValue());

    const Outcome loaded = RunScript(L"LOAD ADD RETURN");
    EXPECT_TRUE(loaded.result.IsInstruction(VMInstruction::ADD)) << "LOAD pushes the entry unchanged";
    EXPECT_EQ(RunScript(L"LOAD ADD 1 ADD RETURN").result.GetText(), L"1");
}

TEST(VM, CompilerPlacesImplicitLoadsAndJoinsQuotedWords)
{
    struct {
        const wchar_t* commands;
        Texts code;
    } cases[] = {
        {L"5 3 SUBSTRACT", {L"LOAD", L"<5>", L"LOAD", L"<3>", L"SUBSTRACT"}},
        {L"  1\t2   ADD ", {L"LOAD", L"<1\t2>", L"ADD"}},
        {L"LOAD 5 PUSH_VAR X POP_VAR Y 6", {L"LOAD", L"<5>", L"PUSH_VAR", L"<X>", L"POP_VAR", L"<Y>", L"LOAD", L"<6>"}},
        {L"add Add ADD", {L"LOAD", L"<add>", L"LOAD", L"<Add>", L"ADD"}},
        {L"\"a  b\" \"c\"", {L"LOAD", L"<a b>", L"LOAD", L"<c>"}},
        {L"\" \"\" \"open end", {L"LOAD", L"<>", L"LOAD", L"<>", L"LOAD", L"<open end>"}},
        {L"\"x \" y", {L"LOAD", L"<x >", L"LOAD", L"<y>"}},
        {L"\"ADD\" 15", {L"ADD", L"LOAD", L"<15>"}},
        {L"PUSH_VAR \"RETURN\"", {L"PUSH_VAR", L"RETURN"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.commands)));
        EXPECT_EQ(CompiledWords(c.commands), c.code);
    }
}

TEST(VM, StaticRandomIsDrawnOnceAtCompileTime)
{
    Engine::MyMath::RandomizerKISS expected = Engine::GetVMRandomizer();
    const std::uint32_t raw = expected.Next();
    const double upTo10 = expected.RandomRange(0.0, 10.0);
    const double between = expected.RandomRange(2.0, 5.0);
    const double reversed = expected.RandomRange(5.0, 2.0);

    VMProgram program;
    program.Compile(L"STATIC_RAND STATIC_RAND10 \"STATIC_RAND 2 5 99\" \"STATIC_RAND  5 2\" \"STATIC_RAND 4 4\"");
    const Texts code = Listing(program);
    const Texts wanted = {
        L"LOAD", L"<" + VMValue(raw).GetText() + L">",
        L"LOAD", L"<" + VMValue(upTo10).GetText() + L">",
        L"LOAD", L"<" + VMValue(between).GetText() + L">",
        L"LOAD", L"<" + VMValue(reversed).GetText() + L">",
        L"LOAD", L"<4>",
    };
    EXPECT_EQ(code, wanted);

    VM machine(4);
    machine.Run(program);
    machine.Run(program);
    EXPECT_EQ(machine.GetStack()[0].GetText(), VMValue(raw).GetText()) << "runs do not draw again";
    EXPECT_EQ(Engine::GetVMRandomizer().Next(), expected.Next()) << "equal bounds draw nothing";
}

TEST(VM, RandDrawsBetweenItsBoundsFromTheSharedGenerator)
{
    Engine::MyMath::RandomizerKISS expected = Engine::GetVMRandomizer();
    const Outcome outcome = RunScript(L"10 20 RAND 20 10 RAND");
    ASSERT_EQ(outcome.stack.size(), 2u);
    EXPECT_EQ(outcome.stack[0], VMValue(expected.RandomRange(10.0, 20.0)).GetText());
    EXPECT_EQ(outcome.stack[1], VMValue(expected.RandomRange(10.0, 20.0)).GetText());
}

TEST(VM, VariablesStartFromTheProgramAndStayInTheMachineAfterTheRun)
{
    VMProgram program;
    program.Compile(L"POP_VAR NOW POP_VAR LAST SUBSTRACT PUSH_VAR NEW POP_VAR MISSING PUSH_VAR COPY 1 RETURN");
    program.SetVariable(L"LAST", VMValue(1.5));
    program.SetVariable(L"NOW", VMValue(4.0));
    VM machine(8);
    ASSERT_TRUE(machine.Run(program));
    EXPECT_EQ(machine.GetVariables().at(L"NEW").GetText(), L"-2.5");
    EXPECT_EQ(machine.GetVariables().at(L"MISSING"), VMValue()) << "created by POP_VAR";
    EXPECT_EQ(machine.GetVariables().at(L"COPY"), VMValue());
    EXPECT_EQ(program.GetVariables().size(), 2u) << "the program keeps its own variables";

    program.SetVariable(L"NOW", VMValue(2.0));
    machine.GetVariables()[L"STALE"] = VMValue(L"x");
    ASSERT_TRUE(machine.Run(program));
    EXPECT_EQ(machine.GetVariables().at(L"NEW").GetText(), L"-0.5");
    EXPECT_FALSE(machine.GetVariables().contains(L"STALE")) << "every run starts from the program's variables";
}

TEST(VM, VariablesReadAsFloats)
{
    VMProgram program;
    program.Compile(L"2.5 PUSH_VAR HALF abc PUSH_VAR WORD 1 RETURN");
    VM machine(8);
    ASSERT_TRUE(machine.Run(program));
    EXPECT_EQ(machine.GetVariableAsFloat(L"HALF"), 2.5f);
    EXPECT_EQ(machine.FindVariableAsFloat(L"HALF"), 2.5f);
    // Unset and not a number: 0, and nothing for a host that must tell them apart.
    EXPECT_EQ(machine.GetVariableAsFloat(L"WORD"), 0.0f);
    EXPECT_EQ(machine.FindVariableAsFloat(L"WORD"), std::nullopt);
    EXPECT_EQ(machine.GetVariableAsFloat(L"NEW"), 0.0f);
    EXPECT_EQ(machine.FindVariableAsFloat(L"NEW"), std::nullopt);
}

TEST(VM, EnvironmentVariablesAndTextMacros)
{
    Fake::Environment environment;
    environment.variables[L"LANGUAGE"] = L"de";
    environment.macros[L"$(SCREEN_SIZE)"] = L"800 600";
    struct {
        const wchar_t* commands;
        const wchar_t* result;
    } cases[] = {
        {L"LANGUAGE READ_ENV_VARIABLE RETURN", L"de"},
        {L"$(SCREEN_SIZE) READ_ENV_VARIABLE RETURN", L"800 600"},
        {L"UNKNOWN READ_ENV_VARIABLE RETURN", L"UNKNOWN"},
        {L"2.5 MODE SET_ENV_VARIABLE MODE READ_ENV_VARIABLE RETURN", L"2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.commands)));
        EXPECT_EQ(RunScript(c.commands).result.GetText(), c.result);
    }

    RunScript(L"en LANGUAGE SET_ENV_VARIABLE");
    EXPECT_EQ(environment.variables[L"LANGUAGE"], L"en");
}

TEST(VM, WithoutAnEnvironmentReadsGiveTheNameAndWritesAreDropped)
{
    Engine::SetEnvironmentLookup(nullptr);
    EXPECT_EQ(RunScript(L"LANGUAGE READ_ENV_VARIABLE RETURN").result.GetText(), L"LANGUAGE");
    const Outcome written = RunScript(L"en LANGUAGE SET_ENV_VARIABLE 1 RETURN");
    EXPECT_TRUE(written.returned);
    EXPECT_TRUE(written.stack.empty());
}

TEST(VMProgram, LoadsCommandsStackAndVariablesFromReadableChildren)
{
    Fake::Environment environment;
    environment.variables[L"EASY"] = L"0";
    auto easyOnly = std::make_shared<Engine::XML::ReadAble>();
    easyOnly->key = L"EASY";
    easyOnly->unset = false;

    Node node(L"PROGRAM");
    node.AddAttribute(Attribute(L"STACK_SIZE", 3));
    Node easyCommands(L"COMMANDS");
    easyCommands.GetProperties().emplace_back(L"99 RETURN");
    easyCommands.SetCondition(easyOnly);
    node.AddChild(easyCommands);
    Node commands(L"COMMANDS");
    commands.GetProperties().emplace_back(L"POP_VAR A POP_VAR B");
    commands.GetProperties().emplace_back(L"ADD ADD\"");
    commands.GetProperties().emplace_back(L"ADD RETURN");
    node.AddChild(commands);
    Node stack(L"STACK");
    stack.GetProperties().emplace_back(L"10");
    stack.GetProperties().emplace_back(L"two words");
    node.AddChild(stack);
    const auto variable = [](const wchar_t* name, const wchar_t* value) {
        Node child(L"VARIABLE");
        if (name != nullptr)
            child.AddAttribute(Attribute(L"VAR", name));
        if (value != nullptr)
            child.AddAttribute(Attribute(L"VALUE", value));
        return child;
    };
    node.AddChild(variable(L"A", L"1"));
    node.AddChild(variable(L"B", L"2"));
    node.AddChild(variable(L"A", L"5"));
    node.AddChild(variable(L"EMPTY", nullptr));
    node.AddChild(variable(nullptr, L"7"));

    const VMProgram program(node);
    EXPECT_EQ(program.GetStackSize(), 3u);
    const Texts code = {L"POP_VAR", L"<A>", L"POP_VAR", L"<B>", L"ADD", L"LOAD", L"<ADD\">", L"ADD", L"RETURN"};
    EXPECT_EQ(Listing(program), code) << "lines are joined with a blank; a closing quote alone opens nothing";
    ASSERT_EQ(program.GetInitialStack().size(), 2u);
    EXPECT_EQ(program.GetInitialStack()[1], VMValue(L"two words"));
    ASSERT_EQ(program.GetVariables().size(), 3u);
    EXPECT_EQ(program.GetVariables().at(L"A"), VMValue(L"5"));
    EXPECT_EQ(program.GetVariables().at(L"EMPTY"), VMValue(L""));

    // 10, "two words" and A fill the stack of 3, so B is dropped; the words and ADD" read as 0.
    VM machine(static_cast<std::int32_t>(program.GetStackSize()));
    VMValue result;
    ASSERT_TRUE(machine.Execute(program, result));
    EXPECT_EQ(result.GetText(), L"5");

    environment.variables[L"EASY"] = L"1";
    EXPECT_EQ(Listing(VMProgram(node)).front(), L"LOAD") << "the first readable COMMANDS";
}

TEST(VMProgram, AHugeStackSizeCostsNothingUpFront)
{
    Node node(L"PROGRAM");
    node.AddAttribute(Attribute(L"STACK_SIZE", std::wstring(L"2147483647")));
    Node commands(L"COMMANDS");
    commands.GetProperties().emplace_back(L"1 2 ADD RETURN");
    node.AddChild(commands);
    const VMProgram program(node);
    EXPECT_EQ(program.GetStackSize(), 2147483647u);

    VM machine(static_cast<std::int32_t>(program.GetStackSize()));
    EXPECT_EQ(machine.GetCapacity(), 2147483647);
    for (int run = 0; run < 2; ++run) {
        VMValue result;
        ASSERT_TRUE(machine.Execute(program, result));
        EXPECT_EQ(result.GetText(), L"3");
        EXPECT_TRUE(machine.GetStack().empty());
    }
}

TEST(VMProgram, WithoutCommandsEveryRunIsFalse)
{
    Node node(L"PROGRAM");
    Node stack(L"STACK");
    stack.GetProperties().emplace_back(L"1");
    node.AddChild(stack);
    const VMProgram program(node);
    EXPECT_EQ(program.GetStackSize(), VMProgram::kDefaultStackSize);
    VM machine(4);
    EXPECT_FALSE(machine.Run(program));
    EXPECT_EQ(machine.GetStack().size(), 1u) << "the initial stack is still pushed";
}

} // namespace
