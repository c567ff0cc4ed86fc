#include "engine/engine/foundation/VMProgram.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/VMRandomizer.h"

namespace Engine {
namespace {

constexpr std::wstring_view kStaticRandom = L"STATIC_RAND";

// The rest of a STATIC_RAND literal: no number, one bound above 0, or two bounds.
VMValue StaticRandom(std::wstring_view parameters)
{
    const std::vector<std::wstring> numbers = SplitString(parameters, L' ');
    MyMath::RandomizerKISS& randomizer = GetVMRandomizer();
    if (numbers.empty())
        return VMValue(randomizer.Next());
    if (numbers.size() == 1)
        return VMValue(randomizer.RandomRange(0.0, VMValue(numbers[0]).GetDouble()));
    return VMValue(randomizer.RandomRange(VMValue(numbers[0]).GetDouble(), VMValue(numbers[1]).GetDouble()));
}

bool TakesOperand(const VMValue& entry)
{
    return entry.IsInstruction(VMInstruction::LOAD) || entry.IsInstruction(VMInstruction::PUSH_VAR)
        || entry.IsInstruction(VMInstruction::POP_VAR);
}

} // namespace

VMProgram::VMProgram(const XML::Node& node)
{
    if (const XML::Node* commands = node.GetChild(L"COMMANDS")) {
        std::wstring text;
        for (const XML::Property& line : commands->GetProperties()) {
            text += line.GetText();
            text += L' ';
        }
        Compile(text);
    }
    if (const XML::Node* stack = node.GetChild(L"STACK")) {
        for (const XML::Property& value : stack->GetProperties())
            m_initialStack.emplace_back(value.GetText());
    }
    for (const XML::Node* variable : node.GetChildren(L"VARIABLE")) {
        std::wstring name;
        if (!variable->GetAttribute(name, L"VAR"))
            continue;
        std::wstring value;
        variable->GetAttribute(value, L"VALUE");
        m_variables[name] = VMValue(std::move(value));
    }
    node.GetAttribute(m_stackSize, L"STACK_SIZE");
}

void VMProgram::Compile(std::wstring_view text)
{
    // A piece that opens a quote without closing it gathers the following pieces, one blank
    // between each, until a piece ends with the closing quote.
    std::wstring quoted;
    bool inQuote = false;
    for (const std::wstring& piece : SplitString(text, L' ')) {
        const bool closes = piece.back() == L'"';
        if (inQuote) {
            quoted += L' ';
            quoted.append(piece, 0, closes ? piece.size() - 1 : piece.size());
            if (closes) {
                CompileToken(quoted);
                inQuote = false;
            }
        } else if (piece.front() != L'"') {
            CompileToken(piece);
        } else if (piece.size() == 1) {
            CompileToken(std::wstring());
        } else if (closes) {
            CompileToken(piece.substr(1, piece.size() - 2));
        } else {
            quoted.assign(piece, 1);
            inQuote = true;
        }
    }
    if (inQuote)
        CompileToken(quoted);
}

void VMProgram::CompileToken(const std::wstring& token)
{
    const EnumNameToValue& instructions = VMInstruction::NameToValue();
    if (const auto instruction = instructions.find(token); instruction != instructions.end()) {
        m_code.push_back(VMValue::Instruction(static_cast<VMInstruction::Enumeration>(instruction->second)));
        return;
    }
    if (m_code.empty() || !TakesOperand(m_code.back()))
        m_code.push_back(VMValue::Instruction(VMInstruction::LOAD));
    if (token.starts_with(kStaticRandom))
        m_code.push_back(StaticRandom(std::wstring_view(token).substr(kStaticRandom.size())));
    else
        m_code.emplace_back(token);
}

} // namespace Engine
