// The deformation grids' shared matrix texture on the engine's texture manager: a renderer
// without a device whose textures keep their pixels in memory and that names the formats its
// vertex programs read.

#include "engine/engine/rendering/FFD.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/SharedTexture.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CpuTexture2D.h"
#include "support/CpuTextureManager.h"
#include "support/LogLines.h"
#include "support/NullRenderer.h"
#include "support/ReportingLevels.h"

namespace {

using Engine::FFD;
using Engine::SharedTexture;
using Engine::TextureFormat;
using TestSupport::CpuTexture2D;
using Color = Engine::Texture2D::Color;

// Remembers the rectangle and flags of every first lock.
class LockRecordingTexture final : public CpuTexture2D {
public:
    using CpuTexture2D::CpuTexture2D;
    // The last entry is the newest lock. Tests read its rectangle and flags, or compare the count
    // to see whether an update touched the texture.
    std::vector<std::pair<Rect, Engine::LockFlags::Enumeration>> locks;

protected:
    bool lockImpl(const Rect& rect, Engine::LockFlags::Enumeration flags, std::int16_t level) override
    {
        // Recorded before the base class decides, so a lock that it then refuses is listed as
        // well.
        locks.emplace_back(rect, flags);
        return CpuTexture2D::lockImpl(rect, flags, level);
    }
};

// Makes the textures created through the manager LockRecordingTextures, which is what lets
// TextureOf cast them back.
class LockRecordingManager final : public TestSupport::CpuTextureManager {
public:
    using CpuTextureManager::CpuTextureManager;
    std::shared_ptr<Engine::Texture2D> NewTexture2D() override
    {
        return std::make_shared<LockRecordingTexture>(GetRenderer());
    }
};

class VertexFormatRenderer final : public TestSupport::NullRenderer {
public:
    VertexFormatRenderer()
        : NullRenderer(L"FFD")
    {
        // No device start runs here, so the constructor sets the initialised flag and the manager
        // itself. The manager receives a pointer back to this renderer and is held by it.
        m_initialised = true;
        m_textureManager = std::make_shared<LockRecordingManager>(this);
    }
    bool SupportsVertexTextureFormat(const TextureFormat::Enumeration& format) override
    {
        return vertexFormats.count(format) != 0;
    }
    // A format is readable exactly while it is in this set, so a test changes the renderer's
    // answer by assigning to it. Tests that leave it alone get RG16_F, the preferred of the two.
    std::set<TextureFormat::Enumeration> vertexFormats{TextureFormat::RG16_F, TextureFormat::ARGB32_D};
};

class FFDMatrixTextureTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Engine::MyEngine::Instance().GetDisplay()->InstallRenderer(renderer));
        // The atlas is held globally, so one left over from earlier code is dropped before the
        // test starts.
        FFD::GetSharedMatrixTexture().reset();
    }
    void TearDown() override
    {
        // The atlas hands its texture back to the manager of the installed renderer.
        FFD::GetSharedMatrixTexture().reset();
        // The switch is global as well, and the first test turns it off.
        FFD::GetGlobalParams().useFFD = true;
        Engine::MyEngine::Instance().GetDisplay()->UninstallRenderer(renderer);
    }

    // Null when the atlas has no live texture or one of another class. The atlas hands out a weak
    // pointer, so a caller that keeps the result also keeps an outgrown texture alive.
    static std::shared_ptr<LockRecordingTexture> TextureOf(const SharedTexture& atlas)
    {
        return std::dynamic_pointer_cast<LockRecordingTexture>(atlas.GetTexture().lock());
    }
    // Plain pairs in the atlas's own order, so a test compares sizes and order in one step.
    static std::vector<std::pair<int, int>> SizesOf(const SharedTexture& atlas)
    {
        std::vector<std::pair<int, int>> sizes;
        for (const SharedTexture::Size& size : atlas.GetSizes())
            sizes.emplace_back(size.width, size.height);
        return sizes;
    }
    // The texel (c, r) of the grid's block.
    static Color Texel(const FFD& grid, std::uint32_t c, std::uint32_t r)
    {
        // The grid must hold a block. Its rectangle is read afresh on each call, because a growing
        // atlas may move it. A texture that is gone gives -1 in all channels, a value that none of
        // the expected colours contain.
        const auto& block = *grid.GetMatrixBlock();
        const auto texture = std::dynamic_pointer_cast<CpuTexture2D>(block.texture.lock());
        return texture ? texture->Pixel(block.rect.L + c, block.rect.T + r) : Color(-1.0f, -1.0f, -1.0f, -1.0f);
    }
    // The default tolerance of 0 asks for equal values; the extrapolated points pass 1e-4 to leave
    // room for rounding.
    static void ExpectTexel(const Color& actual, const Color& expected, float tolerance = 0.0f)
    {
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(actual[channel], expected[channel], tolerance) << "channel " << channel;
    }

    std::shared_ptr<VertexFormatRenderer> renderer = std::make_shared<VertexFormatRenderer>();
};

