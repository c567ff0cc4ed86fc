/*
 * Drives the graphics device through its Direct3D 9 style interface and compares the pixels it
 * produces with values worked out by hand. The tests share a fixture that supplies the device, an
 * effect, a vertex buffer and helpers that draw quads and read pixels back. A typical test clears,
 * sets states, draws, and reads the back buffer or an offscreen target at the end, so the check
 * also covers what later calls did to earlier results. Textures, surfaces, buffers and effects are
 * reference counted, and the test that obtains one releases it. Two tests hand the device from one
 * thread to another, and the last one queries the adapter without the fixture.
 */
#include "platform/gfx/GfxDevice.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <vector>
#include <thread>

#include "GfxTestSupport.h"
#include "platform/gfx/internal/DeviceCore.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/SlimReaderWriterLock.h"

namespace {

using namespace Platform;
using GfxTest::DeviceTest;

class GfxDeviceTest : public DeviceTest {};

TEST_F(GfxDeviceTest, ClearWritesTheColourInD3D9ByteOrder)
{
    // A count of 0 with no rectangles clears the whole target. The alpha 0x80 has no place in an
    // X8 format, which is why the fourth byte is expected as 0xFF and not as 0x80.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010, 1.0f, 0), D3D_OK);
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    // X8R8G8B8: bytes B, G, R, X; the X byte reads 0xFF.
    EXPECT_EQ(bytes[0], 0x10);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x40);
    EXPECT_EQ(bytes[3], 0xFF);

    // The right and bottom edges are exclusive: columns 10 to 19 and rows 5 to 7 turn green. The
    // four pixels below are the two opposite corners inside, then the first column and the first
    // row outside, which must still hold the first clear's colour.
    const GfxRect rect{10, 5, 20, 8};
    ASSERT_EQ(m_device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    const std::vector<std::uint8_t> after = ReadBackBuffer();
    EXPECT_EQ(Pixel(after, kWidth, 10, 5), 0xFF00FF00u);
    EXPECT_EQ(Pixel(after, kWidth, 19, 7), 0xFF00FF00u);
    EXPECT_EQ(Pixel(after, kWidth, 20, 7), 0xFF402010u);
    EXPECT_EQ(Pixel(after, kWidth, 10, 8), 0xFF402010u);
}

TEST_F(GfxDeviceTest, RenderTargetFormatsReadBackTheirClearColour)
{
    // The expected bytes are one pixel, low byte first. Red in R5G6B5 is 31 << 11 = 0xF800, stored
    // as 00 F8. Green in X1R5G5B5 is 31 << 5 = 0x03E0, and the unused top bit reads as 1, giving
    // 0x83E0, stored as E0 83. The R32F row's bytes are not compared, because that format is
    // checked as a float.
    struct {
        GfxFormat format;
        std::uint32_t color;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 0x80402010, {0x10, 0x20, 0x40, 0x80}},
        {D3DFMT_R5G6B5, 0xFFFF0000, {0x00, 0xF8}},
        {D3DFMT_X1R5G5B5, 0x0000FF00, {0xE0, 0x83}},
        {D3DFMT_A1R5G5B5, 0xFF0000FF, {0x1F, 0x80}},
        {D3DFMT_A4R4G4B4, 0xFF00FF00, {0xF0, 0xF0}},
        {D3DFMT_R32F, 0xFF800000, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        GfxTexture* target = MakeTexture(8, 4, c.format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
        ASSERT_NE(target, nullptr);
        GfxSurface* surface = nullptr;
        target->GetSurfaceLevel(0, &surface);
        // The new surface replaces the back buffer as target 0, so the clear that follows lands in
        // the texture under test.
        ASSERT_EQ(m_device->SetRenderTarget(0, surface), D3D_OK);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, c.color, 1.0f, 0), D3D_OK);
        std::vector<std::uint8_t> bytes = ReadTarget(surface);
        // The clear colour's red 0x80 becomes 128 / 255, about 0.502. That has no exact float, so
        // it is compared with a tolerance instead of byte for byte.
        if (c.format == D3DFMT_R32F) {
            float value = 0;
            std::memcpy(&value, bytes.data(), 4);
            EXPECT_NEAR(value, 128.0f / 255.0f, 1e-6f);
        } else {
            // The readback covers the whole surface. Cutting it to the length of the expected
            // value leaves the first pixel.
            bytes.resize(c.bytes.size());
            EXPECT_EQ(bytes, c.bytes);
        }
        surface->Release();
        target->Release();
    }
}

