#include "engine/engine/foundation/VM.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/IEnvironmentLookup.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/VMProgram.h"
#include "engine/engine/foundation/VMRandomizer.h"

namespace Engine {
namespace {

// The double nearest 3.14159265359 / 180, which scripts have always converted with.
constexpr double kRadiansPerDegree = 0.017453292519944444;
constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// The ELSE or ENDIF that a false IF at ifPos jumps to, skipping nested IF ... ENDIF pairs.
std::size_t FindFalseIfTarget(const std::vector<VMValue>& code, std::size_t ifPos)
{
    int depth = 1;
    for (std::size_t pos = ifPos + 1; pos < code.size(); ++pos) {
        if (!code[pos].IsInstruction())
            continue;
        switch (code[pos].GetOpcode()) {
        case VMInstruction::IF:
            ++depth;
            break;
        case VMInstruction::ELSE:
            if (depth == 1)
                return pos;
            break;
        case VMInstruction::ENDIF:
            if (depth == 1)
                return pos;
            --depth;
            break;
        default:
            break;
        }
    }
    return kNoMatch;
}

// The ENDIF that closes the ELSE at elsePos.
std::size_t FindEndIf(const std::vector<VMValue>& code, std::size_t elsePos)
{
    int depth = 0;
    for (std::size_t pos = elsePos + 1; pos < code.size(); ++pos) {
        if (!code[pos].IsInstruction())
            continue;
        if (code[pos].GetOpcode() == VMInstruction::IF) {
            ++depth;
        } else if (code[pos].GetOpcode() == VMInstruction::ENDIF) {
            if (depth == 0)
                return pos;
            --depth;
        }
    }
    return kNoMatch;
}

} // namespace

// The stack grows as values arrive: a script's "STACK_SIZE" may claim billions of slots, while a
// run can push no more values than its code and initial stack hold.
VM::VM(std::int32_t capacity)
    : m_capacity(std::max(capacity, 0))
{
}

bool VM::Run(const VMProgram& program)
{
    VMValue result;
    return Execute(program, result);
}

void VM::Push(VMValue value)
{
    if (m_top >= m_capacity)
        return;
    const auto slot = static_cast<std::size_t>(m_top++);
    if (slot < m_stack.size())
        m_stack[slot] = std::move(value);
    else
        m_stack.push_back(std::move(value));
}

VMValue VM::Pop()
{
    if (m_top == 0)
        return VMValue();
    return std::move(m_stack[static_cast<std::size_t>(--m_top)]);
}

void VM::Reset(const VMProgram& program)
{
    m_top = 0;
    // Keeps the memory of earlier runs.
    m_stack.clear();
    m_variables = program.GetVariables();
    for (const VMValue& value : program.GetInitialStack())
        Push(value);
}

// Results are written into the first popped value, so its text buffer is reused.
bool VM::Execute(const VMProgram& program, VMValue& result)
{
    Reset(program);
    const std::vector<VMValue>& code = program.GetCode();

    const auto unary = [this](auto operation) {
        VMValue a = Pop();
        a.SetDouble(operation(a.GetDouble()));
        Push(std::move(a));
    };
    const auto binary = [this](auto operation) {
        VMValue a = Pop();
        const VMValue b = Pop();
        a.SetDouble(operation(a.GetDouble(), b.GetDouble()));
        Push(std::move(a));
    };
    const auto compare = [this](auto predicate) {
        VMValue a = Pop();
        const VMValue b = Pop();
        a.SetBool(predicate(a.GetDouble(), b.GetDouble()));
        Push(std::move(a));
    };
    const auto test = [this](auto predicate) {
        VMValue a = Pop();
        a.SetBool(predicate(a.GetDouble()));
        Push(std::move(a));
    };

    std::size_t pos = 0;
    while (pos < code.size()) {
        const VMValue& entry = code[pos];
        if (!entry.IsInstruction())
            return false;
        std::size_t next = pos + 1;
        switch (entry.GetOpcode()) {
        case VMInstruction::NULL_INST:
        case VMInstruction::ENDIF:
            break;
        case VMInstruction::ADD:
            binary([](double a, double b) { return b + a; });
            break;
        case VMInstruction::SUBSTRACT:
            binary([](double a, double b) { return a - b; });
            break;
        case VMInstruction::MULTIPLY:
            binary([](double a, double b) { return b * a; });
            break;
        case VMInstruction::DIVIDE:
            binary([](double a, double b) { return a / b; });
            break;
        case VMInstruction::MOD:
            binary([](double a, double b) { return a - b * std::trunc(a / b); });
            break;
        case VMInstruction::SIN:
            unary([](double a) { return std::sin(a); });
            break;
        case VMInstruction::COS:
            unary([](double a) { return std::cos(a); });
            break;
        case VMInstruction::TAN:
            unary([](double a) { return std::tan(a); });
            break;
        case VMInstruction::ASIN:
            unary([](double a) { return std::asin(a); });
            break;
        case VMInstruction::ACOS:
            unary([](double a) { return std::acos(a); });
            break;
        case VMInstruction::ATAN:
            unary([](double a) { return std::atan(a); });
            break;
        case VMInstruction::TO_RAD:
            unary([](double a) { return a * kRadiansPerDegree; });
            break;
        case VMInstruction::TO_DEG:
            unary([](double a) { return a / kRadiansPerDegree; });
            break;
        case VMInstruction::RETURN:
            result = Pop();
            return true;
        case VMInstruction::LOAD:
            if (next == code.size())
                return false;
            Push(code[next++]);
            break;
        case VMInstruction::IF:
            if (!Pop().GetBool()) {
                const std::size_t target = FindFalseIfTarget(code, pos);
                if (target == kNoMatch)
                    return false;
                next = target + 1;
            }
            break;
        case VMInstruction::ELSE: {
            const std::size_t target = FindEndIf(code, pos);
            if (target == kNoMatch)
                return false;
            next = target + 1;
            break;
        }
        case VMInstruction::READ_ENV_VARIABLE: {
            VMValue a = Pop();
            std::wstring text;
            const IEnvironmentLookup* environment = GetEnvironmentLookup();
            if (environment == nullptr)
                text = a.GetText();
            else if (!environment->GetText(a.GetText(), text))
                text = environment->ExpandTextMacros(a.GetText());
            a.SetText(std::move(text));
            Push(std::move(a));
            break;
        }
        case VMInstruction::SET_ENV_VARIABLE: {
            const VMValue a = Pop();
            const VMValue b = Pop();
            if (IEnvironmentLookup* environment = GetEnvironmentLookup())
                environment->SetVariable(a.GetText(), b.GetText());
            break;
        }
        case VMInstruction::NOT: {
            VMValue a = Pop();
            a.SetBool(!a.GetBool());
            Push(std::move(a));
            break;
        }
        case VMInstruction::OR:
        case VMInstruction::AND: {
            // Short-circuit: a decisive first operand leaves the second on the stack.
            const bool decisive = entry.GetOpcode() == VMInstruction::OR;
            VMValue a = Pop();
            if (a.GetBool() == decisive) {
                a.SetBool(decisive);
                Push(std::move(a));
            } else {
                VMValue b = Pop();
                b.SetBool(b.GetBool());
                Push(std::move(b));
            }
            break;
        }
        case VMInstruction::RAND:
            binary([](double a, double b) { return GetVMRandomizer().RandomRange(a, b); });
            break;
        case VMInstruction::TO_INT: {
            VMValue a = Pop();
            a.SetInt(a.GetInt());
            Push(std::move(a));
            break;
        }
        case VMInstruction::INC:
            unary([](double a) { return a + 1; });
            break;
        case VMInstruction::DEC:
            unary([](double a) { return a - 1; });
            break;
        case VMInstruction::PUSH_VAR: {
            VMValue a = Pop();
            if (next == code.size())
                return false;
            m_variables[code[next++].GetText()] = std::move(a);
            break;
        }
        case VMInstruction::POP_VAR:
            if (next == code.size())
                return false;
            Push(m_variables[code[next++].GetText()]);
            break;
        case VMInstruction::LERP: {
            VMValue a = Pop();
            const double from = a.GetDouble();
            const double to = Pop().GetDouble();
            const double t = Pop().GetDouble();
            a.SetDouble((to - from) * t + from);
            Push(std::move(a));
            break;
        }
        case VMInstruction::GREATER:
            compare([](double a, double b) { return a > b; });
            break;
        case VMInstruction::SMALLER:
            compare([](double a, double b) { return a < b; });
            break;
        case VMInstruction::EQUAL: {
            VMValue a = Pop();
            const VMValue b = Pop();
            a.SetBool(a.GetText() == b.GetText());
            Push(std::move(a));
            break;
        }
        case VMInstruction::GREATER_0:
            test([](double a) { return a > 0; });
            break;
        case VMInstruction::SMALLER_0:
            test([](double a) { return a < 0; });
            break;
        case VMInstruction::IS_ZERO:
            test([](double a) { return a == 0; });
            break;
        default:
            return false;
        }
        pos = next;
    }
    return false;
}

float VM::GetVariableAsFloat(const std::wstring& name) const
{
    return FindVariableAsFloat(name).value_or(0.0f);
}

std::optional<float> VM::FindVariableAsFloat(const std::wstring& name) const
{
    const auto found = m_variables.find(name);
    if (found == m_variables.end())
        return std::nullopt;
    return ReadFloat(found->second.GetText());
}

} // namespace Engine
