#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/foundation/Cml.h"

// Colours are four floats r, g, b, a (nominally 0 to 1). Packed forms are 0xAARRGGBB (ARGB:
// vertex colours and hexadecimal colour texts) and 0xAABBGGRR (ABGR).
namespace Engine {

cml::vector4f MakeColor(float red, float green, float blue, float alpha);

cml::vector4f ColorFromARGB(std::uint32_t argb);
// Components are clamped to [0, 1] and rounded to bytes.
std::uint32_t ColorToARGB(const cml::vector4f& color);
std::uint32_t ColorToABGR(const cml::vector4f& color);

// Reads either text form into color. Hexadecimal ("0xff00ff00") is read as ARGB. The channel
// form ("RGB255Af0.5") is used when the text has one of the letters R, G, B, A and no 'x' or
// 'X': groups of channel letters each followed by a number, in 255ths or, after 'f', as a
// float; channels the text does not name keep their value.
void ParseColor(const std::wstring& text, cml::vector4f& color);
// The hexadecimal form alone, read as an unsigned number (leading blanks and "0x" allowed,
// reading stops at the first other character, no digits give 0, more than 32 bits all bits
// set) in ARGB.
cml::vector4f ColorFromHexText(const std::wstring& text);
// Hexadecimal when every component lies in [0, 1], the channel form otherwise.
std::wstring ColorToText(const cml::vector4f& color);

cml::vector4f MultiplyColors(const cml::vector4f& first, const cml::vector4f& second);
bool ColorsEqual(const cml::vector4f& first, const cml::vector4f& second);
bool ColorsDiffer(const cml::vector4f& first, const cml::vector4f& second);

} // namespace Engine
