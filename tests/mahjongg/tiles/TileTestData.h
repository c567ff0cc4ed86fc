#pragma once
// Tile sets for the tests: node trees from node file text, and textures of a CPU texture
// manager known by name.

#include <initializer_list>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CpuTextureManager.h"

namespace TileTest {

inline Engine::XML::Node Parse(std::wstring_view text)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text)) << "no root element";
    return node;
}

// A registered 1 x 1 texture per name.
inline void AddTextures(TestSupport::CpuTextureManager& manager, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names) {
        auto texture = std::make_shared<TestSupport::CpuTexture2D>();
        texture->SetName(name);
        texture->Create(1, 1, {});
        EXPECT_TRUE(manager.RegisterTexture(texture));
    }
}

} // namespace TileTest
