#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/foundation/VMInstruction.h"
#include "engine/engine/foundation/VMTokenType.h"

namespace Engine {

// An entry of a value script's code, of its stack or of its variables. Values travel as text:
// a number is written with six significant digits ("0.5", "3", "1.23457e+06", "inf", "nan")
// and read back from the text on every use, so precision is lost between steps on purpose.
//
// Reading, after leading white space:
// - a number takes the longest leading decimal floating-point form (sign, digits, point,
//   exponent), or a sign and "inf" or "nan"; anything else reads as 0;
// - an integer takes the leading sign and digits only ("3.7" is 3, "1e+06" is 1), saturated to
//   32 bits; anything else reads as 0;
// - a truth value is the integer read so, true unless 0 ("1", "2" and "-1" are true; "0.5",
//   "no" and the empty text are false).
class VMValue {
public:
    // Empty, kind ERROR_TYPE.
    VMValue() = default;
    // Values, kind VALUE_TYPE.
    explicit VMValue(std::wstring text);
    explicit VMValue(const wchar_t* text);
    explicit VMValue(double number);
    explicit VMValue(std::int32_t number);
    explicit VMValue(std::uint32_t number);
    // Empty text, kind INST_TYPE.
    static VMValue Instruction(VMInstruction::Enumeration opcode);

    // Each makes the entry a value (kind VALUE_TYPE, opcode 0).
    void SetText(std::wstring text);
    void SetDouble(double number);
    // The float as a wide stream writes it by default: six significant digits.
    void SetFloat(float number);
    void SetInt(std::int32_t number);
    void SetUnsigned(std::uint32_t number);
    void SetBool(bool flag);

    const std::wstring& GetText() const { return m_text; }
    double GetDouble() const;
    std::int32_t GetInt() const;
    bool GetBool() const;

    VMInstruction::Enumeration GetOpcode() const { return m_opcode; }
    VMTokenType::Enumeration GetKind() const { return m_kind; }
    bool IsInstruction() const { return m_kind == VMTokenType::INST_TYPE; }
    bool IsInstruction(VMInstruction::Enumeration opcode) const { return IsInstruction() && m_opcode == opcode; }

    bool operator==(const VMValue& other) const = default;

private:
    void MakeValue();

    std::wstring m_text;
    VMInstruction::Enumeration m_opcode = VMInstruction::NULL_INST;
    VMTokenType::Enumeration m_kind = VMTokenType::ERROR_TYPE;
};

} // namespace Engine
