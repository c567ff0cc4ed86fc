/*
 * Checks the part of the sprite interface that does not depend on a back-end, through a sprite
 * that records instead of drawing. A requested SpriteParam is combined with the draw options and
 * the defaults into the effective parameters, and the batch is flushed when those change. Quads
 * and triangles are broken down into triangles, and a textured sprite into pieces, which the
 * recorder collects. The last group covers the default textures a sprite makes when it is
 * initialised and gives back when it is destroyed.
 */
#include "engine/engine/rendering/ISprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/SpriteBatchFlags.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "support/RecordingSprite.h"

namespace {

using cml::vector2f;
using cml::vector2i;
using cml::vector4f;
using Engine::SpriteOptions;
using Engine::SpriteParam;
using Flags = Engine::SpriteBatchFlags;
using TestSupport::RecordingSprite;

// Sort off, cull off, batching on, colour only off, alpha channel on, extra colour off.
constexpr std::uint32_t kDefaultSwitches = Flags::FORCE_NO_SORT_TEXTURE | Flags::FORCE_NO_CULL_SPRITES |
                                           Flags::FORCE_BATCHING | Flags::FORCE_NO_DRAW_COLOR_ONLY |
                                           Flags::FORCE_ALPHA_CHANNEL | Flags::FORCE_NO_USE_EXTRA_COLOR;
const vector4f kWhiteRGBA(1, 1, 1, 1);

// Sprite modes are a process-wide switch; every test starts and ends with them enabled.
class SpriteInterface : public testing::Test {
protected:
    SpriteInterface() { Engine::DisableSpriteModes(false); }
    ~SpriteInterface() override { Engine::DisableSpriteModes(false); }

