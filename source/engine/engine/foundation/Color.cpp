#include "engine/engine/foundation/Color.h"

#include <cmath>
#include <cwchar>
#include <sstream>

#include <fmt/xchar.h>

namespace Engine {

namespace {

constexpr float kByteToUnit = 0.003921569f; // nearest float to 1 / 255
constexpr wchar_t kChannelLetters[] = L"RGBA";

std::uint32_t ToByte(float component)
{
    if (component >= 1.0f)
        return 255;
    if (component <= 0.0f)
        return 0;
    return static_cast<std::uint32_t>(component * 255.0f + 0.5f);
}

int ChannelIndex(wchar_t letter)
{
    switch (letter) {
    case L'R':
        return 0;
    case L'G':
        return 1;
    case L'B':
        return 2;
    case L'A':
        return 3;
    default:
        return -1;
    }
}

bool IsChannelForm(const std::wstring& text)
{
    return text.find_first_of(L"RGBA") != std::wstring::npos && text.find_first_of(L"xX") == std::wstring::npos;
}

// One group of the channel form: the channels named, whether 'f' marked a float, and the
// characters after the letters.
struct ChannelGroup {
    bool channels[4] = {};
    bool isFloat = false;
    std::wstring number;

    bool Empty() const { return !(channels[0] || channels[1] || channels[2] || channels[3]); }

    void ApplyTo(cml::vector4f& color) const
    {
        std::wistringstream stream(number);
        float value = 0.0f;
        if (!(stream >> value))
            value = 0.0f;
        if (!isFloat)
            value /= 255.0f;
        for (int i = 0; i < 4; ++i) {
            if (channels[i])
                color[i] = value;
        }
    }
};

void ParseChannels(const std::wstring& text, cml::vector4f& color)
{
    ChannelGroup group;
    for (const wchar_t character : text) {
        const int channel = ChannelIndex(character);
        if (channel >= 0) {
            // A letter after a number starts the next group.
            if (!group.number.empty()) {
                group.ApplyTo(color);
                group = ChannelGroup();
            }
            group.channels[channel] = true;
        } else if (group.Empty()) {
            continue; // before the first channel letter
        } else if (character == L'f' && group.number.empty() && !group.isFloat) {
            group.isFloat = true;
        } else {
            group.number += character;
        }
    }
    // Letters at the end with no number change nothing.
    if (!group.Empty() && !group.number.empty())
        group.ApplyTo(color);
}

void AppendChannelValue(std::wstring& text, float value)
{
    const float scaled = value * 255.0f;
    if (value >= 0.0f && value <= 1.0f && scaled == std::floor(scaled))
        fmt::format_to(std::back_inserter(text), L"{}", static_cast<int>(scaled));
    else
        fmt::format_to(std::back_inserter(text), L"f{:.6g}", value);
}

} // namespace

cml::vector4f MakeColor(float red, float green, float blue, float alpha)
{
    return {red, green, blue, alpha};
}

cml::vector4f ColorFromARGB(std::uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) * kByteToUnit, static_cast<float>((argb >> 8) & 0xFF) * kByteToUnit,
            static_cast<float>(argb & 0xFF) * kByteToUnit, static_cast<float>(argb >> 24) * kByteToUnit};
}

std::uint32_t ColorToARGB(const cml::vector4f& color)
{
    return ToByte(color[3]) << 24 | ToByte(color[0]) << 16 | ToByte(color[1]) << 8 | ToByte(color[2]);
}

std::uint32_t ColorToABGR(const cml::vector4f& color)
{
    return ToByte(color[3]) << 24 | ToByte(color[2]) << 16 | ToByte(color[1]) << 8 | ToByte(color[0]);
}

void ParseColor(const std::wstring& text, cml::vector4f& color)
{
    if (IsChannelForm(text)) {
        ParseChannels(text, color);
        return;
    }
    color = ColorFromHexText(text);
}

cml::vector4f ColorFromHexText(const std::wstring& text)
{
    // Values beyond 32 bits saturate, as a 32-bit unsigned conversion would.
    const unsigned long long value = std::wcstoull(text.c_str(), nullptr, 16);
    return ColorFromARGB(value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value));
}

std::wstring ColorToText(const cml::vector4f& color)
{
    bool allUnit = true;
    for (int i = 0; i < 4; ++i)
        allUnit = allUnit && color[i] >= 0.0f && color[i] <= 1.0f;
    if (allUnit)
        return fmt::format(L"0x{:x}", ColorToARGB(color));

    // Each channel once, together with the later channels of exactly the same value.
    std::wstring text;
    bool written[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (written[i])
            continue;
        text += kChannelLetters[i];
        for (int later = i + 1; later < 4; ++later) {
            if (!written[later] && color[later] == color[i]) {
                text += kChannelLetters[later];
                written[later] = true;
            }
        }
        AppendChannelValue(text, color[i]);
    }
    return text;
}

cml::vector4f MultiplyColors(const cml::vector4f& first, const cml::vector4f& second)
{
    return {first[0] * second[0], first[1] * second[1], first[2] * second[2], first[3] * second[3]};
}

bool ColorsEqual(const cml::vector4f& first, const cml::vector4f& second)
{
    return first == second;
}

bool ColorsDiffer(const cml::vector4f& first, const cml::vector4f& second)
{
    return !(first == second);
}

} // namespace Engine