TEST_F(FFDMatrixTextureTest, TakesTheFirstFormatVertexProgramsReadAndTheSquareSizes)
{
    // RG16_F wins when both formats are readable. ARGB8_U is no candidate even when it is
    // readable, so the second row takes ARGB32_D.
    struct Case {
        std::set<TextureFormat::Enumeration> readable;
        TextureFormat::Enumeration format;
    } cases[] = {
        {{TextureFormat::RG16_F, TextureFormat::ARGB32_D}, TextureFormat::RG16_F},
        {{TextureFormat::ARGB32_D, TextureFormat::ARGB8_U}, TextureFormat::ARGB32_D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Without this the second row would reuse the first atlas, which by then also lists 300 x
        // 20.
        FFD::GetSharedMatrixTexture().reset();
        renderer->vertexFormats = c.readable;
        // Readable formats alone are not enough; an atlas has to exist.
        EXPECT_FALSE(FFD::CanUseMatrixTexture());
        ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
        const std::shared_ptr<SharedTexture> shared = FFD::GetSharedMatrixTexture();
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->format, c.format);
        ASSERT_TRUE(TextureOf(*shared));
        // The texture starts at the smallest listed size although 64 x 64 was asked for; the list
        // holds the sizes it may grow to.
        EXPECT_EQ(TextureOf(*shared)->GetUsedSize(), cml::vector2i(16, 16));
        EXPECT_TRUE(shared->GetClear());
        EXPECT_EQ(shared->GetSpacing(), 0);
        // The given size is there already.
        EXPECT_EQ(SizesOf(*shared),
                  (std::vector<std::pair<int, int>>{{16, 16}, {32, 32}, {64, 64}, {128, 128}, {256, 256}}));
        EXPECT_TRUE(FFD::CanUseMatrixTexture());

        // A new size joins the list of the existing atlas. It lands between 64 x 64 and 128 x 128,
        // which agrees with an order by area (4096, 6000, 16384) although its width exceeds 256.
        ASSERT_TRUE(FFD::CreateSharedMatrixTexture(300, 20));
        EXPECT_EQ(FFD::GetSharedMatrixTexture(), shared);
        EXPECT_EQ(SizesOf(*shared),
                  (std::vector<std::pair<int, int>>{{16, 16}, {32, 32}, {64, 64}, {300, 20}, {128, 128}, {256, 256}}));
    }

    // A usable atlas is in place at this point, so the false result comes from the switch.
    FFD::GetGlobalParams().useFFD = false;
    EXPECT_FALSE(FFD::CanUseMatrixTexture());
}

TEST_F(FFDMatrixTextureTest, WithoutAReadableFormatTheErrorIsLoggedAndTheAtlasKept)
{
    TestSupport::AllLogLevels levels;
    renderer->vertexFormats = {TextureFormat::ARGB8_U};
    // Tries both forms of the call, by size and by node. The result tells whether an atlas is
    // there afterwards, not whether a format was found: false without one, true when one is kept.
    // The error is logged either way.
    const auto attempt = [](bool expected) {
        // A new capture for each attempt, so the two lines expected below belong to these two
        // calls.
        Engine::LogCapture capture;
        EXPECT_EQ(FFD::CreateSharedMatrixTexture(64, 64), expected);
        EXPECT_EQ(FFD::CreateSharedMatrixTexture(Engine::XML::Node(L"SHARED_FFD_MATRIX")), expected);
        const std::wstring line = L"Engine::FFD::CreateSharedMatrixTexture Cannot find FFD Matrixtextureformat!";
        EXPECT_EQ(TestSupport::LogMessages(capture), (std::vector<std::wstring>{line, line}));
    };
    attempt(false);
    EXPECT_FALSE(FFD::GetSharedMatrixTexture());
    EXPECT_FALSE(FFD::CanUseMatrixTexture());

    renderer->vertexFormats = {TextureFormat::ARGB32_D};
    ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
    const std::shared_ptr<SharedTexture> shared = FFD::GetSharedMatrixTexture();
    const std::weak_ptr<Engine::Texture2D> texture = shared->GetTexture();
    // No format is readable from here on, yet the atlas made with ARGB32_D has to keep its format
    // and its texture object.
    renderer->vertexFormats.clear();
    attempt(true);
    EXPECT_EQ(FFD::GetSharedMatrixTexture(), shared);
    EXPECT_EQ(shared->format, TextureFormat::ARGB32_D);
    EXPECT_EQ(shared->GetTexture().lock(), texture.lock());
    EXPECT_EQ(shared->GetSizes().size(), 5u);
}

