/*
 * Checks a 2D texture's locking, copying, alpha treatment, draw rectangle, pixel bytes and XML
 * attributes against a texture held in CPU memory. The texture's counters and its direct pixel
 * access show what reached the back-end. Most pixel tests fill a small texture row by row, run one
 * operation and compare colours; many also check that the lock count is back at zero, since a
 * leftover lock would block later operations. One test runs a second thread that keeps asking for
 * suspension while the main thread locks and reads.
 */
#include "engine/engine/rendering/Texture2D.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "engine/engine/resources/FileBuffer.h"
#include "support/CpuTexture2D.h"

namespace {

using Engine::LockFlags;
using Engine::Texture2D;
using Engine::XML::Node;
using TestSupport::CpuTexture2D;
using Color = Texture2D::Color;
using Rect = Texture2D::Rect;

// Differs from kBlack only in alpha, so a comparison can tell an untouched pixel from a copied
// black one.
const Color kClear(0.0f, 0.0f, 0.0f, 0.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);

// Uses EXPECT rather than ASSERT so that one run reports every channel that differs. Failures
// carry this helper's line, which is why the table tests add SCOPED_TRACE around their calls.
void ExpectColor(const Color& actual, const Color& expected)
{
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_FLOAT_EQ(actual[channel], expected[channel]) << "channel " << channel;
}

// Colours go in row by row from the top, so pixel (x, y) is at index y * width + x. The result is
// shared because CreatePart and CopyColorFrom take their other texture through a smart pointer.
std::shared_ptr<CpuTexture2D> MakeTexture(std::uint32_t width, std::uint32_t height, std::vector<Color> colors = {})
{
    auto texture = std::make_shared<CpuTexture2D>();
    texture->Create(width, height, std::move(colors));
    return texture;
}

// The steps run in order on one texture, and each row's count and call totals build on the rows
// before it. A matching nested lock raises the count without calling the back-end; a lock with
// another rectangle, flags or level is refused and leaves the count alone. Only the last unlock
// reaches the back-end. The final row fails differently: nothing is locked any more, so the
// request does reach the back-end (lockCalls goes from 1 to 2) and is turned down there.
TEST(Texture2DLock, NestedLocksOfOneRectangleOnlyCount)
{
    const auto texture = MakeTexture(4, 4);
    const Rect rect(0, 0, 2, 2);
    struct Step {
        const char* what;
        bool lock;
        Rect rect;
        LockFlags::Enumeration flags;
        std::int16_t level;
        bool result;
        std::int32_t count;
        int lockCalls;
        int unlockCalls;
    } steps[] = {
        {"first lock", true, rect, LockFlags::READ, 0, true, 1, 1, 0},
        {"the same again", true, rect, LockFlags::READ, 0, true, 2, 1, 0},
        {"another rectangle", true, Rect(0, 0, 1, 1), LockFlags::READ, 0, false, 2, 1, 0},
        {"other flags", true, rect, LockFlags::WRITE, 0, false, 2, 1, 0},
        {"another level", true, rect, LockFlags::READ, 1, false, 2, 1, 0},
        {"unlock of another level", false, {}, LockFlags::NONE, 1, false, 2, 1, 0},
        {"first unlock counts down", false, {}, LockFlags::NONE, 0, true, 1, 1, 0},
        {"last unlock unmaps", false, {}, LockFlags::NONE, 0, true, 0, 1, 1},
        {"unlock of an unlocked texture", false, {}, LockFlags::NONE, 0, false, 0, 1, 1},
        {"a level the back-end lacks", true, rect, LockFlags::READ, 1, false, 0, 2, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const bool result = step.lock ? texture->Lock(step.rect, step.flags, step.level) : texture->Unlock(step.level);
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(texture->GetLockCount(), step.count);
        EXPECT_EQ(texture->lockCalls, step.lockCalls);
        EXPECT_EQ(texture->unlockCalls, step.unlockCalls);
    }
}

TEST(Texture2DLock, PixelsAreReadRelativeToTheLockedRectangleAndOnlyWhileLocked)
{
    std::vector<Color> colors(9, kBlack);
    // Column 2 of row 1: index 1 * 3 + 2 = 5.
    colors[1 * 3 + 2] = kBlue;
    const auto texture = MakeTexture(3, 3, colors);
    Color color = kWhite;
    EXPECT_FALSE(texture->GetPixel(color, 0, 0));

    ASSERT_TRUE(texture->Lock({1, 1, 3, 3}, LockFlags::READ_WRITE, 0));
    // The lock starts at (1, 1), so the relative position (1, 0) is the texture's pixel (2, 1),
    // the blue one.
    EXPECT_TRUE(texture->GetPixel(color, 1, 0));
    ExpectColor(color, kBlue);
    // Reset so that the check below proves a refused read leaves the caller's colour as it was.
    // The locked area is 2 by 2, so column 2 and row 2 are the first positions outside it.
    color = kWhite;
    EXPECT_FALSE(texture->GetPixel(color, texture->GetLockedWidth(), 0));
    EXPECT_FALSE(texture->GetPixel(color, 0, texture->GetLockedHeight()));
    ExpectColor(color, kWhite);
    EXPECT_FALSE(texture->ReadPixel(color, 0, 0));
    EXPECT_TRUE(texture->Unlock(0));

    // ReadPixel needs no lock from the caller and counts from the texture's own corner, hence (2,
    // 1) where GetPixel took (1, 0).
    EXPECT_TRUE(texture->ReadPixel(color, 2, 1));
    ExpectColor(color, kBlue);
    EXPECT_FALSE(texture->SetPixel(kWhite, 0, 0));
}

// The part covers the parent from (1, 1), so its pixel (1, 1) is the parent's (2, 2). The lock is
// counted on the parent alone.
TEST(Texture2DLock, APartWithoutCutLocksItsParent)
{
    std::vector<Color> colors(16, kBlack);
    colors[2 * 4 + 2] = kBlue;
    const auto parent = MakeTexture(4, 4, colors);
    CpuTexture2D part;
    part.CreatePart(parent, {1, 1, 3, 3}, false);

    ASSERT_TRUE(part.Lock(part.GetUsedRect(), LockFlags::READ, 0));
    EXPECT_EQ(parent->GetLockCount(), 1);
    EXPECT_EQ(part.GetLockCount(), 0);
    Color color;
    EXPECT_TRUE(part.GetPixel(color, 1, 1));
    ExpectColor(color, kBlue);
    // The parent is already locked through the part with another rectangle, so the fill cannot get
    // its own lock.
    EXPECT_FALSE(parent->FillRect(kWhite, {0, 0, 4, 4}, 0));
    EXPECT_TRUE(part.Unlock(0));

    // Right and bottom edges are exclusive: columns 0 and 1 turn white, and column 2 keeps its
    // blue pixel.
    EXPECT_TRUE(parent->FillRect(kWhite, {0, 0, 2, 4}, 0));
    EXPECT_EQ(parent->GetLockCount(), 0);
    ExpectColor(parent->Pixel(1, 3), kWhite);
    ExpectColor(parent->Pixel(2, 2), kBlue);
}

TEST(Texture2DLock, ACutPartHoldsItsOwnCopy)
{
    std::vector<Color> colors(16, kBlack);
    colors[2 * 4 + 2] = kBlue;
    const auto parent = MakeTexture(4, 4, colors);
    CpuTexture2D part;
    part.CreatePart(parent, {2, 2, 4, 4}, true);

    ASSERT_TRUE(part.Lock({0, 0, 2, 2}, LockFlags::READ, 0));
    EXPECT_EQ(parent->GetLockCount(), 0);
    // Succeeds although the part is locked, because the two no longer share pixels; the part still
    // shows blue afterwards.
    EXPECT_TRUE(parent->FillRect(kWhite, {0, 0, 4, 4}, 0));
    Color color;
    EXPECT_TRUE(part.GetPixel(color, 0, 0));
    ExpectColor(color, kBlue);
    EXPECT_TRUE(part.Unlock(0));
}

TEST(Texture2DLock, ALockedTextureIsNotSuspended)
{
    // Declared before the texture that holds its address, so it is destroyed after it.
    TextureTest::SignalRenderer renderer;
    CpuTexture2D texture(&renderer);
    texture.Create(2, 2, std::vector<Color>(4, kBlue));
    ASSERT_TRUE(texture.Lock({0, 0, 2, 2}, LockFlags::READ, 0));
    renderer.SuspendAllSignal.emit();
    EXPECT_FALSE(texture.IsSuspended());
    Color color;
    EXPECT_TRUE(texture.GetPixel(color, 1, 1));
    ExpectColor(color, kBlue);
    EXPECT_TRUE(texture.Unlock(0));

    renderer.SuspendAllSignal.emit();
    EXPECT_TRUE(texture.IsSuspended());
}

// Each round must find the texture usable whether or not the other thread has just suspended it:
// Lock and ReadPixel have to resume it, and a held lock has to keep it resumed until Unlock.
TEST(Texture2DLock, AnotherThreadCannotSuspendALockedTexture)
{
    TextureTest::SignalRenderer renderer;
    CpuTexture2D texture(&renderer);
    texture.Create(2, 2, std::vector<Color>(4, kBlue));
    std::atomic<bool> done{false};
    std::thread suspender([&] {
        while (!done.load())
            renderer.SuspendAllSignal.emit();
    });
    // Failures are counted and checked after the join. An ASSERT inside the loop would leave the
    // test with the thread still joinable, which ends the program.
    int failedLocks = 0;
    int wrongReads = 0;
    for (int i = 0; i < 2000; ++i) {
        if (!texture.Lock({0, 0, 2, 2}, LockFlags::READ, 0)) {
            ++failedLocks;
            continue;
        }
        // Gives the other thread a chance to emit while the lock is held.
        std::this_thread::yield();
        Color color(0.0f, 0.0f, 0.0f, 0.0f);
        if (!texture.GetPixel(color, 1, 1) || color[2] != 1.0f)
            ++wrongReads;
        // Refused while locked.
        if (texture.ReadPixel(color, 0, 0))
            ++wrongReads;
        texture.Unlock(0);
        if (!texture.ReadPixel(color, 0, 0) || color[2] != 1.0f)
            ++wrongReads;
    }
    // Must come before the join, since the other thread loops until it sees the flag.
    done = true;
    suspender.join();
    EXPECT_EQ(failedLocks, 0);
    EXPECT_EQ(wrongReads, 0);
    // Every suspension but a still pending last one has been resumed: with 5 suspensions and the
    // texture suspended at the end, 4 resumes are due. The counters are read only after the join,
    // when nothing changes them any more.
    EXPECT_EQ(texture.resumeCalls, texture.suspendCalls - (texture.IsSuspended() ? 1 : 0));
}

TEST(Texture2DCopy, CopiesBetweenRectanglesOfOneSize)
{
    std::vector<Color> colors(4, kBlack);
    colors[1] = kBlue;
    const auto source = MakeTexture(2, 2, colors);
    const auto target = MakeTexture(3, 3);

    EXPECT_FALSE(target->CopyColorFrom({0, 0, 2, 2}, {0, 0, 2, 1}, 0, source));
    // Rectangles of different sizes are refused before either texture is locked.
    EXPECT_EQ(source->lockCalls + target->lockCalls, 0);
    EXPECT_FALSE(target->CopyColorFrom({0, 0, 2, 2}, {0, 0, 2, 2}, 0, std::weak_ptr<Texture2D>()));
    EXPECT_FALSE(MakeTexture(0, 0)->CopyColorFrom({0, 0, 0, 0}, {0, 0, 0, 0}, 0, std::make_shared<CpuTexture2D>()));

    // The source's column 1 goes to the target's column 2, one row lower: (1, 0) lands on (2, 1)
    // and (1, 1) on (2, 2). Pixels outside the target rectangle stay clear.
    EXPECT_TRUE(target->CopyColorFrom({1, 0, 2, 2}, {2, 1, 3, 3}, 0, source));
    ExpectColor(target->Pixel(2, 1), kBlue);
    ExpectColor(target->Pixel(2, 2), kBlack);
    ExpectColor(target->Pixel(1, 1), kClear);
    EXPECT_EQ(source->GetLockCount(), 0);
    EXPECT_EQ(target->GetLockCount(), 0);

    // A destination that cannot be locked still releases the source.
    EXPECT_FALSE(target->CopyColorFrom({0, 0, 2, 2}, {2, 2, 4, 4}, 0, source));
    EXPECT_EQ(source->GetLockCount(), 0);
}

// A transparent pixel takes either the set colour or the average of its neighbours that are not
// transparent. White and black give 0.5 per channel, and alpha stays 0. With no such neighbour the
// pixel is left as it is.
TEST(Texture2DAlphaTreatment, TransparentPixelsTakeTheColourThenTheirNeighbours)
{
    // Alpha 0 makes it transparent, while 0.2 differs from every expected result, so an unchanged
    // pixel is recognisable.
    const Color grey(0.2f, 0.2f, 0.2f, 0.0f);
    Engine::TextureAlphaTreatment transparentRed;
    transparentRed.transparentColorSet = true;
    transparentRed.transparentColor = Color(1.0f, 0.0f, 0.0f, 0.0f);
    Engine::TextureAlphaTreatment edges;
    edges.edgeColor = true;

    struct {
        const char* what;
        std::uint32_t width;
        std::uint32_t height;
        std::vector<Color> pixels;
        Engine::TextureAlphaTreatment treatment;
        std::vector<Color> expected;
    } cases[] = {
        {"transparent colour", 2, 1, {kBlue, grey}, transparentRed, {kBlue, Color(1.0f, 0.0f, 0.0f, 0.0f)}},
        {"between white and black", 3, 1, {kWhite, grey, kBlack}, edges,
         {kWhite, Color(0.5f, 0.5f, 0.5f, 0.0f), kBlack}},
        {"a single pixel has no neighbours", 1, 1, {grey}, edges, {grey}},
        {"in place: a changed pixel stays transparent", 3, 1, {grey, grey, kWhite}, edges,
         {grey, Color(1.0f, 1.0f, 1.0f, 0.0f), kWhite}},
        {"diagonal neighbours count", 2, 2, {kBlue, grey, grey, kWhite}, edges,
         {kBlue, Color(0.5f, 0.5f, 1.0f, 0.0f), Color(0.5f, 0.5f, 1.0f, 0.0f), kWhite}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto texture = MakeTexture(c.width, c.height, c.pixels);
        texture->ApplyAlphaTreatment(c.treatment);
        EXPECT_EQ(texture->GetLockCount(), 0);
        for (std::uint32_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectColor(texture->Pixel(i % c.width, i / c.width), c.expected[i]);
        }
    }
}

// A part without cut shares its top ancestor's pixels, so both views report the root's 8 by 8 and
// not their own area. The cut part owns its pixels and reports its POW2 rectangle, 8 by 4 for a
// used 5 by 3.
TEST(Texture2DDrawRect, PartsWithoutCutUseTheirTopAncestorsRectangle)
{
    const auto root = MakeTexture(8, 8);
    const auto view = std::make_shared<CpuTexture2D>();
    view->CreatePart(root, {2, 2, 6, 6}, false);
    CpuTexture2D viewOfView;
    viewOfView.CreatePart(view, {3, 3, 4, 4}, false);
    CpuTexture2D cut;
    cut.CreatePart(root, {0, 0, 5, 3}, true);
    cut.SetPow2(true, {0, 0, 8, 4});
    root->SetPow2(true, {0, 0, 16, 16});

    struct {
        const char* what;
        const Texture2D& texture;
        Rect expected;
    } cases[] = {
        {"root: its used rectangle even with POW2", *root, {0, 0, 8, 8}},
        {"view", *view, {0, 0, 8, 8}},
        {"view of a view", viewOfView, {0, 0, 8, 8}},
        {"cut part with POW2", cut, {0, 0, 8, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect& rect = c.texture.GetDrawRect();
        EXPECT_EQ(rect.L, c.expected.L);
        EXPECT_EQ(rect.T, c.expected.T);
        EXPECT_EQ(rect.R, c.expected.R);
        EXPECT_EQ(rect.B, c.expected.B);
    }
}

TEST(Texture2DPixelData, GivesRgbaBytesOfTheRectangleRowsTopFirst)
{
    // The first pixel covers rounding and clamping: 0.5 * 255 = 127.5 becomes 128, 1.5 becomes 255
    // and -1 becomes 0.
    const auto texture = MakeTexture(2, 2, {Color(0.5f, 1.5f, -1.0f, 1.0f), kBlue, kWhite, kClear});
    std::shared_ptr<Engine::FileBuffer> pixels;
    ASSERT_TRUE(texture->GetPixelData(pixels, {0, 0, 2, 2}));
    ASSERT_EQ(pixels->GetSize(), 16u);
    const std::vector<std::uint8_t> bytes(pixels->GetBytes().begin(), pixels->GetBytes().end());
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{128, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0}));
    EXPECT_EQ(texture->GetLockCount(), 0);

    // The rectangle is wider than the texture; the refusal leaves the caller's earlier 16-byte
    // buffer in place.
    EXPECT_FALSE(texture->GetPixelData(pixels, {0, 0, 3, 2}));
    EXPECT_EQ(pixels->GetSize(), 16u);
}

TEST(Texture2DInfo, ReadsSizeThenWidthAndHeightAndSavesWhatDiffersFromTheImage)
{
    // SIZE sets 64 by 32 first, then HEIGHT replaces the 32 with 48.
    Engine::Texture2DInfo info(TextureTest::ParseNode(L"<FILE_INFO SIZE=\"64 32\" HEIGHT=\"48\"/>"));
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);

    // The width now equals the image's and is not written; the height, 48 against 100, is.
    info.imageWidth = 64;
    info.imageHeight = 100;
    Node node(L"FILE_INFO");
    info.Save(node);
    EXPECT_EQ(node.FindAttribute(L"WIDTH"), nullptr);
    ASSERT_NE(node.FindAttribute(L"HEIGHT"), nullptr);
    EXPECT_EQ(node.FindAttribute(L"HEIGHT")->GetText(), L"48");

    Node unset(L"FILE_INFO");
    Engine::Texture2DInfo().Save(unset);
    EXPECT_TRUE(unset.GetAttributes().empty());
}

TEST(TextureAlphaTreatment, ReadsAndWritesTheTransparentColourInHexadecimal)
{
    Engine::TextureAlphaTreatment treatment;
    // The digits are ordered alpha, red, green, blue: 80 is alpha 128 / 255 and FF is full red.
    // Saving writes them back in lower case.
    treatment.Load(TextureTest::ParseNode(L"<TEXTUR2D ALPHARANDCOLOR=\"1\" ALPHA0COLOR=\"80FF0000\"/>"));
    EXPECT_TRUE(treatment.edgeColor);
    EXPECT_TRUE(treatment.transparentColorSet);
    EXPECT_NEAR(treatment.transparentColor[0], 1.0f, 1e-6f);
    EXPECT_NEAR(treatment.transparentColor[3], 128.0f / 255.0f, 1e-6f);

    Node node(L"TEXTUR2D");
    treatment.Save(node);
    ASSERT_NE(node.FindAttribute(L"ALPHA0COLOR"), nullptr);
    EXPECT_EQ(node.FindAttribute(L"ALPHA0COLOR")->GetText(), L"80ff0000");
    EXPECT_EQ(node.FindAttribute(L"ALPHARANDCOLOR")->GetText(), L"1");
}

} // namespace
