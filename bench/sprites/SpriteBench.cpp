// The sprite interface's own cost per frame, without a device:
//   plain     laying out and adding 2000 plain sprites through DrawSprite (<= 1 ms)
// and, for information, the same 2000 turned, and tiled 3 x 3. The back-end here does what a
// batcher does with each piece before it reaches the device: it turns the piece into its four
// vertices and appends them to a vertex list that is reused from frame to frame.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/Texture2D.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measure lays these out as 50 rows of 40.
constexpr int kSprites = 2000;
constexpr int kFrames = 300;
constexpr double kBudgetMilliseconds = 1.0;

// A 64 x 64 texture without device data; only its rectangles are read here.
class BenchTexture final : public Engine::Texture2D {
public:
    // Used and full area are the same, so the whole texture counts as picture. The reciprocals
    // must match the size: 32 pixels times 1/64 is half the texture. SetCreated marks it as ready
    // directly, because every create function below reports failure.
    BenchTexture()
        : Texture2D(nullptr)
    {
        m_usedRect = m_fullRect = Rect(0, 0, 64, 64);
        m_usedSize = m_fullSize = cml::vector2i(64, 64);
        m_usedSizeReciprocal = m_fullSizeReciprocal = cml::vector2f(1.0f / 64, 1.0f / 64);
        SetCreated(true);
    }
    std::shared_ptr<Engine::BaseTexture> CloneTexture() const override { return nullptr; }

protected:
    // There is no pixel memory behind this texture, so locking, pixel access and creation all
    // return false; only resuming reports success.
    void suspendImpl() override {}
    bool resumeImpl() override { return true; }
    bool lockImpl(const Rect&, Engine::LockFlags::Enumeration, std::int16_t) override { return false; }
    bool unlockImpl(std::int16_t) override { return false; }
    bool readPixelImpl(Color&, std::uint32_t, std::uint32_t) override { return false; }
    bool writePixelImpl(const Color&, std::uint32_t, std::uint32_t) override { return false; }
    bool getPixelImpl(Color&, std::uint32_t, std::uint32_t) const override { return false; }
    bool setPixelImpl(const Color&, std::uint32_t, std::uint32_t) override { return false; }
    bool createPartFromTextureImpl(const Engine::XML::Node&) override { return false; }
    bool createFromNodeImpl(const Engine::XML::Node&, const Engine::DecodedImage&) override { return false; }
    bool createFromUserEingabeImpl() override { return false; }
    bool createFromFileImpl(const Engine::DecodedImage&) override { return false; }
};

// DrawSprite is inherited from ISprite and delivers its pieces through AddSprite. The vertex list
// grows until Flush or DiscardBatch, so whoever measures has to empty it between frames.
class BatchingSprite final : public Engine::ISprite {
public:
    BatchingSprite()
        : ISprite(L"BENCHSPRITE", nullptr)
    {
        // Room for the largest case, 3 x 3 tiles for each sprite: 4 x 2000 x 9 = 72000 vertices.
        // Without it, growing the list would add allocations and copies to the timed frames.
        m_vertices.reserve(4 * kSprites * 9);
    }

    // Clearing a vector keeps its capacity, so the next frame writes into the same memory.
    void Flush() override { m_vertices.clear(); }
    void DiscardBatch() override { m_vertices.clear(); }
    bool CacheBatch(std::shared_ptr<Engine::CachedSprites>&) override { return false; }
    bool BeginCaching(std::shared_ptr<Engine::CachedSprites>&) override { return false; }
    bool EndCaching() override { return false; }
    // Appends four corners per piece without indices. A plain sprite that arrives as one piece
    // adds 4 vertices, so 2000 of them make 8000.
    bool AddSprite(const Engine::SpriteDesc& sprite) override
    {
        Engine::SpriteVertex corners[4];
        sprite.GetVertices(corners[0], corners[1], corners[2], corners[3]);
        m_vertices.insert(m_vertices.end(), corners, corners + 4);
        return true;
    }
    bool AddTriangle(const Engine::SpriteVertex& a, const Engine::SpriteVertex& b, const Engine::SpriteVertex& c,
                     const std::weak_ptr<Engine::Texture2D>&) override
    {
        m_vertices.push_back(a);
        m_vertices.push_back(b);
        m_vertices.push_back(c);
        return true;
    }
    void UpdateFFDParams() override {}
    bool Init() override { return true; }