    RecordingSprite sprite;
};

// Each switch has an "on" bit and a "no" bit. Resolving leaves one of the two set for each switch,
// so the expected values below always swap a bit for its opposite.
TEST_F(SpriteInterface, RequestBitsWinOverOptionsWhichWinOverDefaults)
{
    struct Case {
        const char* name;
        std::uint32_t request;
        std::uint32_t options;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"defaults", 0, 0, kDefaultSwitches},
        {"the request turns batching off against the options", Flags::FORCE_NO_BATCHING, Flags::FORCE_BATCHING,
         (kDefaultSwitches & ~Flags::FORCE_BATCHING) | Flags::FORCE_NO_BATCHING},
        {"the options turn sorting on", 0, Flags::FORCE_SORT_TEXTURE,
         (kDefaultSwitches & ~Flags::FORCE_NO_SORT_TEXTURE) | Flags::FORCE_SORT_TEXTURE},
        {"on wins over off in one request", Flags::FORCE_CULL_SPRITES | Flags::FORCE_NO_CULL_SPRITES, 0,
         (kDefaultSwitches & ~Flags::FORCE_NO_CULL_SPRITES) | Flags::FORCE_CULL_SPRITES},
        {"the request's off beats the options' on", Flags::FORCE_NO_ALPHA_CHANNEL, Flags::FORCE_ALPHA_CHANNEL,
         (kDefaultSwitches & ~Flags::FORCE_ALPHA_CHANNEL) | Flags::FORCE_NO_ALPHA_CHANNEL},
        {"colour only and extra colour from the options", 0,
         Flags::FORCE_DRAW_COLOR_ONLY | Flags::FORCE_USE_EXTRA_COLOR,
         Flags::FORCE_NO_SORT_TEXTURE | Flags::FORCE_NO_CULL_SPRITES | Flags::FORCE_BATCHING |
             Flags::FORCE_DRAW_COLOR_ONLY | Flags::FORCE_ALPHA_CHANNEL | Flags::FORCE_USE_EXTRA_COLOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpriteParam resolved =
            Engine::ISprite::ResolveSpriteParam(SpriteParam(c.request, 0, kWhiteRGBA), SpriteOptions(c.options, 0, kWhiteRGBA));
        // Compared as a whole, so a switch that changes without being asked to is noticed too.
        EXPECT_EQ(resolved.flags, c.expected);
    }
    const SpriteParam coloured = Engine::ISprite::ResolveSpriteParam(
        SpriteParam(0, 2, vector4f(1, 1, 1, 1)), SpriteOptions(0, 0, vector4f(0.5f, 0.5f, 0.5f, 1)));
    // The colours are multiplied, 1 x 0.5 here, while the mode 2 comes from the request.
    EXPECT_EQ(coloured.extraColor, vector4f(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(coloured.mode, 2);
}

TEST_F(SpriteInterface, SetSpriteParamFlushesAndStoresOnlyWhatChangesTheEffectiveParameters)
{
    const SpriteParam first(Flags::FORCE_NO_BATCHING, 0, kWhiteRGBA);
    // The setter returns the request that was in force before, here the empty initial one, so a
    // caller can put it back later.
    EXPECT_EQ(sprite.SetSpriteParam(first).flags, 0u);
    EXPECT_EQ(sprite.flushes, 1);
    EXPECT_EQ(sprite.parameterUpdates, 1);
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().flags,
              (kDefaultSwitches & ~Flags::FORCE_BATCHING) | Flags::FORCE_NO_BATCHING);

    // Resolves to the same: neither flushed nor stored.
    const SpriteParam same(Flags::FORCE_NO_BATCHING | Flags::FORCE_NO_SORT_TEXTURE, 0, kWhiteRGBA);
    // No sorting is already the default, so naming it changes nothing in effect. The returned and
    // the stored request are both still the first one.
    EXPECT_EQ(sprite.SetSpriteParam(same).flags, first.flags);
    EXPECT_EQ(sprite.GetSpriteParam().flags, first.flags);
    EXPECT_EQ(sprite.flushes, 1);
    EXPECT_EQ(sprite.parameterUpdates, 1);

    // The new request replaces the old one entirely: its flags are 0, so the earlier
    // FORCE_NO_BATCHING is gone from the stored request.
    sprite.SetSpriteParam(SpriteParam(0, 0, vector4f(1, 0, 0, 1)));
    EXPECT_EQ(sprite.flushes, 2);
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().extraColor, vector4f(1, 0, 0, 1));
    EXPECT_EQ(sprite.GetSpriteParam().flags, 0u);
}

TEST_F(SpriteInterface, ModeAndColourSetters)
{
    sprite.SetSpriteParam(SpriteParam(Flags::FORCE_CULL_SPRITES, 0, kWhiteRGBA));
    // Returns the mode before the call and changes nothing else in the request: the cull flag set
    // above is still there.
    EXPECT_EQ(sprite.SetParamMode(3), 0);
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, 3);
    EXPECT_EQ(sprite.GetSpriteParam().flags, std::uint32_t(Flags::FORCE_CULL_SPRITES));
    const int flushes = sprite.flushes;
    // Setting the mode it already has returns that mode and does not flush.
    EXPECT_EQ(sprite.SetParamMode(3), 3);
    EXPECT_EQ(sprite.flushes, flushes);

    EXPECT_EQ(sprite.SetExtraColor(vector4f(0, 1, 0, 1)), kWhiteRGBA);
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().extraColor, vector4f(0, 1, 0, 1));
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, 3);
    EXPECT_EQ(sprite.SetExtraColor(vector4f(0, 1, 0, 1)), vector4f(0, 1, 0, 1));
    // Two calls but one flush, since the second asks for the colour already in force.
    EXPECT_EQ(sprite.flushes, flushes + 1);
}

TEST_F(SpriteInterface, WithSpriteModesDisabledEveryModeIsZero)
{
    Engine::DisableSpriteModes();
    // The mode is dropped when the object is built, and by SetMode as well, so no later step has
    // to look at the switch for these.
    EXPECT_EQ(SpriteParam(0, 5, kWhiteRGBA).mode, 0);
    EXPECT_EQ(SpriteOptions(0, 5, kWhiteRGBA).mode, 0);
    SpriteParam param;
    param.SetMode(7);
    EXPECT_EQ(param.mode, 0);

    sprite.SetSpriteParam(SpriteParam());
    const int flushes = sprite.flushes;
    // Mode 1 becomes 0, which is already in force, so nothing is flushed.
    EXPECT_EQ(sprite.SetParamMode(1), 0);
    EXPECT_EQ(sprite.flushes, flushes);
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, 0);
}

