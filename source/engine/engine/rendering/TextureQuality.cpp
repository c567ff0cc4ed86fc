/*
 * Reads a texture's size limits from a node and turns a picture's size into the size to load it
 * at. FitSize sends width and height separately through FitExtent, which merges these limits with
 * the load parameters, then evens out the two scales if asked and finally lifts empty sides to one
 * pixel. Scales are recomputed from the truncated extents, so size and scale agree.
 */
#include "engine/engine/rendering/TextureQuality.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/rendering/internal/SizeLimitKey.h"

namespace Engine {
namespace {

constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();

// n * ratio truncated toward zero, held inside the int range (a ratio above 1 may ask for more
// than an int holds; that is no limit).
std::int32_t RatioTarget(std::int32_t extent, float ratio)
{
    const float target = static_cast<float>(extent) * ratio;
    if (std::isnan(target))
        return extent;
    // A float cannot hold 2147483647, so the bound is 2^31; converting a float outside the int
    // range would be undefined.
    if (target >= 2147483648.0f)
        return kNoLimit;
    if (target <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(target);
}

// The minimum wins over the maximum, and the result never exceeds the extent. Extent 1024 with
// ratio 0.5, minimum 64 and maximum 256 gives target 512, then 256; a minimum of 600 would give
// 600.
std::int32_t FitExtent(std::int32_t extent, const TextureQuality& quality, const TextureLoadParams& params)
{
    const std::int32_t target = params.useSizeRatio ? RatioTarget(extent, params.sizeRatio) : extent;
    std::int32_t lower = params.useMinSize ? std::max(params.minSize, 0) : 0;
    // Switched off, lower becomes kNoLimit, so min(extent, lower) is the extent itself and neither
    // ratio nor maximum can reduce it.
    lower = quality.useMinSize ? std::max(lower, quality.minSize) : kNoLimit;
    std::int32_t upper = params.useMaxSize ? params.maxSize : kNoLimit;
    upper = quality.useMaxSize ? std::min(upper, quality.maxSize) : kNoLimit;
    return std::max(std::min(extent, lower), std::min(target, std::min(extent, upper)));
}

float Scale(std::int32_t fitted, std::int32_t extent)
{
    return extent > 0 ? static_cast<float>(fitted) / static_cast<float>(extent) : 1.0f;
}

// An extent below 1 becomes 1; so does an image file without pixels on that axis.
void KeepOnePixel(std::int32_t& fitted, float& scale, std::int32_t extent)
{
    if (fitted >= 1)
        return;
    fitted = 1;
    scale = extent > 0 ? 1.0f / static_cast<float>(extent) : 1.0f;
}

} // namespace

void TextureQuality::Load(const XML::Node& node)
{
    *this = TextureQuality();
    ReadSizeLimit(node, L"MIN_SIZE", minSize, useMinSize);
    ReadSizeLimit(node, L"MAX_SIZE", maxSize, useMaxSize);
    // Read after the size keys, so these switches override the ones set there.
    node.GetAttribute(useMinSize, L"USE_MIN_SIZE");
    node.GetAttribute(useMaxSize, L"USE_MAX_SIZE");
    node.GetAttribute(keepRatio, L"KEEP_SIZE_VERH");
}

void TextureQuality::FitSize(cml::vector2i& size, cml::vector2f& scale, const TextureLoadParams& params) const
{
    const std::int32_t width = size[0];
    const std::int32_t height = size[1];
    std::int32_t fittedWidth = FitExtent(width, *this, params);
    std::int32_t fittedHeight = FitExtent(height, *this, params);
    float scaleX = Scale(fittedWidth, width);
    float scaleY = Scale(fittedHeight, height);

    // 1024x512 with a maximum of 256 is first fitted to 256x256, scales 0.25 and 0.5; the height
    // then becomes 512 * 0.25 = 128.
    if (keepRatio && scaleX != scaleY) {
        if (scaleY > scaleX) {
            fittedHeight = static_cast<std::int32_t>(static_cast<float>(height) * scaleX);
            scaleY = Scale(fittedHeight, height);
        } else {
            fittedWidth = static_cast<std::int32_t>(static_cast<float>(width) * scaleY);
            scaleX = Scale(fittedWidth, width);
        }
    }
    KeepOnePixel(fittedWidth, scaleX, width);
    KeepOnePixel(fittedHeight, scaleY, height);

    size = cml::vector2i(fittedWidth, fittedHeight);
    scale = cml::vector2f(scaleX, scaleY);
}

} // namespace Engine