    std::size_t VertexCount() const { return m_vertices.size(); }

private:
    std::vector<Engine::SpriteVertex> m_vertices;
};

// Both times are in milliseconds. The vertex count is that of the last frame and shows how much
// geometry the timed calls produced.
struct Result {
    double median;
    double best;
    std::size_t vertices;
};

// Times kFrames frames of the same sprites. The placements are built beforehand, so the clock
// covers only the DrawSprite calls and what they append.
Result Measure(BatchingSprite& sprite, const std::weak_ptr<Engine::Texture2D>& texture,
               const Engine::SpriteDrawParams& params, float rotation)
{
    std::vector<Engine::SpritePlacement> placements;
    for (int i = 0; i < kSprites; ++i) {
        // Integer division gives the row and the remainder the column: sprite 85 is in column 5 of
        // row 2, at x = 160 and y = 28. Rows are 14 apart but the sprites are 32 high, so
        // neighbouring rows overlap.
        placements.emplace_back(cml::vector2f(static_cast<float>(i % 40) * 32.0f, static_cast<float>(i / 40) * 14.0f),
                                cml::vector2f(32, 32), rotation, cml::vector2f(0.5f, 0.5f),
                                Engine::TransformFlags::RELATIV_TO_SIZE);
    }
    std::vector<double> frames;
    std::size_t vertices = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Emptying the list comes before the clock starts, so it is not part of the frame's time.
        sprite.Flush();
        const Clock::time_point start = Clock::now();
        for (const Engine::SpritePlacement& placement : placements)
            sprite.DrawSprite(texture, placement, params);
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        vertices = sprite.VertexCount();
    }
    // After sorting, the first entry is the fastest frame and index 150 of the 300 is the upper of
    // the two middle values, taken as the median.
    std::sort(frames.begin(), frames.end());
    return {frames[frames.size() / 2], frames.front(), vertices};
}

} // namespace

int main()
{
    // Measure takes only a weak pointer, so this shared pointer has to keep the texture alive
    // through all three runs.
    const auto texture = std::make_shared<BenchTexture>();
    BatchingSprite sprite;
    // The draw type and the number are each given twice, so both directions are treated alike:
    // USE_COUNT with 3 means 3 x 3 tiles.
    const auto params = [](std::int32_t drawType, float number) {
        return Engine::SpriteDrawParams(cml::vector4f(1, 1, 1, 1), drawType, drawType, cml::vector2f(number, number),
                                        cml::vector4f(0, 0, 0, 0), cml::vector4f(0, 0, 0, 0), 0,
                                        cml::vector2f(1, 1), cml::vector2i(1, 1), cml::vector4f(0, 0, 0, 0));
    };

    // The three runs share one sprite object and its reserved list. They stay independent because
    // each frame begins with a Flush.
    const Result plain = Measure(sprite, texture, params(Engine::SpriteDrawType::DEFAULT, 1), 0.0f);
    const Result turned = Measure(sprite, texture, params(Engine::SpriteDrawType::DEFAULT, 1), 0.4f);
    const Result tiled = Measure(sprite, texture, params(Engine::SpriteDrawType::USE_COUNT, 3), 0.0f);

    std::printf("plain    2000 sprites: median %.3f ms, best %.3f ms, %zu vertices (budget %.1f ms)\n", plain.median,
                plain.best, plain.vertices, kBudgetMilliseconds);
    std::printf("turned   2000 sprites: median %.3f ms, best %.3f ms, %zu vertices\n", turned.median, turned.best,
                turned.vertices);
    std::printf("tiled    2000 sprites of 3 x 3 tiles: median %.3f ms, best %.3f ms, %zu vertices\n", tiled.median,
                tiled.best, tiled.vertices);
    // Only the plain run decides the exit code; turned and tiled are printed for comparison. A
    // median exactly on the budget passes.
    if (plain.median > kBudgetMilliseconds) {
        std::printf("plain sprites over budget\n");
        return 1;
    }
    return 0;
}
