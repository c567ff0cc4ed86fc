#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/foundation/VMValue.h"

namespace Engine {

namespace XML {
class Node;
}

// A value script, compiled once from its text into code for Engine::VM.
//
// The text is split at blanks only. A word that names an instruction (exactly, as
// Engine::VMInstruction writes it) is that instruction; any other word is a value, pushed by an
// implicit LOAD unless it is the operand of LOAD, PUSH_VAR or POP_VAR. Double quotes join words
// into one value ("two words"); they do not make an instruction name a value. A value that begins
// with "STATIC_RAND" becomes a random number at compile time: "STATIC_RAND" alone the generator's
// next raw output, "STATIC_RAND 10" (or STATIC_RAND10) a number between 0 and 10, "STATIC_RAND 5 2"
// one between 2 and 5.
//
// Hosts write their inputs into the variables before each run; every run starts from them and
// from the initial stack.
class VMProgram {
public:
    static constexpr std::uint32_t kDefaultStackSize = 16;

    // An empty program: every run returns false.
    VMProgram() = default;
    // Readable children only: the first "COMMANDS" (its text values joined by blanks and
    // compiled), the first "STACK" (each text value a value of the initial stack) and every
    // "VARIABLE" ("VAR" names it, "VALUE" gives its text; later ones win, ones without "VAR" are
    // skipped); the node's attribute "STACK_SIZE" (default 16).
    explicit VMProgram(const XML::Node& node);

    // Appends the text's code.
    void Compile(std::wstring_view text);
    // Appends one token's code.
    void CompileToken(const std::wstring& token);

    const std::vector<VMValue>& GetCode() const { return m_code; }
    std::map<std::wstring, VMValue>& GetVariables() { return m_variables; }
    const std::map<std::wstring, VMValue>& GetVariables() const { return m_variables; }
    void SetVariable(const std::wstring& name, VMValue value) { m_variables[name] = std::move(value); }
    std::vector<VMValue>& GetInitialStack() { return m_initialStack; }
    const std::vector<VMValue>& GetInitialStack() const { return m_initialStack; }
    std::uint32_t GetStackSize() const { return m_stackSize; }

private:
    std::vector<VMValue> m_code;
    std::map<std::wstring, VMValue> m_variables;
    std::vector<VMValue> m_initialStack;
    std::uint32_t m_stackSize = kDefaultStackSize;
};

} // namespace Engine
