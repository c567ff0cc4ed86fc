#include "engine/engine/rendering/BinPacker.h"

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/error.h"
#include "support/CpuTexture2D.h"

namespace {

using Packer = Engine::BinPacker<std::uint32_t>;
using PackerNode = Packer::Node;

struct Box {
    std::uint32_t left, top, right, bottom;
    bool operator==(const Box&) const = default;
};

Box BoxOf(const PackerNode& node)
{
    return {node.left, node.top, node.right, node.bottom};
}

void PrintTo(const Box& box, std::ostream* out)
{
    *out << "(" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ")";
}

TEST(BinPacker, SplitsTheLeafAlongTheWiderLeftover)
{
    struct {
        const char* name;
        Box leaf;
        std::uint32_t width, height;
        Box child0, child1;
    } cases[] = {
        // Leftover 70 wide, 40 high: the full-height strip lies right of the region.
        {"wider", {0, 0, 100, 50}, 30, 10, {0, 10, 30, 50}, {30, 0, 100, 50}},
        // Leftover 40 wide, 70 high: the full-width strip lies below the region.
        {"higher", {0, 0, 50, 100}, 10, 30, {10, 0, 50, 30}, {0, 30, 50, 100}},
        {"equal leftovers count as wider", {0, 0, 64, 64}, 12, 12, {0, 12, 12, 64}, {12, 0, 64, 64}},
        {"exact fit leaves two empty leaves", {0, 0, 20, 10}, 20, 10, {0, 10, 20, 10}, {20, 0, 20, 10}},
        {"away from the origin", {5, 7, 105, 57}, 30, 10, {5, 17, 35, 57}, {35, 7, 105, 57}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Object owner;
        Packer packer(c.leaf.left, c.leaf.top, c.leaf.right, c.leaf.bottom, owner);
        const std::shared_ptr<PackerNode> region = packer.Insert(c.width, c.height);
        ASSERT_EQ(region, packer.GetRoot());
        EXPECT_EQ(BoxOf(*region), (Box{c.leaf.left, c.leaf.top, c.leaf.left + c.width, c.leaf.top + c.height}));
        ASSERT_TRUE(region->child0 && region->child1);
        EXPECT_EQ(BoxOf(*region->child0), c.child0);
        EXPECT_EQ(BoxOf(*region->child1), c.child1);
    }
}

TEST(BinPacker, TakesTheFirstLeafThatFitsChild0First)
{
    Engine::Object owner;
    Packer packer(0, 0, 64, 64, owner);
    // The first 12 x 12 leaves a 12-wide strip below it (child0) and the rest on the right.
    EXPECT_EQ(BoxOf(*packer.Insert(12, 12)), (Box{0, 0, 12, 12}));
    EXPECT_EQ(BoxOf(*packer.Insert(12, 12)), (Box{0, 12, 12, 24}));
    // Too wide for the strip below: the strip on the right takes it.
    EXPECT_EQ(BoxOf(*packer.Insert(40, 10)), (Box{12, 0, 52, 10}));
    // Back in the strip below, under the second region.
    EXPECT_EQ(BoxOf(*packer.Insert(12, 40)), (Box{0, 24, 12, 64}));
    // The strip below is full, and the 12 x 10 leftover right of the wide region (its child0)
    // is too low: the strip under the wide region takes it.
    EXPECT_EQ(BoxOf(*packer.Insert(12, 12)), (Box{12, 10, 24, 22}));
}

TEST(BinPacker, RefusesWhatNoLeafHoldsAndLeavesTheTreeAlone)
{
    Engine::Object owner;
    Packer packer(0, 0, 64, 32, owner);
    EXPECT_EQ(packer.Insert(65, 1), nullptr);
    EXPECT_EQ(packer.Insert(1, 33), nullptr);
    EXPECT_FALSE(packer.GetRoot()->child0 || packer.GetRoot()->child1);

    ASSERT_NE(packer.Insert(64, 32), nullptr);
    EXPECT_EQ(packer.Insert(1, 1), nullptr);
    // The empty leaves of an exact fit still take an empty region.
    EXPECT_NE(packer.Insert(0, 0), nullptr);
}

TEST(BinPacker, HangsOnItsTextureOnceAndACopyOfTheTextureSharesTheTree)
{
    TestSupport::CpuTexture2D texture;
    texture.AddComponent(std::make_unique<Packer>(0, 0, 32, 32, texture));
    try {
        texture.AddComponent(std::make_unique<Packer>(0, 0, 8, 8, texture));
        ADD_FAILURE() << "a second packer was taken";
    } catch (const Engine::error& failure) {
        EXPECT_EQ(failure.message, L"Component \"class Engine::BinPacker<unsigned long>\" already exists!");
    }

    TestSupport::CpuTexture2D copy(texture);
    Packer* copied = copy.GetComponent<Packer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(&copied->GetOwner(), &copy);
    EXPECT_EQ(copied->GetRoot(), texture.GetComponent<Packer>()->GetRoot());

    // A region taken through either packer is taken for both.
    ASSERT_NE(copied->Insert(32, 16), nullptr);
    EXPECT_EQ(BoxOf(*texture.GetComponent<Packer>()->Insert(32, 16)), (Box{0, 16, 32, 32}));
    EXPECT_EQ(copied->Insert(1, 1), nullptr);
}

} // namespace