TEST_F(FFDMatrixTextureTest, AnExistingAtlasTakesTheChosenFormatAtOnce)
{
    renderer->vertexFormats = {TextureFormat::ARGB32_D};
    ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
    const std::shared_ptr<SharedTexture> shared = FFD::GetSharedMatrixTexture();
    // Holding the old texture keeps its address taken, so the replacement cannot land there and
    // pass for the same object in the comparison below.
    const std::shared_ptr<Engine::Texture2D> before = shared->GetTexture().lock();

    renderer->vertexFormats = {TextureFormat::RG16_F};
    // The size is listed already, so the format is all that changes. The atlas object stays, and
    // its texture is replaced within the call, not at the next block request.
    ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
    EXPECT_EQ(shared->format, TextureFormat::RG16_F);
    EXPECT_NE(shared->GetTexture().lock(), before);
    EXPECT_EQ(TextureOf(*shared)->GetUsedSize(), cml::vector2i(16, 16));

    // The node form: an atlas of the node's keys, its format replaced, no sizes added.
    FFD::GetSharedMatrixTexture().reset();
    // The node asks for ARGB8_U, which gives way to RG16_F, while its spacing of 1 is kept. The
    // single number 48 becomes the square size 48 x 48, and the five default sizes do not appear.
    Engine::XML::Node node;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(
        node, L"<SHARED_FFD_MATRIX FORMAT=\"ARGB8_U\" SPACING=\"1\"><SIZES>\"|48|\"</SIZES></SHARED_FFD_MATRIX>"));
    ASSERT_TRUE(FFD::CreateSharedMatrixTexture(node));
    const std::shared_ptr<SharedTexture> loaded = FFD::GetSharedMatrixTexture();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->format, TextureFormat::RG16_F);
    EXPECT_EQ(loaded->GetSpacing(), 1);
    EXPECT_EQ(SizesOf(*loaded), (std::vector<std::pair<int, int>>{{48, 48}}));
    EXPECT_TRUE(FFD::CanUseMatrixTexture());
}