TEST_F(GfxDeviceTest, EveryTextureFormatSamplesAsD3D9Does)
{
    // Splits a 16-bit value into its two bytes, low byte first, as the texture memory holds it:
    // 0x3800, which is 0.5 as a half float, becomes 00 38.
    const auto half = [](std::uint16_t value) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    };
    // Copies the floats' own memory, so the bytes have the layout a 32-bit float texture expects
    // on this machine.
    const auto floats = [](std::initializer_list<float> values) {
        std::vector<std::uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    const auto concat = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // One texel as it lies in memory, and the red, green, blue and alpha a shader must get from
    // it. The texel's length also serves as the format's bytes per pixel when the texture is
    // filled.
    struct Case {
        GfxFormat format;
        std::vector<std::uint8_t> texel;
        std::array<float, 4> rgba;
    };
    // Each texel is packed low byte first. For A4R4G4B4 the bytes 04 8F form 0x8F04: alpha 8, red
    // 15, green 0, blue 4, hence {1, 0, 4/15, 8/15}. For V16U16 the words are signed: 0x4000 is
    // 16384 and 0xC000 is -16384, each divided by 32767. Channels a format lacks read as 1, except
    // the colour of A8, which reads as 0.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {0x40, 0x80, 0xC0, 0xFF}, {0xC0 / 255.f, 0x80 / 255.f, 0x40 / 255.f, 1}},
        {D3DFMT_X8R8G8B8, {0x40, 0x80, 0xC0, 0x00}, {0xC0 / 255.f, 0x80 / 255.f, 0x40 / 255.f, 1}},
        {D3DFMT_R8G8B8, {0x10, 0x20, 0x30}, {0x30 / 255.f, 0x20 / 255.f, 0x10 / 255.f, 1}},
        {D3DFMT_R5G6B5, {0x0F, 0xF8}, {1, 0, 15 / 31.f, 1}},
        {D3DFMT_X1R5G5B5, {0xE0, 0x03}, {0, 1, 0, 1}},
        {D3DFMT_A1R5G5B5, {0x00, 0xFC}, {1, 0, 0, 1}},
        {D3DFMT_A4R4G4B4, {0x04, 0x8F}, {1, 0, 4 / 15.f, 8 / 15.f}},
        {D3DFMT_X4R4G4B4, {0x00, 0x0F}, {1, 0, 0, 1}},
        {D3DFMT_A8, {0x80}, {0, 0, 0, 0x80 / 255.f}},
        {D3DFMT_A8R3G3B2, {0xE3, 0xFF}, {1, 0, 1, 1}},
        {D3DFMT_L8, {0x80}, {0x80 / 255.f, 0x80 / 255.f, 0x80 / 255.f, 1}},
        {D3DFMT_A8L8, {0x40, 0x80}, {0x40 / 255.f, 0x40 / 255.f, 0x40 / 255.f, 0x80 / 255.f}},
        {D3DFMT_L16, {0x00, 0x80}, {0x8000 / 65535.f, 0x8000 / 65535.f, 0x8000 / 65535.f, 1}},
        {D3DFMT_G16R16, {0xFF, 0xFF, 0x00, 0x80}, {1, 0x8000 / 65535.f, 1, 1}},
        {D3DFMT_A16B16G16R16, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x40, 0xFF, 0xFF}, {0, 1, 0x4000 / 65535.f, 1}},
        {D3DFMT_V16U16, {0x00, 0x40, 0x00, 0xC0}, {16384 / 32767.f, -16384 / 32767.f, 1, 1}},
        {D3DFMT_R16F, half(0x3800), {0.5f, 1, 1, 1}},
        {D3DFMT_G16R16F, concat(half(0x3400), half(0x3A00)), {0.25f, 0.75f, 1, 1}},
        {D3DFMT_A16B16G16R16F, concat(concat(half(0x3C00), half(0x3800)), concat(half(0x3400), half(0x4000))),
         {1, 0.5f, 0.25f, 2}},
        {D3DFMT_R32F, floats({0.125f}), {0.125f, 1, 1, 1}},
        {D3DFMT_G32R32F, floats({0.5f, 0.25f}), {0.5f, 0.25f, 1, 1}},
        {D3DFMT_A32B32G32R32F, floats({0.1f, 0.2f, 0.3f, 0.4f}), {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    // A float target keeps results that an 8-bit one would clamp or round: the half float 0x4000
    // must arrive as 2 and the V16U16 texel as a negative green.
    GfxTexture* target = MakeTexture(2, 2, D3DFMT_A32B32G32R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    GfxSurface* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(m_device->SetRenderTarget(0, surface), D3D_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        GfxTexture* texture = MakeTexture(2, 2, c.format);
        ASSERT_NE(texture, nullptr);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Rows advance by the pitch, not by two texels, because a row may be longer than its
        // pixels. All four texels are the same, so the sampled value does not depend on which of
        // them the filter picks.
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x)
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * c.texel.size(),
                            c.texel.data(), c.texel.size());
        }
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        DrawTextured(texture, 0, 0, 2, 2, 2, 2);
        const std::vector<std::uint8_t> bytes = ReadTarget(surface);
        float rgba[4];
        // The first 16 bytes of the readback are the first pixel's four floats, in the order red,
        // green, blue, alpha.
        std::memcpy(rgba, bytes.data(), sizeof(rgba));
        // The tolerance of 0.002 is below half a step of an 8-bit channel (about 0.00196) only by
        // rounding, so it accepts conversion error but not a neighbouring 8-bit value.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rgba[i], c.rgba[static_cast<std::size_t>(i)], 0.002f) << "channel " << i;
        texture->Release();
    }
    surface->Release();
    target->Release();
}

