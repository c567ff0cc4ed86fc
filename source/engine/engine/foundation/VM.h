#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/engine/foundation/VMValue.h"

namespace Engine {

class VMProgram;

// The stack machine that runs value scripts. Every run starts afresh from the program's
// variables and initial stack; afterwards the machine's variables hold what the run left there,
// for the host to read, until the next run.
//
// Nothing fails loudly: a value pushed onto the full stack is dropped, a pop from the empty
// stack gives an empty value (kind ERROR_TYPE), and a run that ends without RETURN (the code
// runs out, a value stands where an instruction belongs, LOAD, PUSH_VAR or POP_VAR lack their
// operand, or an IF or ELSE finds no match) returns false.
//
// READ_ENV_VARIABLE and SET_ENV_VARIABLE use the process's environment lookup
// (IEnvironmentLookup.h); without one a read gives the name itself and a write is dropped.
class VM {
public:
    // The stack's fixed capacity; below 0 counts as 0. Slots are made as values are pushed, so
    // a large capacity costs nothing up front.
    explicit VM(std::int32_t capacity);

    // Runs the program; true when RETURN ended the run. The returned value is dropped.
    bool Run(const VMProgram& program);
    // Runs the program; when RETURN ends the run, result takes the value it popped and the
    // answer is true.
    bool Execute(const VMProgram& program, VMValue& result);

    void Push(VMValue value);
    VMValue Pop();

    // The values on the stack, bottom first.
    std::span<const VMValue> GetStack() const { return {m_stack.data(), static_cast<std::size_t>(m_top)}; }
    std::map<std::wstring, VMValue>& GetVariables() { return m_variables; }
    const std::map<std::wstring, VMValue>& GetVariables() const { return m_variables; }
    std::int32_t GetCapacity() const { return m_capacity; }

    // A variable's text read by TextToFloat (StringUtils.h): a variable the run never set, or
    // one that holds no number, reads as 0.
    float GetVariableAsFloat(const std::wstring& name) const;
    // Nothing for a variable that is not there or holds no number (ReadFloat), so that a host
    // can tell a program's missing output from a 0.
    std::optional<float> FindVariableAsFloat(const std::wstring& name) const;

private:
    void Reset(const VMProgram& program);

    std::vector<VMValue> m_stack;
    std::map<std::wstring, VMValue> m_variables;
    std::int32_t m_top = 0;
    std::int32_t m_capacity;
};

} // namespace Engine
