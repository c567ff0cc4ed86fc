#pragma once

#include <cstdint>
#include <limits>

#include "engine/engine/rendering/BaseTextureInfo.h"

namespace Engine {

// What a 2D texture is created with: its size, and the size of the image it was made from.
// INT_MAX stands for "not given".
class Texture2DInfo : public BaseTextureInfo {
public:
    static constexpr std::int32_t kUnset = std::numeric_limits<std::int32_t>::max();

    Texture2DInfo() = default;
    explicit Texture2DInfo(const XML::Node& node);

    // The base keys, then "WIDTH" and "HEIGHT" where they are given and differ from the image's.
    void Save(XML::Node& node) const override;
    // The base keys, then "SIZE" (width and height), then "WIDTH" and "HEIGHT", each overriding.
    void Load(const XML::Node& node) override;

    std::int32_t width = kUnset;
    std::int32_t height = kUnset;
    std::int32_t imageWidth = kUnset;
    std::int32_t imageHeight = kUnset;
};

} // namespace Engine