TEST_F(GfxDeviceTest, SubRectangleLockGivesTheFullPitchAndUploadsOnlyTheRectangle)
{
    GfxTexture* texture = MakeTexture(16, 8, D3DFMT_A8R8G8B8);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The start of the level's memory is kept, since the later rectangle lock is expected to point
    // into the same memory.
    auto* base = static_cast<std::uint8_t*>(locked.pBits);
    for (int i = 0; i < 16 * 8; ++i)
        reinterpret_cast<std::uint32_t*>(base)[i] = 0xFF0000FF;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // Covers columns 4 to 6 and rows 2 to 4, a 3 by 3 block, because right and bottom are
    // exclusive.
    const GfxRect rect{4, 2, 7, 5};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(locked.Pitch, 16 * 4);
    // A rectangle lock points at the rectangle's first pixel: two rows of 16 * 4 = 64 bytes plus
    // four pixels of 4 bytes, 144 bytes past the start. The pitch stays that of the whole level,
    // so stepping down a row works as in a full lock.
    EXPECT_EQ(static_cast<std::uint8_t*>(locked.pBits), base + 2 * 64 + 4 * 4);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFF0000;
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // A read-only lock never uploads: what it scribbles stays out of the texture.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    DrawTextured(texture, 0, 0, 16, 8);
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    // The whole texture is checked. Blue outside the block shows that the discard flag did not
    // cost the pixels around the rectangle, and red inside shows that the block landed at its own
    // offset.
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 2 && y < 5;
            EXPECT_EQ(Pixel(bytes, kWidth, x, y), inside ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
        }
    }
    // A level can be locked once at a time. The second attempt fails without disturbing the first
    // lock, so a single unlock still succeeds.
    EXPECT_EQ(texture->LockRect(0, &locked, &rect, 0), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, &rect, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    // The right edge 17 is one past the width of 16, and such a rectangle is refused instead of
    // being clipped.
    const GfxRect outside{10, 0, 17, 1};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(GfxDeviceTest, RowZeroIsTheTopInTexturesTargetsAndTheWindow)
{
    GfxTexture* texture = MakeTexture(kWidth, kHeight, D3DFMT_A8R8G8B8);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Every texel carries its own position, x in red and y in green, so a flipped, shifted or
    // swapped image gives wrong values at the sample points. Texel (5, 1) is 0xFF050100.
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                0xFF000000u | (x << 16) | (y << 8);
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    DrawTextured(texture, 0, 0, kWidth, kHeight);
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{5u, 1u}, std::pair{63u, 0u}, std::pair{2u, 47u}})
        EXPECT_EQ(Pixel(bytes, kWidth, x, y), 0xFF000000u | (x << 16) | (y << 8)) << x << "," << y;

    // The hidden window is as large as the back buffer: Present shows it 1:1.
    ASSERT_EQ(m_device->Present(), D3D_OK);
    std::vector<std::uint32_t> window;
    ASSERT_EQ(m_device->ReadWindowPixels(GfxRect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)}, window),
              D3D_OK);
    // The window pixels come row by row from the top, so pixel (x, y) is at y * kWidth + x. The
    // mask drops the top byte, which the test does not rely on. Row 47 is 0x2F, hence 0x022F00 for
    // (2, 47).
    EXPECT_EQ(window[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(window[1 * kWidth + 5] & 0xFFFFFF, 0x050100u);
    EXPECT_EQ(window[47 * kWidth + 2] & 0xFFFFFF, 0x022F00u);
    texture->Release();
}

TEST_F(GfxDeviceTest, PresentScalesABackBufferOfAnotherSizeToTheWindowUpright)
{
    // The hidden window keeps its size; the back buffer becomes half of it.
    GfxPresentParameters parameters;
    parameters.BackBufferWidth = kWidth / 2;
    parameters.BackBufferHeight = kHeight / 2;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
    // A quarter of the new back buffer's width is an eighth of the window's, but scaling doubles
    // it, so the red area fills a quarter of the window's width and height.
    const GfxRect topLeft{0, 0, kWidth / 4, kHeight / 4};
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    // The full blue clear has to come first, or it would wipe out the red corner. With red in one
    // corner alone, an image turned upside down or mirrored would show it elsewhere.
    ASSERT_EQ(m_device->Clear(1, &topLeft, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->Present(), D3D_OK);
    std::vector<std::uint32_t> window;
    ASSERT_EQ(m_device->ReadWindowPixels(GfxRect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)}, window),
              D3D_OK);
    // Away from the seam, where the scaling blends the two.
    const struct {
        std::uint32_t x;
        std::uint32_t y;
        std::uint32_t colour;
    } cases[] = {
        {0, 0, 0xFF0000},
        {kWidth / 2 - 4, kHeight / 2 - 4, 0xFF0000},
        {kWidth / 2 + 3, 2, 0x0000FF},
        {2, kHeight / 2 + 3, 0x0000FF},
        {kWidth - 1, kHeight - 1, 0x0000FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window[c.y * kWidth + c.x] & 0xFFFFFF, c.colour) << c.x << "," << c.y;
}

TEST_F(GfxDeviceTest, StretchRectCopiesAndScalesBetweenTargets)
{
    GfxSurface* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The left half is red and the right half blue, so after shrinking to 8 pixels the change must
    // fall between columns 3 and 4.
    const GfxRect left{0, 0, kWidth / 2, kHeight};
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    m_device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    GfxTexture* small = MakeTexture(8, 4, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    GfxSurface* surface = nullptr;
    small->GetSurfaceLevel(0, &surface);
    // Null rectangles mean both whole surfaces. Point filtering takes single source pixels, so the
    // colours stay pure and can be compared exactly.
    ASSERT_EQ(m_device->StretchRect(back, nullptr, surface, nullptr, D3DTEXF_POINT), D3D_OK);
    const std::vector<std::uint8_t> bytes = ReadTarget(surface);
    EXPECT_EQ(Pixel(bytes, 8, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(bytes, 8, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(Pixel(bytes, 8, 4, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(bytes, 8, 7, 3), 0xFF0000FFu);

    // Back: the small target's top-left quarter onto the bottom-right corner, 1:1.
    const GfxRect from{0, 0, 2, 2};
    // Source and destination are both 2 by 2, so nothing is scaled. The pixel at kWidth - 3 lies
    // just left of the destination and must keep the blue from the second half of the back buffer.
    const GfxRect to{kWidth - 2, kHeight - 2, kWidth, kHeight};
    ASSERT_EQ(m_device->StretchRect(surface, &from, back, &to, D3DTEXF_NONE), D3D_OK);
    const std::vector<std::uint8_t> after = ReadBackBuffer();
    EXPECT_EQ(Pixel(after, kWidth, kWidth - 1, kHeight - 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(after, kWidth, kWidth - 3, kHeight - 1), 0xFF0000FFu);
    // The source surface is 8 wide, so a rectangle reaching to 9 is refused.
    const GfxRect tooLarge{0, 0, 9, 4};
    EXPECT_EQ(m_device->StretchRect(surface, &tooLarge, back, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    surface->Release();
    small->Release();
    back->Release();
}

TEST_F(GfxDeviceTest, BlendStencilAndColourWriteStatesShapeTheResult)
{
    const float red[4] = {1, 0, 0, 0.5f};
    const float green[4] = {0, 1, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    // The stencil starts at 0 everywhere, so the reference value 1 used below tells marked pixels
    // from unmarked ones.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF0000FF, 1.0f, 0);

    // Source-alpha blending of half-transparent red over blue.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawFlat(0, 0, 16, 16, red);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);

    // The stencil marks a square; green then only lands where the mark is.
    m_device->SetRenderState(D3DRS_STENCILENABLE, 1);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    m_device->SetRenderState(D3DRS_STENCILREF, 1);
    // With colour writes off the first quad changes the stencil and leaves the picture alone. If
    // its blue were replaced by another colour, the result would be the same.
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawFlat(20, 0, 30, 10, blue);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // From here the stencil is tested and kept. The green quad covers x 16 to 39 and y 0 to 15,
    // but passes where the stencil equals 1, that is x 20 to 29 and y 0 to 9.
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawFlat(16, 0, 40, 16, green);
    m_device->SetRenderState(D3DRS_STENCILENABLE, 0);

    // Only the red channel is written.
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
    const float white[4] = {1, 1, 1, 1};
    DrawFlat(40, 0, 48, 8, white);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    const std::uint32_t blended = Pixel(bytes, kWidth, 4, 4);
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128, 1);
    EXPECT_EQ((blended >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 1);
    EXPECT_EQ(Pixel(bytes, kWidth, 25, 5), 0xFF00FF00u);
    // This point and the next lie inside the green quad but outside the mark, one to its left and
    // one below it, so they stay blue.
    EXPECT_EQ(Pixel(bytes, kWidth, 18, 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(bytes, kWidth, 25, 12), 0xFF0000FFu);
    // White written through the red mask onto blue leaves green at 0 and blue at 255, which gives
    // magenta.
    EXPECT_EQ(Pixel(bytes, kWidth, 44, 4), 0xFFFF00FFu);
}

TEST_F(GfxDeviceTest, EffectPassStatesAreRestoredAtEnd)
{
    // The pass turns blending on with factor 2, D3DBLEND_ONE, for both source and destination. A
    // draw inside the pass therefore adds to the target, while the device's own states are
    // expected back once the effect has ended.
    GfxEffect* effect = MakeEffect(R"(
@param float4 g_Color
@technique T
@pass P0 vertex=vs fragment=ps ALPHABLENDENABLE=TRUE SRCBLEND=2 DESTBLEND=2
@vertex vs
void main() { gl_Position = vec4(POSITION.xy, 0.0, 1.0); }
@fragment ps
out vec4 color;
void main() { color = g_Color; }
)");
    ASSERT_NE(effect, nullptr);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0);
    const float red[4] = {0.5f, 0, 0, 1};
    effect->SetVector("g_Color", red);
    DrawQuad(effect, 0, 0, 8, 8, kWidth, kHeight);
    // Starting from 7 keeps a getter that writes nothing from passing as the expected 0.
    std::uint32_t value = 7;
    m_device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 0u);
    m_device->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, D3DBLEND_ONE);
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    // ONE + ONE: red added to the blue that was there.
    EXPECT_NEAR(static_cast<int>((Pixel(bytes, kWidth, 1, 1) >> 16) & 0xFF), 128, 1);
    // The blue of the clear survives because the destination factor was ONE during the draw.
    // Without the pass's blending, the quad's blue of 0 would have replaced it.
    EXPECT_EQ(Pixel(bytes, kWidth, 1, 1) & 0xFF, 0x80u);
    effect->Release();
}

TEST_F(GfxDeviceTest, SetRenderStatesSetsInOrderAndAnUnknownStateSetsNone)
{
    // D3DRS_SRCBLEND appears twice, and the entry later in the list must win.
    const GfxRenderStateValue states[] = {
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_STENCILREF, 5}, {D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA}};
    ASSERT_EQ(m_device->SetRenderStates(states, 3), D3D_OK);
    std::uint32_t value = 0;
    m_device->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, D3DBLEND_INVSRCALPHA);
    m_device->GetRenderState(D3DRS_STENCILREF, &value);
    EXPECT_EQ(value, 5u);

    // The valid entry stands before the unknown one on purpose: the stencil reference must stay 5
    // and not become 9, so the list has to be checked in full before a state is changed.
    // kRenderStateCount serves as the state number out of range.
    const GfxRenderStateValue unknown[] = {{D3DRS_STENCILREF, 9}, {kRenderStateCount, 1}};
    EXPECT_EQ(m_device->SetRenderStates(unknown, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetRenderStates(nullptr, 1), D3DERR_INVALIDCALL);
    m_device->GetRenderState(D3DRS_STENCILREF, &value);
    EXPECT_EQ(value, 5u);
}

TEST_F(GfxDeviceTest, VertexRingKeepsEarlierDrawsAcrossADiscard)
{
    const float colors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    m_effect->SetTechnique(m_effect->GetTechniqueByName("Flat"));
    // Two quads appended without overwriting, then the ring starts afresh with a discard.
    m_effect->SetVector("g_Color", colors[0]);
    // The last argument is the first vertex to write. A quad takes six vertices, so the second
    // quad goes to vertex 6, directly behind the first.
    DrawQuad(m_effect, 0, 0, 8, 8, kWidth, kHeight, 0, 0, 1, 1, D3DLOCK_NOOVERWRITE, 0);
    m_effect->SetVector("g_Color", colors[1]);
    DrawQuad(m_effect, 8, 0, 16, 8, kWidth, kHeight, 0, 0, 1, 1, D3DLOCK_NOOVERWRITE, 6);
    m_effect->SetVector("g_Color", colors[2]);
    // The third quad is written to vertex 0 again, where the first quad's vertices were. Discard
    // must give it fresh contents, or the first draw could pick up the new positions and the red
    // quad would be missing.
    DrawQuad(m_effect, 16, 0, 24, 8, kWidth, kHeight, 0, 0, 1, 1, D3DLOCK_DISCARD, 0);
    // The pixels are read after all three draws, when a draw that was put off would show the wrong
    // vertices.
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    EXPECT_EQ(Pixel(bytes, kWidth, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(bytes, kWidth, 12, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(bytes, kWidth, 20, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(bytes, kWidth, 28, 4), 0xFF000000u);
}

TEST_F(GfxDeviceTest, ANoOverwriteLockKeepsTheBytesOutsideItsRange)
{
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    m_effect->SetTechnique(m_effect->GetTechniqueByName("Flat"));
    m_effect->SetVector("g_Color", red);
    DrawQuad(m_effect, 0, 0, 8, 8, kWidth, kHeight, 0, 0, 1, 1, D3DLOCK_DISCARD, 0);
    DrawQuad(m_effect, 8, 0, 16, 8, kWidth, kHeight, 0, 0, 1, 1, D3DLOCK_NOOVERWRITE, 6);
    // Both quads again in one draw: the first one's vertices are still there.
    m_effect->SetVector("g_Color", blue);
    std::uint32_t passes = 0;
    ASSERT_EQ(m_effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(m_effect->BeginPass(0), D3D_OK);
    // Four triangles are twelve vertices: 0 to 5 from the discard lock and 6 to 11 from the
    // no-overwrite lock. The draw sets no stream of its own and relies on the one left by the last
    // DrawQuad.
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4), D3D_OK);
    m_effect->EndPass();
    m_effect->End();
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    EXPECT_EQ(Pixel(bytes, kWidth, 4, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(bytes, kWidth, 12, 4), 0xFF0000FFu);
}

TEST_F(GfxDeviceTest, ADynamicBufferWrittenFartherOnKeepsWhatItHeld)
{
    // Written at its start, then near its end, then drawn again from its start without a new
    // write: what the first write left must still be there however the buffer is stored.
    constexpr std::uint32_t kVertices = 128 * 1024;
    GfxVertexBuffer* large = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(kVertices * sizeof(GfxTest::Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                           D3DPOOL_DEFAULT, &large),
              D3D_OK);
    // DrawQuad writes to m_vertices, so the large buffer takes its place for the draws, and the
    // fixture's own buffer waits in the local variable.
    std::swap(m_vertices, large);
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    m_effect->SetTechnique(m_effect->GetTechniqueByName("Flat"));
    m_effect->SetVector("g_Color", red);
    DrawQuad(m_effect, 0, 0, 8, 8, kWidth, kHeight, 0, 0, 1, 1, D3DLOCK_DISCARD, 0);
    m_effect->SetVector("g_Color", green);
    // The last six vertices start at 131072 - 6 = 131066, as far from the first write as the
    // buffer allows.
    DrawQuad(m_effect, 8, 0, 16, 8, kWidth, kHeight, 0, 0, 1, 1, D3DLOCK_NOOVERWRITE, kVertices - 6);
    m_effect->SetVector("g_Color", blue);
    std::uint32_t passes = 0;
    ASSERT_EQ(m_effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(m_effect->BeginPass(0), D3D_OK);
    // Draws vertices 0 to 5 again in blue. The red quad must turn blue, and the green one, which
    // this draw leaves out, must stay green.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    m_effect->EndPass();
    m_effect->End();
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    // Swapped back before the release, so that the reference given up belongs to the large buffer
    // and the fixture keeps its own.
    std::swap(m_vertices, large);
    large->Release();
    EXPECT_EQ(Pixel(bytes, kWidth, 4, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(bytes, kWidth, 12, 4), 0xFF00FF00u);
}

TEST_F(GfxDeviceTest, ALongTriangleListDrawsEachTriangleOnce)
{
    // Quads of one pixel each, added up: a pixel drawn twice or not at all shows. The list is
    // longer than the pieces the device draws it in; a leading empty triangle puts the quads'
    // pairs across the pieces' boundaries.
    constexpr std::uint32_t kQuads = 1000;
    // One addition of 0.25 to black gives 63.75, stored as 64 or 0x40. A pixel drawn twice would
    // read 0x80 and a missed one 0, so each error shows as a different value.
    const float quarter[4] = {0.25f, 0, 0, 0};
    for (const std::uint32_t leading : {0u, 1u}) {
        SCOPED_TRACE(leading);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // The leading triangle has three equal corners and so covers no pixel, but it shifts every
        // later triangle by one place in the list.
        std::vector<GfxTest::Vertex> vertices(leading * 3, GfxTest::Vertex{-1, 1, 0, 0});
        for (std::uint32_t k = 0; k < kQuads; ++k) {
            // Quad k covers pixel (k % kWidth, k / kWidth). Clip space runs from -1 to 1 with y
            // pointing up, so x grows from -1 and y falls from 1: quad 0 starts at (-1, 1), the
            // top left corner.
            const float x0 = static_cast<float>(k % kWidth) / kWidth * 2 - 1;
            const float x1 = static_cast<float>(k % kWidth + 1) / kWidth * 2 - 1;
            const float y0 = 1 - static_cast<float>(k / kWidth) / kHeight * 2;
            const float y1 = 1 - static_cast<float>(k / kWidth + 1) / kHeight * 2;
            vertices.insert(vertices.end(), {{x0, y0, 0, 0}, {x1, y0, 0, 0}, {x0, y1, 0, 0},
                                             {x1, y0, 0, 0}, {x1, y1, 0, 0}, {x0, y1, 0, 0}});
        }
        const auto bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(GfxTest::Vertex));
        void* data = nullptr;
        // The buffer has to hold the longer list, 1000 * 6 + 3 = 6003 vertices, and a lock that
        // does not fit would end the test here.
        ASSERT_EQ(m_vertices->Lock(0, bytes, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(data, vertices.data(), bytes);
        ASSERT_EQ(m_vertices->Unlock(), D3D_OK);
        // Source and destination factors of ONE make the draws add up, which is what turns a
        // repeated triangle into a visible error.
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        m_effect->SetTechnique(m_effect->GetTechniqueByName("Flat"));
        m_effect->SetVector("g_Color", quarter);
        m_device->SetVertexDeclaration(m_declaration);
        m_device->SetStreamSource(0, m_vertices, 0, sizeof(GfxTest::Vertex));
        std::uint32_t passes = 0;
        ASSERT_EQ(m_effect->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(m_effect->BeginPass(0), D3D_OK);
        ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<std::uint32_t>(vertices.size() / 3)), D3D_OK);
        m_effect->EndPass();
        m_effect->End();
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);

        const std::vector<std::uint8_t> pixels = ReadBackBuffer();
        std::uint32_t wrong = 0;
        for (std::uint32_t k = 0; k < kWidth * kHeight; ++k) {
            const std::uint32_t expected = k < kQuads ? 0xFF400000u : 0xFF000000u;
            // Mismatches are counted so that a broken draw reports one number instead of one
            // failure per pixel. Pixels past the last quad must still be black.
            wrong += Pixel(pixels, kWidth, k % kWidth, k / kWidth) != expected ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(GfxDeviceTest, TheStencilKeepsItsValuesThroughDrawsAndClearsThatDoNotUseIt)
{
    const float blue[4] = {0, 0, 1, 1};
    const float green[4] = {0, 1, 0, 1};
    // Stencil 1 on the left, 0 on the right; colour-only clears and draws come in between.
    const GfxRect left{0, 0, 16, 16};
    const GfxRect right{16, 0, 32, 16};
    // These clears touch the stencil alone, and the last argument is the value written: 1 on the
    // left, 0 on the right.
    m_device->Clear(1, &left, D3DCLEAR_STENCIL, 0, 1.0f, 1);
    m_device->Clear(1, &right, D3DCLEAR_STENCIL, 0, 1.0f, 0);
    DrawFlat(0, 0, 32, 16, blue);
    // A colour clear of the whole target comes between the stencil writes and the test that uses
    // them. If it reset the stencil, the left square would end up blue instead of green.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    DrawFlat(0, 0, 32, 16, blue);
    m_device->SetRenderState(D3DRS_STENCILENABLE, 1);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_device->SetRenderState(D3DRS_STENCILREF, 1);
    DrawFlat(0, 0, 32, 16, green);
    m_device->SetRenderState(D3DRS_STENCILENABLE, 0);
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    EXPECT_EQ(Pixel(bytes, kWidth, 8, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(bytes, kWidth, 24, 8), 0xFF0000FFu);
    // No quad reaches this pixel, so it shows the red of the colour clear.
    EXPECT_EQ(Pixel(bytes, kWidth, 40, 8), 0xFFFF0000u);
}

TEST_F(GfxDeviceTest, ASecondThreadDrawsWithTheSameDevice)
{
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    std::thread worker([&] {
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        const float green[4] = {0, 1, 0, 1};
        DrawFlat(0, 0, 8, 8, green);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
    });
    // The worker has finished before this thread draws, so the two do not overlap. What is tested
    // is that the device can move to another thread and back with its earlier drawing kept.
    worker.join();
    const float red[4] = {1, 0, 0, 1};
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    DrawFlat(8, 0, 16, 8, red);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    const std::vector<std::uint8_t> bytes = ReadBackBuffer();
    EXPECT_EQ(Pixel(bytes, kWidth, 4, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(bytes, kWidth, 12, 4), 0xFFFF0000u);
}

// The scene's thread keeps the context between its calls, and a thread that uploads meanwhile
// waits for it. When the scene's thread then waits for a lock that the uploader holds (a font's
// glyph lock, the GUI's frame lock), it gives the context back first.
TEST_F(GfxDeviceTest, ASceneThreadWaitingForALockHandsTheContextToItsHolder)
{
    GfxTexture* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8);
    // Locks, writes and unlocks the single texel. The texture is 1 by 1, so the four bytes of the
    // colour fill it whatever the pitch is. The result is false if either device call fails.
    const auto upload = [texture](std::uint32_t color) {
        GfxLockedRect locked;
        if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
            return false;
        std::memcpy(locked.pBits, &color, sizeof color);
        return texture->UnlockRect(0) == D3D_OK;
    };
    SlimReaderWriterLock lock;
    std::atomic<bool> uploaded{false};
    std::promise<void> sceneDone;
    // A lambda of its own, because a failed ASSERT returns from the function it is in. The thread
    // below can then still report that the scene is done instead of letting the wait run out.
    const auto runScene = [&] {
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        // The scene's thread uses the device first, so that it holds the context when the other
        // thread asks for it.
        ASSERT_TRUE(upload(0xFF0000FF));
        EXPECT_TRUE(m_device->Core().IsCurrentOnThisThread()) << "kept inside the scene";
        std::promise<void> holding;
        std::thread holder([&] {
            lock.AcquireExclusive();
            holding.set_value();
            uploaded = upload(0xFF00FF00);
            lock.ReleaseExclusive();
        });
        // Waits until the other thread owns the lock. Without this, the scene's thread could take
        // the lock first and the situation under test would not arise.
        holding.get_future().wait();
        // Both threads now need what the other has: the holder wants the context for its upload,
        // and this thread wants the lock. It can continue when the context is given up during this
        // wait.
        lock.AcquireExclusive();
        // The holder releases the lock after its upload, so once this thread has the lock the
        // result is already stored.
        EXPECT_TRUE(uploaded.load());
        lock.ReleaseExclusive();
        holder.join();
        EXPECT_EQ(m_device->EndScene(), D3D_OK);
    };
    std::thread scene([&] {
        runScene();
        sceneDone.set_value();
    });
    if (sceneDone.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // The two threads wait for each other for ever: nothing can join them.
        std::fputs("the scene's thread and the uploader wait for each other\n", stderr);
        // Ends the process at once without running destructors. Leaving normally would destroy a
        // thread object that can still be joined, which terminates the program, and joining it
        // would block.
        std::_Exit(1);
    }
    scene.join();
    GfxTest::SafeRelease(texture);
}

// A picture painted anew gives its old target back just before it makes the new one: the new
// target takes the old one's storage if it has the same size and format, within the frame only.
TEST_F(GfxDeviceTest, ATargetGivenBackLendsItsStorageToTheNextOfItsKindWithinTheFrame)
{
    // The old target is 16 by 8 in A8R8G8B8 in each case, and the row describes the new one. The
    // second row has the same number of pixels in another shape, and the third has the same bytes
    // per pixel in another format; neither may reuse the storage.
    struct {
        const char* change;
        std::uint32_t width, height;
        GfxFormat format;
        bool presentBetween;
        bool sameStorage;
    } cases[] = {
        {"none", 16, 8, D3DFMT_A8R8G8B8, false, true},
        {"size", 8, 16, D3DFMT_A8R8G8B8, false, false},
        {"format", 16, 8, D3DFMT_X8R8G8B8, false, false},
        {"a Present between", 16, 8, D3DFMT_A8R8G8B8, true, false},
    };
    GfxSurface* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        GfxTexture* old = MakeTexture(16, 8, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
        ASSERT_NE(old, nullptr);
        // The GL name is noted before the release, after which the old texture may no longer be
        // used.
        const std::uint32_t oldStorage = old->Data().glTexture;
        old->Release();
        if (c.presentBetween) {
            ASSERT_EQ(m_device->Present(), D3D_OK);
            // Nothing is kept past the frame (GL may hand out the freed name again).
            EXPECT_TRUE(m_device->Core().spareTargets.empty());
        }
        GfxTexture* made = MakeTexture(c.width, c.height, c.format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
        ASSERT_NE(made, nullptr);
        if (!c.presentBetween)
            EXPECT_EQ(made->Data().glTexture == oldStorage, c.sameStorage);
        GfxSurface* surface = nullptr;
        made->GetSurfaceLevel(0, &surface);
        ASSERT_EQ(m_device->SetRenderTarget(0, surface), D3D_OK);
        // Clearing the new target and reading its last pixel shows that storage taken over from
        // the old one works as a render target over its full size.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040C0, 1.0f, 0), D3D_OK);
        const std::vector<std::uint8_t> bytes = ReadTarget(surface);
        EXPECT_EQ(Pixel(bytes, c.width, c.width - 1, c.height - 1), 0xFF2040C0u);
        // The back buffer becomes the target again before the texture is released, so the device
        // no longer draws into it.
        m_device->SetRenderTarget(0, back);
        surface->Release();
        made->Release();
        // Ends the frame, so that the storage just given back is not carried over into the next
        // case.
        ASSERT_EQ(m_device->Present(), D3D_OK);
    }
    back->Release();
}

TEST_F(GfxDeviceTest, ResetKeepsManagedTexturesAndResizesTheBackBuffer)
{
    GfxTexture* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8);
    GfxLockedRect locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (int i = 0; i < 16; ++i)
        static_cast<std::uint32_t*>(locked.pBits)[i] = 0xFF123456;
    texture->UnlockRect(0);

    FakeClock clock;
    // The loss lasts 1000 milliseconds on the fake clock, so the test decides when it ends and
    // does not have to sleep.
    m_device->SimulateDeviceLoss(1000);
    // The first query reports the loss and the second returns D3D_OK, yet Present still fails. A
    // good answer here does not mean that the device is back; a successful Reset does.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(m_device->Present(), D3DERR_DEVICELOST);
    GfxPresentParameters parameters;
    parameters.BackBufferWidth = 32;
    parameters.BackBufferHeight = 16;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_DEVICELOST);
    // At 999 milliseconds Reset is still refused, and one more millisecond, exactly 1000, lets it
    // through.
    clock.Advance(std::chrono::milliseconds(999));
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_DEVICELOST);
    clock.Advance(std::chrono::milliseconds(1));
    ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);

    GfxSurface* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    GfxSurfaceDesc description;
    back->GetDesc(&description);
    EXPECT_EQ(description.Width, 32u);
    EXPECT_EQ(description.Height, 16u);
    EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8);
    // Reset also sets the viewport to the new back buffer size.
    GfxViewport viewport;
    m_device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);
    // The texture was filled before the loss and is not written again, so the colour in the last
    // pixel must come from contents that outlived the reset.
    DrawTextured(texture, 0, 0, 32, 16, 32, 16);
    const std::vector<std::uint8_t> bytes = ReadTarget(back);
    EXPECT_EQ(Pixel(bytes, 32, 31, 15), 0xFF123456u);
    back->Release();
    texture->Release();
}

TEST(Direct3D, ModesCapsAndFormats)
{
    Direct3D* direct3D = Direct3DCreate(D3D_SDK_VERSION);
    ASSERT_NE(direct3D, nullptr);
    // Display modes are listed for X8R8G8B8 but not for A8R8G8B8: the count for the latter is 0,
    // and asking for its mode 0 is an error.
    EXPECT_GE(direct3D->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 1u);
    EXPECT_EQ(direct3D->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
    GfxDisplayMode mode;
    ASSERT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_A8R8G8B8, 0, &mode), D3DERR_INVALIDCALL);
    GfxCaps caps;
    ASSERT_EQ(direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    // Being usable depends on the purpose as well as the format. A8R8G8B8 works as a render target
    // but not as a vertex texture, and A8, which can be sampled, cannot be rendered to. A usage of
    // 0 asks about plain sampling.
    struct {
        std::uint32_t usage;
        GfxFormat format;
        GfxResult result;
    } cases[] = {
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DFMT_G16R16F, D3D_OK},
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DFMT_A32B32G32R32F, D3D_OK},
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DFMT_A8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3D_OK},
        {0, D3DFMT_A8R3G3B2, D3D_OK},
        {0, 0x31545844 /* DXT1 */, D3DERR_NOTAVAILABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, D3DRTYPE_TEXTURE, c.format), c.result);
    }
    direct3D->Release();
}

} // namespace
