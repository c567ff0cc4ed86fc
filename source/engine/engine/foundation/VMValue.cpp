#include "engine/engine/foundation/VMValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace Engine {
namespace {

// The characters a wide stream skips before a number.
bool IsSpace(wchar_t character)
{
    return character == L' ' || (character >= L'\t' && character <= L'\r');
}

bool IsDigit(wchar_t character)
{
    return character >= L'0' && character <= L'9';
}

std::size_t SkipSpace(std::wstring_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    return pos;
}

// Where the digits of a decimal form begin and end, to judge a form that lies beyond double.
struct DecimalForm {
    std::string digits; // sign left out: from_chars takes no '+'
    std::size_t integerDigits = 0;
    std::int64_t exponent = 0;
};

// The overflowing form is infinite, the underflowing one zero: the position of the first
// significant digit relative to the point, plus the exponent, tells which.
double OutOfRange(const DecimalForm& form)
{
    std::int64_t magnitude = form.exponent;
    const std::size_t firstSignificant = form.digits.find_first_not_of("0.");
    if (firstSignificant < form.integerDigits)
        magnitude += static_cast<std::int64_t>(form.integerDigits - firstSignificant);
    else
        magnitude -= static_cast<std::int64_t>(firstSignificant - form.integerDigits - 1);
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

double ReadNumber(std::wstring_view text)
{
    std::size_t pos = SkipSpace(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-'))
        negative = text[pos++] == L'-';
    const std::wstring_view rest = text.substr(pos);
    if (rest.starts_with(L"inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (rest.starts_with(L"nan"))
        return std::numeric_limits<double>::quiet_NaN();

    DecimalForm form;
    const auto takeDigits = [&] {
        std::size_t count = 0;
        for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++count)
            form.digits.push_back(static_cast<char>(text[pos]));
        return count;
    };
    form.integerDigits = takeDigits();
    std::size_t fractionDigits = 0;
    if (pos < text.size() && text[pos] == L'.') {
        form.digits.push_back('.');
        ++pos;
        fractionDigits = takeDigits();
    }
    if (form.integerDigits + fractionDigits == 0)
        return 0.0;
    // An exponent counts only with at least one digit ("2e" is 2).
    if (pos < text.size() && (text[pos] == L'e' || text[pos] == L'E')) {
        std::size_t exponentPos = pos + 1;
        bool negativeExponent = false;
        if (exponentPos < text.size() && (text[exponentPos] == L'+' || text[exponentPos] == L'-'))
            negativeExponent = text[exponentPos++] == L'-';
        if (exponentPos < text.size() && IsDigit(text[exponentPos])) {
            form.digits.push_back('e');
            if (negativeExponent)
                form.digits.push_back('-');
            const std::size_t exponentStart = form.digits.size();
            pos = exponentPos;
            takeDigits();
            constexpr std::int64_t kExponentLimit = 1'000'000;
            for (std::size_t i = exponentStart; i < form.digits.size() && form.exponent < kExponentLimit; ++i)
                form.exponent = form.exponent * 10 + (form.digits[i] - '0');
            if (negativeExponent)
                form.exponent = -form.exponent;
        }
    }

    double value = 0.0;
    const char* begin = form.digits.data();
    const char* end = begin + form.digits.size();
    if (std::from_chars(begin, end, value, std::chars_format::general).ec == std::errc::result_out_of_range)
        value = OutOfRange(form);
    return negative ? -value : value;
}

std::int32_t ReadInt(std::wstring_view text)
{
    std::size_t pos = SkipSpace(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-'))
        negative = text[pos++] == L'-';
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; pos < text.size() && IsDigit(text[pos]) && magnitude <= kLimit; ++pos)
        magnitude = magnitude * 10 + (text[pos] - L'0');
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// printf's "%g", as a wide stream writes a double by default; every NaN is written "nan".
void WriteNumber(double number, std::wstring& text)
{
    if (std::isnan(number)) {
        text = L"nan";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 6);
    text.assign(buffer, result.ptr);
}

} // namespace

VMValue::VMValue(std::wstring text)
    : m_text(std::move(text))
    , m_kind(VMTokenType::VALUE_TYPE)
{
}

VMValue::VMValue(const wchar_t* text)
    : VMValue(std::wstring(text != nullptr ? text : L""))
{
}

VMValue::VMValue(double number)
    : m_kind(VMTokenType::VALUE_TYPE)
{
    WriteNumber(number, m_text);
}

VMValue::VMValue(std::int32_t number)
    : m_text(std::to_wstring(number))
    , m_kind(VMTokenType::VALUE_TYPE)
{
}

VMValue::VMValue(std::uint32_t number)
    : m_text(std::to_wstring(number))
    , m_kind(VMTokenType::VALUE_TYPE)
{
}

VMValue VMValue::Instruction(VMInstruction::Enumeration opcode)
{
    VMValue entry;
    entry.m_opcode = opcode;
    entry.m_kind = VMTokenType::INST_TYPE;
    return entry;
}

void VMValue::SetText(std::wstring text)
{
    m_text = std::move(text);
    MakeValue();
}

// The setters write into the existing text, so a value reused for a result keeps its buffer.
void VMValue::SetDouble(double number)
{
    WriteNumber(number, m_text);
    MakeValue();
}

void VMValue::SetFloat(float number)
{
    SetDouble(static_cast<double>(number));
}

void VMValue::SetInt(std::int32_t number)
{
    char buffer[16];
    m_text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
    MakeValue();
}

void VMValue::SetUnsigned(std::uint32_t number)
{
    char buffer[16];
    m_text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
    MakeValue();
}

void VMValue::SetBool(bool flag)
{
    m_text.assign(1, flag ? L'1' : L'0');
    MakeValue();
}

double VMValue::GetDouble() const
{
    return ReadNumber(m_text);
}

std::int32_t VMValue::GetInt() const
{
    return ReadInt(m_text);
}

bool VMValue::GetBool() const
{
    return ReadInt(m_text) != 0;
}

void VMValue::MakeValue()
{
    m_opcode = VMInstruction::NULL_INST;
    m_kind = VMTokenType::VALUE_TYPE;
}

} // namespace Engine
