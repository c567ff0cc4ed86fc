// The texture atlas on the engine's texture manager: a renderer without a device whose textures
// keep their pixels in memory.

#include "engine/engine/rendering/SharedTexture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/CpuAccess.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/ResourceUsage.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CpuTexture2D.h"
#include "support/CpuTextureManager.h"
#include "support/NullRenderer.h"

namespace {

using Engine::SharedTexture;
using Engine::SharedTexturePart;
using Engine::TextureFormat;
using TestSupport::CpuTexture2D;
using TestSupport::CpuTextureManager;

using Rgba = std::array<float, 4>;

// Right and bottom lie one past the last pixel: a 10 x 10 region at the origin is (0, 0)-(10, 10),
// and its last pixel is (9, 9).
struct Box {
    std::uint32_t left, top, right, bottom;
    bool operator==(const Box&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable corners on failure, so it
// must stay in the namespace of Box.
void PrintTo(const Box& box, std::ostream* out)
{
    *out << "(" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ")";
}

// Copies the place the part has now; a rebuild can write a new rectangle into the same part.
Box BoxOf(const SharedTexturePart& part)
{
    return {part.rect.L, part.rect.T, part.rect.R, part.rect.B};
}

// Supplies the CPU texture manager that the atlas reaches through the engine's display.
class TexturesRenderer final : public TestSupport::NullRenderer {
public:
    TexturesRenderer()
        : NullRenderer(L"Atlas")
    {
        m_initialised = true;
        m_textureManager = std::make_shared<CpuTextureManager>(this);
    }
    // The cast holds because the constructor put a CpuTextureManager there; it must change along
    // with that line.
    CpuTextureManager& Textures() { return static_cast<CpuTextureManager&>(*m_textureManager); }
};

struct ChangeCounter : SigSlot::has_slots {
    int OnChanged()
    {
        ++changes;
        return 0;
    }
    int changes = 0;
};

class SharedTextureTest : public testing::Test {
protected:
    // An atlas is not handed a manager but finds it through the display, so the renderer must be
    // installed before a test makes its atlas.
    void SetUp() override { ASSERT_TRUE(Engine::MyEngine::Instance().GetDisplay()->InstallRenderer(renderer)); }
    void TearDown() override { Engine::MyEngine::Instance().GetDisplay()->UninstallRenderer(renderer); }

    CpuTextureManager& Textures() { return renderer->Textures(); }

    // Gives null when the atlas has no texture or the texture is of another type.
    static std::shared_ptr<CpuTexture2D> TextureOf(const SharedTexture& atlas)
    {
        return std::dynamic_pointer_cast<CpuTexture2D>(atlas.GetTexture().lock());
    }
    // Reports {0, 0} without a texture, so a size check fails with readable numbers instead of
    // crashing.
    static std::array<int, 2> SizeOf(const SharedTexture& atlas)
    {
        const std::shared_ptr<CpuTexture2D> texture = TextureOf(atlas);
        if (!texture)
            return {0, 0};
        return {texture->GetUsedSize()[0], texture->GetUsedSize()[1]};
    }
    // Needs an atlas that has a texture; the pointer is not checked here.
    static Rgba PixelOf(const SharedTexture& atlas, std::uint32_t x, std::uint32_t y)
    {
        const Engine::Texture2D::Color color = TextureOf(atlas)->Pixel(x, y);
        return {color[0], color[1], color[2], color[3]};
    }

    // GoogleTest makes a new fixture for each test, so the texture counters start afresh with it.
    std::shared_ptr<TexturesRenderer> renderer = std::make_shared<TexturesRenderer>();
};

TEST_F(SharedTextureTest, LoadsItsKeysAndStartsWithTheSmallestSize)
{
    Engine::XML::Node node;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(
        node, L"<ATLAS SPACING=\"3\" CLEAR=\"1\" CLEAR_COLOR=\"0xff0000ff\" FORMAT=\"RG16_F\">"
              L"<SIZES>\"|64 64|\"\"|32|\"\"|128 32|\"\"|32 32|\"</SIZES></ATLAS>"));
    SharedTexture atlas(node);

    // Areas 1024, 4096, 4096: the equal areas keep the order in which they came; "32" and
    // "32 32" are one size.
    const std::vector<std::array<int, 2>> sorted = {{32, 32}, {64, 64}, {128, 32}};
    const auto sizes = [&] {
        std::vector<std::array<int, 2>> list;
        for (const SharedTexture::Size& size : atlas.GetSizes())
            list.push_back({size.width, size.height});
        return list;
    };
    EXPECT_EQ(sizes(), sorted);
    // A size that is already listed is not added a second time.
    atlas.AddSize(32, 32);
    EXPECT_EQ(sizes(), sorted);
    // 16 x 256 is also 4096 pixels, so it goes behind the two sizes of that area.
    atlas.AddSize(16, 256);
    EXPECT_EQ(sizes(), (std::vector<std::array<int, 2>>{{32, 32}, {64, 64}, {128, 32}, {16, 256}}));

    EXPECT_EQ(atlas.GetSpacing(), 3);
    EXPECT_EQ(atlas.format, TextureFormat::RG16_F);
    const std::shared_ptr<CpuTexture2D> texture = TextureOf(atlas);
    ASSERT_NE(texture, nullptr);
    // Adding sizes did not move the atlas: it still has the smallest one from the node.
    EXPECT_EQ(SizeOf(atlas), (std::array<int, 2>{32, 32}));
    const Engine::Texture2DInfo& info = texture->GetTextureInfo();
    EXPECT_EQ(info.requestedFormat, TextureFormat::RG16_F);
    EXPECT_EQ(info.usage, Engine::ResourceUsage::GPU_READ | Engine::ResourceUsage::CPU_WRITE |
                              Engine::ResourceUsage::DYNAMIC);
    EXPECT_EQ(info.cpuAccess, Engine::CpuAccess::CPU_WRITE);
    // Cleared with the colour from the node, blue in ARGB.
    EXPECT_EQ(PixelOf(atlas, 31, 31), (Rgba{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Textures().GetUnnamedCount(), 1u);
}

TEST_F(SharedTextureTest, ARegionThatDoesNotFitMovesTheAtlasToTheNextSizeThatHoldsIt)
{
    SharedTexture atlas(64, 64, TextureFormat::ARGB8_U, 0, false, {0.0f, 0.0f, 0.0f, 0.0f});
    atlas.AddSize(128, 128);
    // Connected after construction, so the count covers only what Allocate sets off.
    ChangeCounter counter;
    atlas.Changed.connect(&counter, &ChangeCounter::OnChanged);
    EXPECT_EQ(SizeOf(atlas), (std::array<int, 2>{64, 64}));

    // 64 x 64 is tried again (4096 > 700) and fails by shape; 128 x 128 takes it.
    const std::shared_ptr<SharedTexturePart> part = atlas.Allocate(70, 10);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(BoxOf(*part), (Box{0, 0, 70, 10}));
    EXPECT_EQ(part->texture.lock(), atlas.GetTexture().lock());
    EXPECT_EQ(SizeOf(atlas), (std::array<int, 2>{128, 128}));
    // One signal for the whole move, although two textures were tried.
    EXPECT_EQ(counter.changes, 1);
    // The constructor's 64 x 64, the second try at 64 x 64, and 128 x 128.
    EXPECT_EQ(Textures().newTextureCalls, 3);
    // The tried and the replaced texture are gone from the manager.
    EXPECT_EQ(Textures().GetUnnamedCount(), 1u);
}

TEST_F(SharedTextureTest, SpacingKeepsRegionsApartWithoutARebuild)
{
    // With spacing 2 the first region takes up 10 + 2 = 12 each way and leaves 64 - 12 = 52 on
    // both sides, so the second starts at y = 12 and ends at 22. With -4 taken as 0 it starts at
    // 10.
    struct {
        std::int32_t spacing;
        Box second;
    } cases[] = {
        // 12 x 12 left equal leftovers; the strip below the first region (child0) comes first.
        {2, {0, 12, 10, 22}},
        // A negative spacing would let the regions overlap: it counts as none.
        {-4, {0, 10, 10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        SharedTexture atlas(64, 64, TextureFormat::ARGB8_U, c.spacing, false, {0.0f, 0.0f, 0.0f, 0.0f});
        // Kept for comparison: both regions fit, so the atlas must still have this very texture
        // afterwards.
        const std::shared_ptr<Engine::Texture2D> texture = atlas.GetTexture().lock();
        const std::shared_ptr<SharedTexturePart> first = atlas.Allocate(10, 10);
        const std::shared_ptr<SharedTexturePart> second = atlas.Allocate(10, 10);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(BoxOf(*first), (Box{0, 0, 10, 10}));
        EXPECT_EQ(BoxOf(*second), c.second);
        EXPECT_EQ(atlas.GetTexture().lock(), texture);
        EXPECT_EQ(second->texture.lock(), texture);
        // The spacing must not wrap a width at the end of the range into a small one.
        EXPECT_EQ(atlas.Allocate(0xFFFFFFFFu, 1), nullptr);
        // With spacing 2, 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and seem to fit. The refused
        // request must not leave a part behind either.
        EXPECT_EQ(atlas.GetPartCount(), 2u);
    }
}

TEST_F(SharedTextureTest, ARebuildPacksTheLargestFirstAndCarriesThePixelsOver)
{
    const Engine::Texture2D::Color red(1.0f, 0.0f, 0.0f, 1.0f);
    // Unlike the other atlases here, this one is made with true as its fifth argument, and its
    // clear colour is opaque blue, so red pixels can only come from the fill below.
    SharedTexture atlas(64, 64, TextureFormat::ARGB8_U, 0, true, {0.0f, 0.0f, 1.0f, 1.0f});
    atlas.AddSize(128, 128);
    const std::shared_ptr<SharedTexturePart> small = atlas.Allocate(10, 10);
    ASSERT_NE(small, nullptr);
    const Engine::Texture2D::Rect placed(small->rect.L, small->rect.T, small->rect.R, small->rect.B);
    // Marks the region's pixels, so that they can be found again after the move.
    ASSERT_TRUE(small->texture.lock()->FillRect(red, placed, 0));

    // By area both regions fit 64 x 64 (3600 + 100 of 4096), but beside 60 x 60 only strips 4 wide
    // are left, too narrow for the 10 x 10 region. The atlas has to move to 128 x 128.
    const std::shared_ptr<SharedTexturePart> large = atlas.Allocate(60, 60);
    ASSERT_NE(large, nullptr);
    ASSERT_EQ(SizeOf(atlas), (std::array<int, 2>{128, 128}));
    // The larger region gets the origin although it was asked for later; the small one gives up
    // its place there.
    EXPECT_EQ(BoxOf(*large), (Box{0, 0, 60, 60}));
    // Leftovers of 68 x 68: the strip below the large region comes first.
    EXPECT_EQ(BoxOf(*small), (Box{0, 60, 10, 70}));
    // The caller's part is updated in place, so a rectangle or texture read before an Allocate may
    // be out of date after it.
    EXPECT_EQ(small->texture.lock(), atlas.GetTexture().lock());

    // Opposite corners of the small region's new place, (0, 60) and (9, 69), show that the whole
    // square came along.
    EXPECT_EQ(PixelOf(atlas, 0, 60), (Rgba{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(PixelOf(atlas, 9, 69), (Rgba{1.0f, 0.0f, 0.0f, 1.0f}));
    // The new region and the rest hold the clear colour.
    EXPECT_EQ(PixelOf(atlas, 0, 0), (Rgba{0.0f, 0.0f, 1.0f, 1.0f}));
    // One pixel to the right of the moved region: the copy must not spill over its edge.
    EXPECT_EQ(PixelOf(atlas, 10, 60), (Rgba{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(PixelOf(atlas, 127, 127), (Rgba{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(SharedTextureTest, ReleasingTheLastRegionFallsBackToTheSmallestSize)
{
    SharedTexture atlas(64, 64, TextureFormat::ARGB8_U, 0, false, {0.0f, 0.0f, 0.0f, 0.0f});
    atlas.AddSize(128, 128);
    // 100 x 100 does not fit into 64 x 64, so the atlas has to grow.
    const std::shared_ptr<SharedTexturePart> part = atlas.Allocate(100, 100);
    ASSERT_EQ(SizeOf(atlas), (std::array<int, 2>{128, 128}));

    // A region is known by its object, not by its contents: a copy with the same rectangle and
    // texture releases nothing.
    atlas.Release(std::make_shared<SharedTexturePart>(*part));
    EXPECT_EQ(SizeOf(atlas), (std::array<int, 2>{128, 128}));
    atlas.Release(part);
    // With no regions left the atlas goes back to its smallest size, and the large texture leaves
    // the manager.
    EXPECT_EQ(SizeOf(atlas), (std::array<int, 2>{64, 64}));
    EXPECT_EQ(atlas.GetPartCount(), 0u);
    EXPECT_EQ(Textures().GetUnnamedCount(), 1u);
}

TEST_F(SharedTextureTest, ARequestNoSizeHoldsChangesNothing)
{
    // 100 x 100 is 10000 pixels, more than the 4096 of the largest size, so no texture is made. 70
    // x 10 is 700, and with the kept 64 still below 32 x 64 = 2048, so both sizes are tried and
    // fail on the width of 70.
    struct {
        const char* name;
        std::uint32_t width, height;
        int texturesMade;
    } cases[] = {
        {"by area", 100, 100, 0},
        // Small enough by area, too wide by shape: each size is tried once.
        {"by shape", 70, 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SharedTexture atlas(64, 64, TextureFormat::ARGB8_U, 0, false, {0.0f, 0.0f, 0.0f, 0.0f});
        atlas.AddSize(32, 64);
        const std::shared_ptr<SharedTexturePart> kept = atlas.Allocate(8, 8);
        const std::shared_ptr<Engine::Texture2D> texture = atlas.GetTexture().lock();
        ChangeCounter counter;
        atlas.Changed.connect(&counter, &ChangeCounter::OnChanged);
        // Taken after the atlas and its first region exist, so only the textures made for the
        // refused request count.
        const int madeBefore = Textures().newTextureCalls;

        EXPECT_EQ(atlas.Allocate(c.width, c.height), nullptr);
        // The trial textures are thrown away; the atlas, its region and the listeners must notice
        // nothing of the attempt.
        EXPECT_EQ(atlas.GetTexture().lock(), texture);
        EXPECT_EQ(atlas.GetPartCount(), 1u);
        EXPECT_EQ(BoxOf(*kept), (Box{0, 0, 8, 8}));
        EXPECT_EQ(kept->texture.lock(), texture);
        EXPECT_EQ(counter.changes, 0);
        EXPECT_EQ(Textures().newTextureCalls - madeBefore, c.texturesMade);
        EXPECT_EQ(Textures().GetUnnamedCount(), 1u);
    }
}

TEST_F(SharedTextureTest, ATextureThatCannotBeMadeEndsTheRebuildWithoutTryingLargerSizes)
{
    // The memory textures refuse more than 2^25 pixels.
    SharedTexture atlas(64, 64, TextureFormat::ARGB8_U, 0, false, {0.0f, 0.0f, 0.0f, 0.0f});
    // 8192 x 8192 is 2^26 pixels and already over the limit, and 16384 x 16384 is 2^28.
    atlas.AddSize(8192, 8192);
    atlas.AddSize(16384, 16384);
    const std::shared_ptr<Engine::Texture2D> texture = atlas.GetTexture().lock();

    EXPECT_EQ(atlas.Allocate(70, 10), nullptr);
    // 64 x 64 again, then 8192 x 8192, which fails; 16384 x 16384 is never asked for.
    EXPECT_EQ(Textures().newTextureCalls, 3);
    // The failed rebuild leaves the old texture in use.
    EXPECT_EQ(atlas.GetTexture().lock(), texture);
    EXPECT_EQ(Textures().GetUnnamedCount(), 1u);
}

TEST_F(SharedTextureTest, WithoutATextureManagerRegionsWaitUnplacedAndDestructionIsQuiet)
{
    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    // The fixture still holds the renderer, so the same object can be installed again further
    // down.
    display.UninstallRenderer(renderer);
    std::shared_ptr<Engine::Texture2D> held;
    {
        SharedTexture atlas(64, 64, TextureFormat::ARGB8_U, 0, false, {0.0f, 0.0f, 0.0f, 0.0f});
        EXPECT_TRUE(atlas.GetTexture().expired());
        // The region gets its rectangle at once, but its texture pointer stays empty until there
        // is a manager to make one.
        const std::shared_ptr<SharedTexturePart> part = atlas.Allocate(10, 20);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(BoxOf(*part), (Box{0, 0, 10, 20}));
        EXPECT_TRUE(part->texture.expired());

        ASSERT_TRUE(display.InstallRenderer(renderer));
        // Rebuilding after the renderer is back makes the texture and gives it to the waiting
        // region, whose rectangle stays the same.
        ASSERT_TRUE(atlas.Rebuild(0));
        EXPECT_EQ(part->texture.lock(), atlas.GetTexture().lock());
        EXPECT_EQ(BoxOf(*part), (Box{0, 0, 10, 20}));

        held = atlas.GetTexture().lock();
        // The renderer goes before the atlas does, so the atlas's destructor finds no texture
        // manager.
        display.UninstallRenderer(renderer);
    }
    // The engine had no texture manager to give the texture back to.
    EXPECT_EQ(Textures().GetUnnamedCount(), 1u);
    // Installed again so that TearDown uninstalls the renderer from the same state as in the other
    // tests.
    display.InstallRenderer(renderer);
}

TEST_F(SharedTextureTest, DestructionGivesTheTextureBackAndItsRegionsLoseIt)
{
    // Declared outside the block so that the region outlives its atlas.
    std::shared_ptr<SharedTexturePart> part;
    {
        SharedTexture atlas(64, 64, TextureFormat::ARGB8_U, 0, false, {0.0f, 0.0f, 0.0f, 0.0f});
        part = atlas.Allocate(10, 10);
        ASSERT_FALSE(part->texture.expired());
        EXPECT_EQ(Textures().GetUnnamedCount(), 1u);
    }
    // The destructor took the texture out of the manager; the region holds only a weak pointer, so
    // it does not keep the texture alive.
    EXPECT_EQ(Textures().GetUnnamedCount(), 0u);
    EXPECT_TRUE(part->texture.expired());
}

} // namespace