TEST_F(FFDMatrixTextureTest, UpdateWritesTheHeaderThePointsAndTheExtrapolatedMargins)
{
    // Four columns of six points, 10 px apart, from (10, 20).
    for (const std::set<TextureFormat::Enumeration>& readable :
         {std::set{TextureFormat::RG16_F}, std::set{TextureFormat::ARGB32_D}}) {
        SCOPED_TRACE(testing::Message() << "format " << *readable.begin());
        FFD::GetSharedMatrixTexture().reset();
        renderer->vertexFormats = readable;
        ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
        // The rectangle spans 30 by 50 px, so four columns and six rows leave 3 and 5 intervals of
        // 10 px each.
        FFD grid(4, 6, Engine::QUAD<float>(Engine::RECTANGLE<float>(10.0f, 20.0f, 40.0f, 70.0f)));
        grid.SetMatrixTexture(FFD::GetSharedMatrixTexture());
        ASSERT_TRUE(grid.GetMatrixBlock());
        const auto& rect = grid.GetMatrixBlock()->rect;
        // A block is three texels wider than the grid, one margin column on the left and two on
        // the right: 4 + 3 = 7. In height it adds a header row, one margin row above and two
        // below: 6 + 4 = 10.
        EXPECT_EQ(rect.R - rect.L, 7u);
        EXPECT_EQ(rect.B - rect.T, 10u);
        // A new grid starts out changed, so its first update writes without a call to SetChanged.
        ASSERT_TRUE(grid.IsChanged());

        grid.UpdateMatrixTexture();
        EXPECT_FALSE(grid.IsChanged());
        const auto texture = TextureOf(*FFD::GetSharedMatrixTexture());
        ASSERT_FALSE(texture->locks.empty());
        // The lock has to cover the block and no more, since other grids may have blocks in the
        // same texture. The two rectangles differ in type, so both are compared as lists of
        // unsigned numbers.
        const Engine::Texture2D::Rect& locked = texture->locks.back().first;
        EXPECT_EQ((std::vector<std::uint32_t>{std::uint32_t(locked.L), std::uint32_t(locked.T),
                                              std::uint32_t(locked.R), std::uint32_t(locked.B)}),
                  (std::vector<std::uint32_t>{rect.L, rect.T, rect.R, rect.B}));
        EXPECT_EQ(texture->locks.back().second, Engine::LockFlags::DISCARD);
        // The update has released its lock; one left open could block later ones.
        EXPECT_EQ(texture->GetLockCount(), 0);

        // The header holds the interval counts, columns - 1 = 3 and rows - 1 = 5, written twice
        // over the four channels. The next texel holds their reciprocals, 1/3 and 0.2.
        ExpectTexel(Texel(grid, 0, 0), Color(3.0f, 5.0f, 3.0f, 5.0f));
        ExpectTexel(Texel(grid, 1, 0), Color(1.0f / 3.0f, 0.2f, 1.0f / 3.0f, 0.2f));
        // Not written: the clear colour.
        ExpectTexel(Texel(grid, 2, 0), Color(0.0f, 0.0f, 0.0f, 0.0f));
        // On a regular lattice the margins continue it: texel (c, r) is point (c - 1, r - 2).
        for (std::uint32_t r = 1; r <= 9; ++r) {
            // Texel (0, 1) is point (-1, -1) at (0, 10), and texel (6, 9) is point (5, 7) at (60,
            // 90), both outside the grid's own points 0 to 3 and 0 to 5.
            for (std::uint32_t c = 0; c <= 6; ++c) {
                SCOPED_TRACE(testing::Message() << "texel " << c << "," << r);
                ExpectTexel(Texel(grid, c, r),
                            Color(10.0f + 10.0f * (float(c) - 1.0f), 20.0f + 10.0f * (float(r) - 2.0f), 0.0f, 1.0f),
                            1e-4f);
            }
        }

        // Corner point (0, 0) moved by (4, 6): the margins next to it follow its slope.
        grid.GetControlPoint(0, 0).current = cml::vector2f(14.0f, 26.0f);
        // Writing to current through the reference is not relied on to mark the grid, and an
        // update of an unchanged grid writes nothing.
        grid.SetChanged(true);
        grid.UpdateMatrixTexture();
        // A margin texel is twice its neighbour towards the grid minus the texel beyond that. The
        // corner (0, 1) comes out the same along either margin: 2 * (18, 22) - (20, 10) and 2 *
        // (8, 32) - (0, 30) are both (16, 34).
        struct Expected {
            std::uint32_t c, r;
            float x, y;
        } moved[] = {
            {1, 2, 14.0f, 26.0f},  // the point
            {0, 2, 8.0f, 32.0f},   // 2 * (14, 26) - (20, 20)
            {1, 1, 18.0f, 22.0f},  // 2 * (14, 26) - (10, 30)
            {0, 1, 16.0f, 34.0f},  // 2 * (18, 22) - (20, 10)
            {2, 1, 20.0f, 10.0f},  // untouched neighbours' margin
        };
        for (const Expected& e : moved) {
            SCOPED_TRACE(testing::Message() << "moved texel " << e.c << "," << e.r);
            ExpectTexel(Texel(grid, e.c, e.r), Color(e.x, e.y, 0.0f, 1.0f), 1e-4f);
        }
    }
}

TEST_F(FFDMatrixTextureTest, TheFlagStaysWhileTheBlockCannotBeWritten)
{
    ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
    FFD loose(3, 3, Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 8.0f, 8.0f)));
    // Without an atlas this grid has no block to write to, so the update has to leave the flag
    // set.
    loose.UpdateMatrixTexture();
    EXPECT_TRUE(loose.IsChanged());

    FFD grid(loose);
    grid.SetMatrixTexture(FFD::GetSharedMatrixTexture());
    const auto texture = TextureOf(*FFD::GetSharedMatrixTexture());
    // Someone else reads the whole texture: the block cannot be locked for writing.
    ASSERT_TRUE(texture->Lock(Engine::Texture2D::Rect(0, 0, 16, 16), Engine::LockFlags::READ, 0));
    // The refused lock must not clear the flag, or the pending points would not reach the texture
    // by a later update.
    grid.UpdateMatrixTexture();
    EXPECT_TRUE(grid.IsChanged());
    ASSERT_TRUE(texture->Unlock(0));
    // 2 is the interval count of a 3 x 3 grid, the first value of its header, so this texel tells
    // whether the block has been written.
    EXPECT_NE(Texel(grid, 0, 0)[0], 2.0f);

    // With the other lock gone the same call succeeds, and the flag that stayed set is what makes
    // it try again.
    grid.UpdateMatrixTexture();
    EXPECT_FALSE(grid.IsChanged());
    EXPECT_EQ(Texel(grid, 0, 0)[0], 2.0f);

    // Written once, an unchanged grid does not lock again.
    const std::size_t locks = texture->locks.size();
    grid.UpdateMatrixTexture();
    EXPECT_EQ(texture->locks.size(), locks);
}