TEST_F(SpriteInterface, DrawOptionsReapplyTheRequestWhenFlagsOrModeChange)
{
    sprite.SetSpriteParam(SpriteParam());
    // The stored request is resolved again with the new options, so a change of options takes
    // effect without another SetSpriteParam.
    sprite.SetDrawOptions(SpriteOptions(Flags::FORCE_NO_ALPHA_CHANNEL, 0, kWhiteRGBA));
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().flags & Flags::FORCE_NO_ALPHA_CHANNEL,
              std::uint32_t(Flags::FORCE_NO_ALPHA_CHANNEL));
    // The colour alone waits for the next parameter change.
    sprite.SetDrawOptions(SpriteOptions(Flags::FORCE_NO_ALPHA_CHANNEL, 0, vector4f(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().extraColor, kWhiteRGBA);
    // Any parameter change resolves everything again and picks up the waiting colour: (1, 1, 1,
    // 0.5) times (0.5, 0.5, 0.5, 1) gives 0.5 in each component.
    sprite.SetExtraColor(vector4f(1, 1, 1, 0.5f));
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().extraColor, vector4f(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST_F(SpriteInterface, SetSpriteParamIsBracketedForTheGraphicsDebugger)
{
    struct Profiler : Engine::GraphicsDebugProfiler {
        void BeginEvent(const std::wstring& name) override { events.push_back(name); }
        void EndEvent() override { events.push_back(L"end"); }
        void SetLabel(const std::wstring&) override {}
        std::vector<std::wstring> events;
    } profiler;
    Engine::GraphicsDebugProfiler::Slot& slot = Engine::GraphicsDebugProfiler::Global();
    slot.profiler = &profiler;
    // The profiler is set but not enabled, so this call must leave no event. The next one changes
    // no parameters and is still marked.
    sprite.SetSpriteParam(SpriteParam());
    slot.enabled = true;
    sprite.SetSpriteParam(SpriteParam());
    // The slot is global and the profiler a local of this test, so it is unhooked before the test
    // ends.
    slot.enabled = false;
    slot.profiler = nullptr;
    EXPECT_EQ(profiler.events, (std::vector<std::wstring>{L"ISprite::SetSpriteParam()", L"end"}));
}

Engine::SpriteVertex At(float x, float y)
{
    Engine::SpriteVertex vertex;
    vertex.position = vector2f(x, y);
    return vertex;
}

TEST_F(SpriteInterface, QuadsAndTrianglesAreSplitIntoTriangles)
{
    Engine::SpriteQuad quad;
    quad.topLeft = At(0, 0);
    quad.topRight = At(8, 0);
    quad.bottomLeft = At(0, 8);
    quad.bottomRight = At(8, 8);

    // Level 0 means no subdivision: two triangles that share the bottom-right corner, the second
    // closing at the bottom-left.
    EXPECT_TRUE(sprite.DrawQuad(quad, 0));
    ASSERT_EQ(sprite.triangles.size(), 2u);
    EXPECT_EQ(sprite.triangles[0].c.position, vector2f(8, 8));
    EXPECT_EQ(sprite.triangles[1].b.position, vector2f(8, 8));
    EXPECT_EQ(sprite.triangles[1].c.position, vector2f(0, 8));

    struct Case {
        unsigned levels;
        std::size_t quadTriangles;
    };
    // Each level cuts a triangle into four, so a quad gives 2 x 4^levels: 8, 32 and 128.
    for (const Case& c : {Case{1, 8}, Case{2, 32}, Case{3, 128}}) {
        SCOPED_TRACE(c.levels);
        sprite.triangles.clear();
        sprite.DrawQuad(quad, c.levels);
        EXPECT_EQ(sprite.triangles.size(), c.quadTriangles);
    }

    sprite.triangles.clear();
    Engine::SpriteTriangle triangle{At(0, 0), At(4, 0), At(0, 4), {}};
    EXPECT_TRUE(sprite.DrawTriangle(triangle, 1));
    ASSERT_EQ(sprite.triangles.size(), 4u);
    // The last quarter is the middle one: (ab, bc, ca).
    EXPECT_EQ(sprite.triangles[3].a.position, vector2f(2, 0));
    EXPECT_EQ(sprite.triangles[3].b.position, vector2f(2, 2));
    EXPECT_EQ(sprite.triangles[3].c.position, vector2f(0, 2));

    sprite.triangles.clear();
    EXPECT_TRUE(sprite.DrawQuads({quad, quad}, 0));
    EXPECT_TRUE(sprite.DrawTriangles({triangle, triangle}, 0));
    // Two triangles for each of the two quads and one for each of the two triangles.
    EXPECT_EQ(sprite.triangles.size(), 6u);

    // The recorder still stores what it is given but reports failure. Two levels give 4 x 4 = 16
    // more triangles, so a failing quarter turns the result false without stopping the rest.
    sprite.addResult = false;
    EXPECT_FALSE(sprite.DrawTriangleSubdivided(triangle.a, triangle.b, triangle.c, triangle.texture, 2));
    EXPECT_EQ(sprite.triangles.size(), 6u + 16u) << "every quarter is drawn whatever the others report";
}

TEST_F(SpriteInterface, DrawSpriteAddsEveryPiece)
{
    auto texture = std::make_shared<TestSupport::CpuTexture2D>();
    texture->Create(10, 10, {});
    // The sprite is laid out by count, three across and one down, which gives three pieces.
    const Engine::SpriteDrawParams params(kWhiteRGBA, Engine::SpriteDrawType::USE_COUNT, 0, vector2f(3, 1),
                                          vector4f(0, 0, 0, 0), vector4f(0, 0, 0, 0), 0, vector2f(1, 1),
                                          vector2i(1, 1), vector4f(0, 0, 0, 0));
    const Engine::SpritePlacement placement(vector2f(0, 0), vector2f(30, 10), 0.0f, vector2f(0, 0), 0);

    EXPECT_TRUE(sprite.DrawSprite(texture, placement, params));
    EXPECT_EQ(sprite.sprites.size(), 3u);

    const Engine::RECTANGLE<float> half(0, 0, 5, 10);
    // The count still decides the number, so three more pieces are added; each shows the left half
    // of the texture, hence the right edge at 5.
    EXPECT_TRUE(sprite.DrawSprite(texture, placement, params, &half));
    ASSERT_EQ(sprite.sprites.size(), 6u);
    EXPECT_EQ(sprite.sprites[5].texRect.R, 5.0f);

    // One piece that cannot be added is enough to make the whole call report failure.
    sprite.addResult = false;
    EXPECT_FALSE(sprite.DrawSprite(texture, placement, params));

    // Cleared so that the checks below see only what the calls without a usable texture add.
    sprite.sprites.clear();
    texture.reset();
    EXPECT_FALSE(sprite.DrawSprite(std::weak_ptr<Engine::Texture2D>(), placement, params));
    EXPECT_TRUE(sprite.sprites.empty());

    // A texture that is not made yet has an empty rectangle: nothing to draw, and no endless
    // tiling of it either.
    const auto unmade = std::make_shared<TestSupport::CpuTexture2D>();
    EXPECT_FALSE(sprite.DrawSprite(unmade, placement, params));
    EXPECT_TRUE(sprite.sprites.empty());
}

class DefaultTextures : public testing::Test {
protected:
    TestSupport::SpriteRenderer renderer;
    // Refers to the renderer's sprite, so it must come after the renderer. DropSprite ends its
    // life, and it may not be used from then on.
    RecordingSprite& sprite = renderer.Sprite();

    // Finds a texture by its order of creation and throws if there are fewer. The returned pointer
    // keeps the texture alive, so it must not be held where a test expects the texture to be gone.
    std::shared_ptr<TestSupport::CpuUserTexture2D> Made(std::size_t i)
    {
        return renderer.Textures().made.at(i).lock();
    }
};

TEST_F(DefaultTextures, LinePointAndCheckerboard)
{
    ASSERT_TRUE(sprite.InitDefaultTextures());
    EXPECT_TRUE(sprite.IsInitialised());
    // The order matters to the indices below: line, then point, then checkerboard.
    ASSERT_EQ(renderer.Textures().made.size(), 3u);
    const auto line = Made(0);
    const auto point = Made(1);
    const auto checkers = Made(2);
    EXPECT_EQ(sprite.GetLineTexture().lock(), line);
    EXPECT_EQ(sprite.GetPointTexture().lock(), point);
    EXPECT_EQ(sprite.GetSubstituteTexture().lock(), checkers);
    EXPECT_EQ(line->GetUsedSize(), vector2i(16, 16));
    EXPECT_EQ(point->GetUsedSize(), vector2i(32, 32));
    EXPECT_EQ(checkers->GetUsedSize(), vector2i(32, 32));

    const TestSupport::CpuTexture2D::Color white(1, 1, 1, 1);
    const TestSupport::CpuTexture2D::Color black(0, 0, 0, 1);
    const TestSupport::CpuTexture2D::Color clear(0, 0, 0, 0);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(line->Pixel(x, y), white) << x << ", " << y;
    }
    struct Case {
        const char* name;
        const TestSupport::CpuTexture2D* texture;
        std::uint32_t x;
        std::uint32_t y;
        TestSupport::CpuTexture2D::Color expected;
    };
    // The point is a round white spot that reaches its 32 x 32 square's second row but not its
    // first at x = 15, with clear corners. The checkerboard has cells of 8 pixels, white where the
    // cell's column and row add up to an even number: (31, 24) is cell 3, 3 and white, (7, 8) is
    // cell 0, 1 and black.
    const Case cases[] = {
        {"point corner", point.get(), 0, 0, clear},
        {"point middle", point.get(), 15, 15, white},
        {"point just inside the rim", point.get(), 15, 1, white},
        {"point just outside the rim", point.get(), 15, 0, clear},
        {"point far corner", point.get(), 31, 31, clear},
        {"checker first cell", checkers.get(), 0, 0, white},
        {"checker second cell", checkers.get(), 8, 0, black},
        {"checker diagonal cell", checkers.get(), 8, 8, white},
        {"checker last cell", checkers.get(), 31, 24, white},
        {"checker below the first", checkers.get(), 7, 8, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.texture->Pixel(c.x, c.y), c.expected);
    }
}

TEST_F(DefaultTextures, FailedInitMakesNone)
{
    // When the sprite's own initialisation fails, the call stops before any texture is asked for.
    sprite.initResult = false;
    EXPECT_FALSE(sprite.InitDefaultTextures());
    EXPECT_TRUE(renderer.Textures().made.empty());
}

TEST_F(DefaultTextures, TexturesThatCannotBeMadeStayUnfilled)
{
    renderer.Textures().failCreation = true;
    // Failure to create the textures does not fail the initialisation. The three objects exist,
    // but filling is skipped, as the missing device data shows.
    EXPECT_TRUE(sprite.InitDefaultTextures());
    ASSERT_EQ(renderer.Textures().made.size(), 3u);
    const auto point = Made(1);
    ASSERT_NE(point, nullptr);
    EXPECT_FALSE(point->IsCreated());
    EXPECT_FALSE(point->HasDeviceData());
}

TEST_F(DefaultTextures, TheSpriteGivesThemBackWhenItGoes)
{
    ASSERT_TRUE(sprite.InitDefaultTextures());
    // The list holds weak pointers, so they expire once the sprite, as the owner, is gone.
    renderer.DropSprite();
    for (const auto& texture : renderer.Textures().made)
        EXPECT_TRUE(texture.expired());
}

} // namespace
