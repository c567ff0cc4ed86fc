/*
 * Builds, loads and compares the settings that spread a texture over a sprite. Load overlays a
 * node's attributes on the values already present, so a caller constructs the object with its
 * defaults first and may then load over them. The helpers share one pattern: look the attribute
 * up, and write the field only when it exists.
 */
#include "engine/engine/rendering/SpriteDrawParams.h"

#include <span>

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"

namespace Engine {
namespace {

// Size is deduced from the target vector, so the same helper fills two or four floats from a
// space-separated list and cannot run past the field.
template <int Size>
void ReadFloats(const XML::Node& node, const wchar_t* key, cml::vector<float, cml::fixed<Size>>& values)
{
    if (const XML::Attribute* attribute = node.FindAttribute(key))
        XML::ValueList(attribute->GetText(), L' ').GetFloats(std::span<float>(values.data(), Size), true);
}

void ReadColor(const XML::Node& node, const wchar_t* key, cml::vector4f& color)
{
    if (const XML::Attribute* attribute = node.FindAttribute(key))
        ParseColor(attribute->GetText(), color);
}

// Flags supplies the names to parse. The parsed value replaces the old one instead of being
// merged: a field holding USE_COUNT (8) that reads "MIRROR" becomes 1, not 9.
template <class Flags>
void ReadFlags(const XML::Node& node, const wchar_t* key, std::int32_t& flags)
{
    if (const XML::Attribute* attribute = node.FindAttribute(key))
        flags = Flags::FlagsFromString(attribute->GetText());
}

} // namespace

SpriteDrawParams::SpriteDrawParams(const cml::vector4f& colorKey, std::int32_t drawTypeX, std::int32_t drawTypeY,
                                   const cml::vector2f& number, const cml::vector4f& numberFrames,
                                   const cml::vector4f& ffdParams, std::int32_t scaleOptions,
                                   const cml::vector2f& userScale, const cml::vector2i& subdivide,
                                   const cml::vector4f& userParams)
    : drawTypeX(drawTypeX)
    , drawTypeY(drawTypeY)
    , number(number)
    , numberFrames(numberFrames)
    , colorKey(colorKey)
    , ffdParams(ffdParams)
    , userParams(userParams)
    , scaleOptions(scaleOptions)
    , userScale(userScale)
    , subdivide(subdivide)
{
}

void SpriteDrawParams::Load(const XML::Node& node)
{
    ReadColor(node, L"COLORKEY", colorKey);
    ReadFloats(node, L"NUMBER", number);
    ReadFloats(node, L"NUMBER_FRAMES", numberFrames);
    ReadFloats(node, L"FFDPARAMS", ffdParams);
    ReadFloats(node, L"USERPARAMS", userParams);
    // Writes the same field as USERPARAMS and comes after it, so the colour wins when a node has
    // both. Swapping the two lines would reverse that.
    ReadColor(node, L"USERPARAMS_COLOR", userParams);
    ReadFlags<SpriteDrawType>(node, L"DRAWTYPE_X", drawTypeX);
    ReadFlags<SpriteDrawType>(node, L"DRAWTYPE_Y", drawTypeY);
    ReadFlags<SpriteScaleOptions>(node, L"SCALE_OPTIONS", scaleOptions);
    ReadFloats(node, L"USERSCALE", userScale);
    // A single value serves both axes: "4" is 4 by 4.
    if (const XML::Attribute* attribute = node.FindAttribute(L"SUBDIVIDE"))
        XML::ValueList(attribute->GetText(), L' ').GetInts(std::span<std::int32_t>(subdivide.data(), 2), false);
}

// Floats are compared without tolerance, so values that differ only by rounding count as
// different, and a NaN in a field makes an object unequal even to itself.
bool SpriteDrawParams::operator==(const SpriteDrawParams& other) const
{
    return drawTypeX == other.drawTypeX && drawTypeY == other.drawTypeY && number == other.number &&
           numberFrames == other.numberFrames && colorKey == other.colorKey && ffdParams == other.ffdParams &&
           userParams == other.userParams && scaleOptions == other.scaleOptions && userScale == other.userScale;
}

} // namespace Engine