TEST_F(FFDMatrixTextureTest, BlocksFollowTheGridsThatHoldThem)
{
    ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
    const std::shared_ptr<SharedTexture> shared = FFD::GetSharedMatrixTexture();
    auto grid = std::make_unique<FFD>(3, 3, Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 8.0f, 8.0f)));
    grid->SetMatrixTexture(shared);
    // Kept to compare identity later: the same atlas must leave this block in place, while a
    // copied grid must get a different one.
    const auto block = grid->GetMatrixBlock();
    ASSERT_TRUE(block);
    EXPECT_EQ(shared->GetPartCount(), 1u);

    // The atlas it uses already: the same block.
    grid->SetMatrixTexture(shared);
    EXPECT_EQ(grid->GetMatrixBlock(), block);
    EXPECT_EQ(shared->GetPartCount(), 1u);

    {
        // A copy joins the same atlas but takes a block of its own, so the two grids do not write
        // over each other. Its destructor gives that block back, and the count returns from 2 to
        // 1.
        const FFD copy(*grid);
        EXPECT_EQ(copy.GetMatrixTexture(), shared);
        ASSERT_TRUE(copy.GetMatrixBlock());
        EXPECT_NE(copy.GetMatrixBlock(), block);
        EXPECT_EQ(shared->GetPartCount(), 2u);
    }
    EXPECT_EQ(shared->GetPartCount(), 1u);

    // Moving to another atlas hands the first block back.
    const auto other = std::make_shared<SharedTexture>(32, 32, TextureFormat::RG16_F, 0, true, Color(0, 0, 0, 0));
    grid->SetMatrixTexture(other);
    // The local variable block is still in scope here, yet the count drops to 0: it is the grid's
    // move that returns the part, not the end of the last handle.
    EXPECT_EQ(shared->GetPartCount(), 0u);
    EXPECT_EQ(other->GetPartCount(), 1u);
    EXPECT_EQ(grid->GetMatrixTexture(), other);

    // Destroying the grid returns the block to the atlas it uses now, not to the one it started
    // with.
    grid.reset();
    EXPECT_EQ(other->GetPartCount(), 0u);
}

TEST_F(FFDMatrixTextureTest, AGrowingAtlasMovesTheBlockAndTheNextUpdateWritesThere)
{
    ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
    const std::shared_ptr<SharedTexture> shared = FFD::GetSharedMatrixTexture();
    // A 3 x 3 grid takes a block of 6 x 7 texels, which fits the starting texture of 16 x 16.
    FFD first(3, 3, Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 8.0f, 8.0f)));
    first.SetMatrixTexture(shared);
    first.UpdateMatrixTexture();
    // Held across the growth, so the old texture cannot be freed and its address reused before the
    // comparison.
    const auto small = shared->GetTexture().lock();

    // A second 13 x 14 block does not fit beside the first in 16 x 16.
    FFD second(10, 10, Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 9.0f, 9.0f)));
    // Side by side the blocks would need 6 + 13 = 19 columns, and stacked 7 + 14 = 21 rows, both
    // more than 16, so this request makes the atlas grow.
    second.SetMatrixTexture(shared);
    ASSERT_TRUE(second.GetMatrixBlock());
    EXPECT_NE(shared->GetTexture().lock(), small);
    // The first grid's block points to the new texture without any call on that grid.
    EXPECT_EQ(first.GetMatrixBlock()->texture.lock(), shared->GetTexture().lock());

    // The pixels were carried over; a moved point reaches the new place.
    ExpectTexel(Texel(first, 0, 0), Color(2.0f, 2.0f, 2.0f, 2.0f));
    // Point (1, 1) is texel (2, 3) of the block: one margin column lies to its left, and the
    // header and one margin row lie above.
    first.GetControlPoint(1, 1).current = cml::vector2f(5.0f, 3.0f);
    first.SetChanged(true);
    first.UpdateMatrixTexture();
    ExpectTexel(Texel(first, 2, 3), Color(5.0f, 3.0f, 0.0f, 1.0f));
}

} // namespace
