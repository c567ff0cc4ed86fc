/*
 * Exercises Direct3D 9 textures on an offscreen device: how they are created, locked, read,
 * suspended, rebuilt after a mode change and cut from one another. The fixture starts a device for
 * each of its tests and makes textures through the renderer's manager, while small helpers build
 * descriptions and nodes and read pixels back. Pixel access follows one order: Lock a rectangle,
 * get or set pixels counted from its corner, then Unlock; ReadPixel and GetPixelData are called
 * with no lock held. Failed creations are also checked through the captured log, so the wording of
 * those messages is fixed here too.
 */
#include "engine/plugins/d3d9/D3DTexture2D.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OffscreenDevice.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/BindFlags.h"
#include "engine/engine/rendering/ResourceFlags.h"
#include "engine/engine/rendering/ResourceUsage.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/D3DPixelFormats.h"
#include "engine/plugins/d3d9/D3DTextureManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/internal/DeviceCore.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"
#include "support/TextureFiles.h"

namespace {

using Engine::BindFlags;
using Engine::LockFlags;
using Engine::ResourceUsage;
using Engine::TextureFormat;
using Color = Engine::Texture2D::Color;
using Rect = Engine::Texture2D::Rect;

// Sets only the requested format; the format a texture really got is read from actualFormat after
// creation.
Engine::Texture2DInfo Info(std::int32_t width, std::int32_t height, TextureFormat::Enumeration format,
                           std::int32_t bindFlags = BindFlags::SHADER_RESOURCE)
{
    Engine::Texture2DInfo info;
    info.width = width;
    info.height = height;
    info.requestedFormat = format;
    info.bindFlags = bindFlags;
    return info;
}

// Reads one pixel of the texture's level 0 through a lock of its used rectangle.
Color PixelOf(Engine::Texture2D& texture, std::uint32_t x, std::uint32_t y)
{
    // Starts outside the range of a colour, so that a lock or read that fails also fails the
    // caller's comparison instead of passing as black. The expectations do not stop the function,
    // which has a value to return.
    Color color(-1.0f, -1.0f, -1.0f, -1.0f);
    EXPECT_TRUE(texture.Lock(texture.GetUsedRect(), LockFlags::READ, 0));
    EXPECT_TRUE(texture.GetPixel(color, x, y));
    EXPECT_TRUE(texture.Unlock(0));
    return color;
}

// The default tolerance is about half a step of an 8-bit channel: 1/512 is 0.00195 and one step,
// 1/255, is 0.0039, so a value that is off by one byte fails.
void ExpectColor(const Color& actual, const Color& expected, float tolerance = 1.0f / 512.0f)
{
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(actual[channel], expected[channel], tolerance) << "channel " << channel;
}

Color Byte(int r, int g, int b, int a)
{
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

Engine::XML::Node TextureTestNode(std::wstring_view text)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text));
    return node;
}

// Each test gets a fresh fixture and with it a device of its own. A device that does not start is
// a fatal failure in SetUp, and the test body is then not run.
class D3DTexture2DTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.started); }

    // The texture has its class and name but no device texture yet; one of the create calls has to
    // follow.
    std::shared_ptr<D3D9::D3DTexture2D> NewTexture(const std::wstring& name = L"T")
    {
        auto texture = std::dynamic_pointer_cast<D3D9::D3DTexture2D>(
            device.renderer->GetTextureManager()->NewTexture2D());
        EXPECT_NE(texture, nullptr);
        texture->SetName(name);
        return texture;
    }

    std::shared_ptr<D3D9::D3DTexture2D> UserTexture(const Engine::Texture2DInfo& info)
    {
        auto texture = NewTexture();
        EXPECT_TRUE(texture->CreateFromUserEingabe(info).ok);
        return texture;
    }

    // The device texture's level 0 as the device holds it.
    static Platform::GfxSurfaceDesc DescOf(D3D9::D3DTexture2D& texture)
    {
        // Goes through GetNativeTexture, so asking for the description also resumes a suspended
        // texture and marks it as used. Without a device texture the expectation fails and a
        // default description comes back.
        Platform::GfxSurfaceDesc description;
        Platform::GfxTexture* native = texture.GetNativeTexture();
        EXPECT_NE(native, nullptr);
        if (native != nullptr)
            native->GetLevelDesc(0, &description);
        return description;
    }

    // A fixture member, so it outlives the textures a test body holds in local variables: they are
    // released while the device still exists.
    D3D9Test::OffscreenDevice device;
};

// Needs no device, as the choice is made from the description alone. The rows show that binding as
// a render target or depth buffer decides over the usage: GPU_WRITE alone gives system memory, but
// GPU_WRITE with RENDER_TARGET gives the default pool. CPU_READ alone also gives system memory,
// and adding CPU_WRITE makes it managed.
TEST(D3DTextureCreation, PoolAndUsageFollowTheBindFlagsTheUsageAndTheResourceFlags)
{
    struct {
        std::int32_t usage;
        std::int32_t bindFlags;
        std::int32_t resourceFlags;
        std::uint32_t pool;
        std::uint32_t d3dUsage;
    } cases[] = {
        {ResourceUsage::GPU_READ | ResourceUsage::CPU_WRITE, BindFlags::SHADER_RESOURCE, 0, Platform::D3DPOOL_MANAGED, 0},
        {ResourceUsage::DYNAMIC, BindFlags::NONE, 0, Platform::D3DPOOL_MANAGED, 0},
        {ResourceUsage::GPU_WRITE, BindFlags::NONE, 0, Platform::D3DPOOL_SYSTEMMEM, 0},
        {ResourceUsage::CPU_READ, BindFlags::NONE, 0, Platform::D3DPOOL_SYSTEMMEM, 0},
        {ResourceUsage::CPU_READ | ResourceUsage::CPU_WRITE, BindFlags::NONE, 0, Platform::D3DPOOL_MANAGED, 0},
        {ResourceUsage::NONE, BindFlags::NONE, 0, Platform::D3DPOOL_MANAGED, 0},
        {ResourceUsage::GPU_WRITE, BindFlags::RENDER_TARGET, 0, Platform::D3DPOOL_DEFAULT, Platform::D3DUSAGE_RENDERTARGET},
        {ResourceUsage::DYNAMIC | ResourceUsage::GPU_READ, BindFlags::DEPTH_STENCIL, 0, Platform::D3DPOOL_DEFAULT,
         Platform::D3DUSAGE_DEPTHSTENCIL},
        {ResourceUsage::GPU_READ, BindFlags::SHADER_RESOURCE, Engine::ResourceFlags::GENERATE_MIPS,
         Platform::D3DPOOL_MANAGED, Platform::D3DUSAGE_AUTOGENMIPMAP},
    };
    for (const auto& c : cases) {
        Engine::Texture2DInfo info;
        info.usage = c.usage;
        info.bindFlags = c.bindFlags;
        info.resourceFlags = c.resourceFlags;
        // The choice has to take actualFormat; requestedFormat is left at its default here, so
        // using that one instead would miss the R5G6B5 expected below.
        info.actualFormat = TextureFormat::R5G6B5_U;
        const D3D9::D3DTextureCreation creation = D3D9::ChooseTextureCreation(info);
        EXPECT_EQ(creation.pool, c.pool) << "usage " << c.usage << " bind " << c.bindFlags;
        EXPECT_EQ(creation.usage, c.d3dUsage) << "usage " << c.usage << " bind " << c.bindFlags;
        EXPECT_EQ(creation.format, Platform::D3DFMT_R5G6B5);
    }
}

TEST_F(D3DTexture2DTest, UserTexturesGetDeviceTexturesOfTheirSizeFormatPoolAndUsage)
{
    struct {
        TextureFormat::Enumeration format;
        std::int32_t bindFlags;
        Platform::GfxFormat d3dFormat;
        std::uint32_t pool;
        std::uint32_t usage;
    } cases[] = {
        {TextureFormat::ARGB8_U, BindFlags::SHADER_RESOURCE, Platform::D3DFMT_A8R8G8B8, Platform::D3DPOOL_MANAGED, 0},
        {TextureFormat::R5G6B5_U, BindFlags::SHADER_RESOURCE, Platform::D3DFMT_R5G6B5, Platform::D3DPOOL_MANAGED, 0},
        {TextureFormat::ARGB8_U, BindFlags::RENDER_TARGET, Platform::D3DFMT_A8R8G8B8, Platform::D3DPOOL_DEFAULT,
         Platform::D3DUSAGE_RENDERTARGET},
        {TextureFormat::D24S8_U, BindFlags::DEPTH_STENCIL, Platform::D3DFMT_D24S8, Platform::D3DPOOL_DEFAULT,
         Platform::D3DUSAGE_DEPTHSTENCIL},
    };
    for (const auto& c : cases) {
        // Width and height differ, so that swapping them on the way to the device would show.
        const auto texture = UserTexture(Info(24, 16, c.format, c.bindFlags));
        const Platform::GfxSurfaceDesc description = DescOf(*texture);
        EXPECT_EQ(description.Width, 24u);
        EXPECT_EQ(description.Height, 16u);
        EXPECT_EQ(description.Format, c.d3dFormat);
        EXPECT_EQ(description.Pool, c.pool);
        // Only the two bits in question are compared; other usage bits the device may report do
        // not matter here.
        EXPECT_EQ(description.Usage & (Platform::D3DUSAGE_RENDERTARGET | Platform::D3DUSAGE_DEPTHSTENCIL), c.usage);
        EXPECT_TRUE(texture->IsCreated());
        EXPECT_EQ(texture->GetTextureInfo().actualFormat, c.format);
    }
}

TEST_F(D3DTexture2DTest, AUserTextureWithoutAFormatIsMadeA8R8G8B8AndSaysSo)
{
    const auto texture = UserTexture(Info(8, 8, TextureFormat::UNKNOWN));
    EXPECT_EQ(DescOf(*texture).Format, Platform::D3DFMT_A8R8G8B8);
    // The substitute has to be written back to actualFormat, since whoever asked for UNKNOWN can
    // learn the pixel layout only from there.
    EXPECT_EQ(texture->GetTextureInfo().actualFormat, TextureFormat::ARGB8_U);
}

TEST_F(D3DTexture2DTest, GetNativeTextureResumesMarksUsedAndFallsBackToTheParent)
{
    const auto texture = UserTexture(Info(8, 8, TextureFormat::ARGB8_U));
    // Nothing has been written to this texture, so it may be suspended.
    texture->Suspend();
    ASSERT_TRUE(texture->IsSuspended());
    // The tick count is handed out by reference and shared between managers. The value is
    // arbitrary; it only has to turn up again as the last use, which shows that GetNativeTexture
    // stamps the texture with the current tick.
    Engine::TextureManager::SharedTickCount() = 4242;
    EXPECT_NE(texture->GetNativeTexture(), nullptr);
    EXPECT_FALSE(texture->IsSuspended());
    EXPECT_EQ(texture->GetLastUse(), 4242u);

    // Without a device texture of its own a texture hands out its parent's.
    const auto part = NewTexture(L"Part");
    // The node has no CUT attribute, so the part gets no copy of its rectangle and stays a view
    // into the parent.
    ASSERT_TRUE(part->CreatePartFromTexture(TextureTestNode(L"<P NAME=\"Part\" L=\"0\" T=\"0\" R=\"4\" B=\"4\"/>"),
                                            texture)
                    .ok);
    EXPECT_EQ(part->GetNativeTexture(), texture->GetNativeTexture());
}

TEST_F(D3DTexture2DTest, AFailedCreationLogsTheNameAndTheResult)
{
    TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    const auto texture = NewTexture(L"Huge");
    // No device makes a texture this large.
    EXPECT_FALSE(texture->CreateFromUserEingabe(Info(1 << 20, 1 << 20, TextureFormat::ARGB8_U)).ok);
    // A failed creation must leave the texture as if none had been tried: not created, and with no
    // device texture to hand out.
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(texture->GetNativeTexture(), nullptr);
    bool found = false;
    // Compares only the start, because the digits of the result depend on the device. The minus
    // sign belongs to the check: a failing HRESULT has its top bit set and prints as a negative
    // number. Name and "HR:" follow each other without a space.
    for (const std::wstring& message : TestSupport::LogMessages(capture))
        found = found || message.starts_with(L"D3D9::D3DTexture2D::createFromUserEingabeImpl couldn't create Texture: HugeHR: -");
    EXPECT_TRUE(found);
}

// Checks each format twice: the bytes SetPixel left in the device texture against the format's own
// writer, and ReadPixel against the format's own reader.
TEST_F(D3DTexture2DTest, WrittenColoursReachTheDeviceTextureAsTheFormatsBytes)
{
    const TextureFormat::Enumeration formats[] = {
        TextureFormat::ARGB32_D, TextureFormat::ARGB8_U, TextureFormat::XRGB8_U, TextureFormat::R5G6B5_U,
        TextureFormat::X1RGB5_U, TextureFormat::R16_F,   TextureFormat::R32_D,   TextureFormat::RG16_F,
        TextureFormat::ARGB4_U,  TextureFormat::A8RG3B2_U, TextureFormat::AL8_U, TextureFormat::A8_U,
    };
    // Four different channel values, so that exchanged channels give different bytes in the
    // formats that keep them.
    const Color written(0.6f, 0.3f, 0.9f, 0.4f);
    for (const TextureFormat::Enumeration format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        const auto texture = UserTexture(Info(4, 4, format));
        const D3D9::D3DFormat d3dFormat = D3D9::ToD3DFormat(format);
        ASSERT_TRUE(texture->Lock(Rect(0, 0, 4, 4), LockFlags::WRITE, 0));
        EXPECT_TRUE(texture->SetPixel(written, 2, 1));
        ASSERT_TRUE(texture->Unlock(0));

        // The buffer has the size of one pixel in this format. A size of zero would make the
        // comparison of bytes below pass without comparing anything, hence the assertion.
        std::vector<std::uint8_t> expected(D3D9::PixelBytes(d3dFormat));
        ASSERT_FALSE(expected.empty());
        D3D9::WriteD3DPixel(d3dFormat, expected.data(), written);
        Platform::GfxLockedRect locked;
        // Right and bottom are exclusive, so this covers the single pixel (2, 1), and pBits then
        // points straight at it without any pitch arithmetic.
        const Platform::GfxRect pixel{2, 1, 3, 2};
        Platform::GfxTexture* native = texture->GetNativeTexture();
        // Locks the device texture directly, past the class under test, so that an error made
        // alike in SetPixel and GetPixel cannot cancel itself out.
        ASSERT_TRUE(Platform::Succeeded(native->LockRect(0, &locked, &pixel, Platform::D3DLOCK_READONLY)));
        const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + expected.size()), expected);
        native->UnlockRect(0);

        Color read(-1.0f, -1.0f, -1.0f, -1.0f);
        // Starts from another value than the colour above: if both reads left their output
        // untouched, the two would still differ and the test would fail.
        Color decoded(-2.0f, -2.0f, -2.0f, -2.0f);
        D3D9::ReadD3DPixel(d3dFormat, expected.data(), decoded);
        EXPECT_TRUE(texture->ReadPixel(read, 2, 1));
        // Both colours are decoded from the same bytes, so they have to match exactly.
        ExpectColor(read, decoded, 0.0f);
    }
}

TEST_F(D3DTexture2DTest, PixelsOfAFormatWithoutAConversionAreRefused)
{
    const auto texture = UserTexture(Info(4, 4, TextureFormat::D24S8_U, BindFlags::DEPTH_STENCIL));
    // The lock itself has to succeed; the refusal belongs to GetPixel, which reports it by
    // returning false.
    ASSERT_TRUE(texture->Lock(Rect(0, 0, 4, 4), LockFlags::READ, 0));
    Color color;
    EXPECT_FALSE(texture->GetPixel(color, 0, 0));
    texture->Unlock(0);
}

// A render target is read and written through a copy in system memory, and Unlock decides from the
// lock's flags whether that copy goes back to the device.
TEST_F(D3DTexture2DTest, ARenderTargetLockUploadsOnlyWhatItWasAllowedToWrite)
{
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    const Color green(0.0f, 1.0f, 0.0f, 1.0f);
    struct {
        LockFlags::Enumeration flags;
        bool uploads;
    } cases[] = {
        {LockFlags::READ, false},
        {LockFlags::WRITE, true},
        {LockFlags::READ_WRITE, true},
        {LockFlags::DISCARD, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        const auto texture = UserTexture(Info(4, 4, TextureFormat::ARGB8_U, BindFlags::RENDER_TARGET));
        ASSERT_TRUE(texture->FillRect(red, Rect(0, 0, 4, 4), 0));
        // What the device holds is read through the system-memory copy.
        ExpectColor(PixelOf(*texture, 3, 3), red);

        ASSERT_TRUE(texture->Lock(Rect(0, 0, 4, 4), c.flags, 0));
        // Succeeds under a READ lock as well, since it changes only the copy. What differs is
        // Unlock: after READ the green pixel must not reach the device.
        EXPECT_TRUE(texture->SetPixel(green, 1, 1));
        ASSERT_TRUE(texture->Unlock(0));
        Color onDevice;
        // Reads the device's content again after the unlock, so under READ it must give the red of
        // the fill and not the green left in the copy. Only pixel (1, 1) is compared; for DISCARD
        // nothing is said about the others.
        ASSERT_TRUE(texture->ReadPixel(onDevice, 1, 1));
        ExpectColor(onDevice, c.uploads ? green : red);
    }
}

// Records what a texture hands out at the moment the device is lost, a state that is over again
// once the mode change returns.
struct NativeProbe : SigSlot::has_slots {
    int onLost()
    {
        afterLoss = texture->GetNativeTexture();
        return 0;
    }
    D3D9::D3DTexture2D* texture = nullptr;
    // A non-null marker that is never dereferenced. A null found later therefore proves both that
    // the slot ran and that the texture was gone by then.
    Platform::GfxTexture* afterLoss = reinterpret_cast<Platform::GfxTexture*>(1);
};

TEST_F(D3DTexture2DTest, RenderTargetsAreRemadeAfterAModeChangeAndManagedTexturesAreLeftAlone)
{
    const auto target = UserTexture(Info(24, 16, TextureFormat::ARGB8_U, BindFlags::RENDER_TARGET));
    const auto managed = UserTexture(Info(8, 8, TextureFormat::ARGB8_U));
    // Gives the managed texture content, so that the test can tell a texture that was kept from
    // one that was remade empty.
    ASSERT_TRUE(managed->FillRect(Byte(10, 20, 30, 255), Rect(0, 0, 8, 8), 0));
    Platform::GfxTexture* managedNative = managed->GetNativeTexture();

    // Runs after the textures' own slots.
    NativeProbe probe;
    // A plain pointer: the target is declared before the probe and so outlives it.
    probe.texture = target.get();
    device.renderer->DeviceLostSignal.connect(&probe, &NativeProbe::onLost, 0xFFFFFFFFu);
    // Direct3D 9 refuses to reset a device while textures of the default pool exist, so the target
    // has to let go of its own before the reset and make a new one after it.
    ASSERT_TRUE(device.ChangeMode(400, 300));

    EXPECT_EQ(probe.afterLoss, nullptr) << "the render target kept its texture over the reset";
    EXPECT_TRUE(target->IsCreated());
    const Platform::GfxSurfaceDesc description = DescOf(*target);
    EXPECT_EQ(description.Width, 24u);
    EXPECT_EQ(description.Height, 16u);
    EXPECT_EQ(description.Pool, Platform::D3DPOOL_DEFAULT);
    // The runtime keeps managed textures over a reset, so both the pointer and the pixels have to
    // be the same as before.
    EXPECT_EQ(managed->GetNativeTexture(), managedNative);
    ExpectColor(PixelOf(*managed, 7, 7), Byte(10, 20, 30, 255));
}

class D3DTexture2DFiles : public D3DTexture2DTest {
protected:
    TestSupport::TextureFiles files;
    Engine::TextureLoadParams noLimits;
};

TEST_F(D3DTexture2DFiles, NodeAndFileTexturesHoldTheImageAndCanNoLongerBeSuspended)
{
    // The written image encodes positions: pixel (x, y) holds red x, green y, blue 0 and full
    // alpha. The checks below rely on this, for example (11, 9) reads as 11, 9, 0, 255.
    files.WritePng(L"tiles.png", 12, 10);
    const auto fromNode = NewTexture(L"Node");
    ASSERT_TRUE(fromNode->CreateFromNode(TextureTestNode(L"<T NAME=\"Node\" FILE_NAME=\"tiles.png\"/>"), noLimits).ok);
    const auto fromFile = NewTexture(L"File");
    Engine::File file;
    ASSERT_TRUE(file.Open(L"tiles.png", 0));
    ASSERT_TRUE(fromFile->CreateFromFile(file, noLimits).ok);
    // The counterpart for the last check: same size, but without an image in it, so it may still
    // be suspended.
    const auto user = UserTexture(Info(12, 10, TextureFormat::ARGB8_U));

    // Both ways of loading have to give the same result. The last two pixels have different x and
    // y, so exchanged axes would show.
    for (const auto& texture : {fromNode, fromFile}) {
        SCOPED_TRACE(texture->GetName());
        EXPECT_EQ(DescOf(*texture).Width, 12u);
        EXPECT_FALSE(texture->CanSuspend());
        ExpectColor(PixelOf(*texture, 0, 0), Byte(0, 0, 0, 255));
        ExpectColor(PixelOf(*texture, 11, 9), Byte(11, 9, 0, 255));
        ExpectColor(PixelOf(*texture, 5, 7), Byte(5, 7, 0, 255));
    }
    EXPECT_TRUE(user->CanSuspend());
}

TEST_F(D3DTexture2DFiles, ImageTexturesThatGetNoDeviceTextureLogTheResultTheFileAndTheName)
{
    // The file exists and can be decoded, so the failure comes from making the device texture and
    // not from loading.
    files.WritePng(L"tiles.png", 4, 4);
    // A renderer that was never started has no device.
    Engine::DisplayBaseParams params;
    D3D9::D3D9Renderer unstarted(nullptr, params);
    D3D9::D3DTextureManager manager(&unstarted);
    TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;

    const auto fromNode = manager.NewTexture2D();
    fromNode->SetName(L"Node");
    EXPECT_FALSE(fromNode->CreateFromNode(TextureTestNode(L"<T NAME=\"Node\" FILE_NAME=\"tiles.png\"/>"), noLimits).ok);
    const auto fromFile = manager.NewTexture2D();
    fromFile->SetName(L"File");
    Engine::File file;
    ASSERT_TRUE(file.Open(L"tiles.png", 0));
    EXPECT_FALSE(fromFile->CreateFromFile(file, noLimits).ok);

    // The code expected in both messages when there is no device to make the texture.
    const std::wstring result = std::to_wstring(Platform::D3DERR_INVALIDCALL);
    const std::vector<std::wstring> expected = {
        L"D3D9::D3DTexture2D::createFromNodeImpl CreateTexture2D() failed! HR:" + result + L" Texture: tiles.png Node",
        L"D3D9::D3DTexture2D::createFromFileImpl CreateTexture2D() failed! HR:" + result + L" Texture: tiles.png File",
    };
    std::vector<std::wstring> ours;
    // Other parts of the engine may log as well, so only messages of this plugin are kept.
    // Comparing whole lists then fixes the order and allows just one message for each failed
    // texture.
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"D3D9::"))
            ours.push_back(message);
    }
    EXPECT_EQ(ours, expected);
    EXPECT_FALSE(fromNode->IsCreated());
    EXPECT_FALSE(fromFile->IsCreated());
}

// Hands a decoded image to the node path directly, as a decoder that gave less than asked would.
class ImageTexture final : public D3D9::D3DTexture2D {
public:
    using D3DTexture2D::D3DTexture2D;
    // Fills in the description by hand and calls the protected step directly, so the described
    // size can differ from the size of the image.
    bool Create(std::int32_t width, std::int32_t height, TextureFormat::Enumeration format,
                const Engine::DecodedImage& image)
    {
        m_info.width = width;
        m_info.height = height;
        m_info.actualFormat = format;
        return createFromNodeImpl(Engine::XML::Node(), image);
    }
};

// The description says 4 x 3 while the image has 2 x 2 pixels. Rows have to be taken at the
// image's width, and what lies outside the image has to become zero instead of being read from
// beyond its 16 bytes.
TEST_F(D3DTexture2DTest, ADescriptionLargerThanTheDecodedImageTakesOnlyTheImagesPixels)
{
    Engine::DecodedImage image;
    image.ok = true;
    image.width = 2;
    image.height = 2;
    // Two by two pixels of four bytes, in the order red, green, blue, alpha. Byte i holds i * 16 +
    // 15, from 15 up to 255. Pixel (1, 1) starts at byte 12 and so holds 207, 223, 239 and 255.
    image.pixels = std::make_shared<Engine::FileBuffer>(16u);
    for (std::uint32_t i = 0; i < 16; ++i)
        image.pixels->GetData()[i] = static_cast<std::uint8_t>(i * 16 + 15);
    for (const TextureFormat::Enumeration format : {TextureFormat::ARGB8_U, TextureFormat::ARGB32_D}) {
        SCOPED_TRACE(static_cast<int>(format));
        ImageTexture texture(device.renderer.get());
        ASSERT_TRUE(texture.Create(4, 3, format, image));
        ExpectColor(PixelOf(texture, 0, 0), Byte(15, 31, 47, 63));
        ExpectColor(PixelOf(texture, 1, 1), Byte(207, 223, 239, 255));
        // Beside the image in a row it does have; the next check lies outside it in both
        // directions.
        ExpectColor(PixelOf(texture, 2, 0), Byte(0, 0, 0, 0));
        ExpectColor(PixelOf(texture, 3, 2), Byte(0, 0, 0, 0));
    }
}

TEST_F(D3DTexture2DFiles, ACutPartCopiesItsRectangleAndAFailedCopyLeavesItWithoutTexture)
{
    // The sheet's pixels hold their own position, so a pixel of the part tells where in the parent
    // it came from.
    files.WritePng(L"sheet.png", 8, 8);
    const auto parent = NewTexture(L"Sheet");
    ASSERT_TRUE(parent->CreateFromNode(TextureTestNode(L"<T NAME=\"Sheet\" FILE_NAME=\"sheet.png\"/>"), noLimits).ok);

    const auto part = NewTexture(L"Cut");
    // With CUT the part gets a texture of its own. The rectangle from (2, 3) to (6, 7) is 4 x 4,
    // so the part's pixel (0, 0) is the parent's (2, 3) and its (3, 3) is the parent's (5, 6).
    ASSERT_TRUE(
        part->CreatePartFromTexture(TextureTestNode(L"<P NAME=\"Cut\" CUT=\"1\" L=\"2\" T=\"3\" R=\"6\" B=\"7\"/>"), parent)
            .ok);
    EXPECT_NE(part->GetNativeTexture(), parent->GetNativeTexture());
    EXPECT_EQ(DescOf(*part).Width, 4u);
    ExpectColor(PixelOf(*part, 0, 0), Byte(2, 3, 0, 255));
    ExpectColor(PixelOf(*part, 3, 3), Byte(5, 6, 0, 255));

    TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    const auto outside = NewTexture(L"Outside");
    // The rectangle reaches to 10 in a sheet of 8 x 8, so the copy fails, and the part must not be
    // left marked as created.
    EXPECT_FALSE(outside
                     ->CreatePartFromTexture(
                         TextureTestNode(L"<P NAME=\"Outside\" CUT=\"1\" L=\"6\" T=\"6\" R=\"10\" B=\"10\"/>"), parent)
                     .ok);
    EXPECT_FALSE(outside->IsCreated());
    bool logged = false;
    for (const std::wstring& message : TestSupport::LogMessages(capture))
        logged = logged || message == L"D3D9::D3DTexture2D::createPartFromTextureImpl CopyColorFrom() failed! TEXPART: Outside";
    EXPECT_TRUE(logged);
}

TEST_F(D3DTexture2DTest, TheRenderersManagersMakeD3DTexturesBoundToTheRenderer)
{
    Engine::TextureManager* first = device.renderer->GetTextureManager();
    // The renderer gives the further manager out as a weak pointer; the lock keeps it alive for
    // the loop. Had it already expired, the cast of the null pointer would fail the first
    // assertion.
    const std::shared_ptr<Engine::TextureManager> further = device.renderer->CreateTextureManager().lock();
    for (Engine::TextureManager* manager : {first, further.get()}) {
        ASSERT_NE(dynamic_cast<D3D9::D3DTextureManager*>(manager), nullptr);
        const auto texture = std::dynamic_pointer_cast<D3D9::D3DTexture2D>(manager->NewTexture2D());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetD3DRenderer(), device.renderer.get());
        // Belonging to a renderer is settled when the object is made; the device texture comes
        // only with a create call.
        EXPECT_EQ(texture->GetNativeTexture(), nullptr);
    }
    EXPECT_NE(first, further.get());
}

// A texture whose suspension lock a test can hold.
class HeldTexture final : public D3D9::D3DTexture2D {
public:
    using D3DTexture2D::D3DTexture2D;
    using D3DTexture2D::GetSuspensionLock;
};

// The render step keeps the context inside its scene. A thread that suspends a texture holds
// its suspension lock and waits for the context to free the device texture; when the render
// step then waits for the same lock (a font page it has just made), it gives the context back.
TEST_F(D3DTexture2DTest, ASceneWaitingForATexturesSuspensionHandsTheContextToTheSuspendingThread)
{
    // Made without the manager, which would give a plain D3DTexture2D whose suspension lock is out
    // of the test's reach.
    auto texture = std::make_shared<HeldTexture>(device.renderer.get());
    ASSERT_TRUE(texture->CreateFromUserEingabe(Info(8, 8, TextureFormat::ARGB8_U)).ok);
    const Rect whole(0, 0, 8, 8);
    Platform::GfxDevice& gfx = *device.renderer->GetDevice();
    // Lets the main thread wait with a time limit, which joining a std::thread does not offer.
    std::promise<void> sceneDone;
    std::thread scene([&] {
        ASSERT_EQ(gfx.BeginScene(), Platform::D3D_OK);
        // Uploaded, so that freeing it needs the context; no pixel written, so it may suspend.
        ASSERT_TRUE(texture->Lock(whole, LockFlags::DISCARD, 0));
        ASSERT_TRUE(texture->Unlock(0));
        ASSERT_TRUE(texture->CanSuspend());
        EXPECT_TRUE(gfx.Core().IsCurrentOnThisThread()) << "kept inside the scene";
        // Fixes the order of the two threads: the scene goes on only once the suspender owns the
        // lock. Otherwise the scene could take it first, and the situation under test would not
        // arise.
        std::promise<void> holding;
        std::thread suspender([&] {
            std::lock_guard lock(texture->GetSuspensionLock());
            // Signalled after taking the lock but before Suspend, so the scene's Lock call can
            // meet a suspension still under way.
            holding.set_value();
            texture->Suspend();
        });
        holding.get_future().wait();
        // Rebuilt after the suspension.
        EXPECT_TRUE(texture->Lock(whole, LockFlags::WRITE, 0));
        // The scene's Lock got through only after the suspension, and had to bring the device
        // texture back before it could give out pixels.
        EXPECT_FALSE(texture->IsSuspended());
        EXPECT_TRUE(texture->Unlock(0));
        suspender.join();
        // The scene has to end normally on this thread although the context was given away in the
        // middle of it.
        EXPECT_EQ(gfx.EndScene(), Platform::D3D_OK);
        // Comes last, after the suspender has been joined, so once it is set the final join has
        // only the end of this function to wait for.
        sceneDone.set_value();
    });
    if (sceneDone.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // The two threads wait for each other for ever: nothing can join them.
        std::fputs("the scene's thread and the suspending thread wait for each other\n", stderr);
        // Leaves without running destructors. Destroying a std::thread that is still joinable
        // would terminate the program, and the device is still in use by the stuck threads.
        std::_Exit(1);
    }
    scene.join();
}

} // namespace

// The byte rows GetPixelData gives are what the pixel reads give, for the formats read a row at a
// time and one read pixel by pixel alike.
TEST_F(D3DTexture2DTest, PixelDataHoldsThePixelsOfTheRectangleAsBytes)
{
    const TextureFormat::Enumeration formats[] = {TextureFormat::ARGB8_U, TextureFormat::XRGB8_U,
                                                  TextureFormat::R5G6B5_U};
    // Red depends only on the column and green only on the row, so a result shifted by a row or
    // column shows. At (1, 1) the values are 47, 63, 225 and 165.
    const auto colourAt = [](std::uint32_t x, std::uint32_t y) {
        return Byte(static_cast<int>(40 * x + 7), static_cast<int>(60 * y + 3), static_cast<int>(255 - 30 * x),
                    static_cast<int>(100 + 25 * x + 40 * y));
    };
    // Right and bottom are exclusive: four pixels wide and two high. It starts away from the
    // corner and is narrower than the texture, so a forgotten offset or row pitch gives wrong
    // bytes.
    const Rect rect(1, 1, 5, 3);
    for (const TextureFormat::Enumeration format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        const auto texture = UserTexture(Info(6, 4, format));
        ASSERT_TRUE(texture->Lock(Rect(0, 0, 6, 4), LockFlags::WRITE, 0));
        for (std::uint32_t y = 0; y < 4; ++y) {
            for (std::uint32_t x = 0; x < 6; ++x)
                EXPECT_TRUE(texture->SetPixel(colourAt(x, y), x, y));
        }
        ASSERT_TRUE(texture->Unlock(0));

        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(texture->Lock(rect, LockFlags::READ, 0));
        for (std::uint32_t y = 0; y < 2; ++y) {
            for (std::uint32_t x = 0; x < 4; ++x) {
                Color color;
                // Counted from the corner of the locked rectangle, so (0, 0) here is the texture's
                // pixel (1, 1).
                ASSERT_TRUE(texture->GetPixel(color, x, y));
                // Red, green, blue, alpha, whatever order the format stores them in. Adding 0.5
                // rounds to the nearest byte where the cast alone would cut off.
                for (int channel = 0; channel < 4; ++channel)
                    expected.push_back(static_cast<std::uint8_t>(color[channel] * 255.0f + 0.5f));
            }
        }
        ASSERT_TRUE(texture->Unlock(0));

        std::shared_ptr<Engine::FileBuffer> pixels;
        ASSERT_TRUE(texture->GetPixelData(pixels, rect));
        ASSERT_NE(pixels, nullptr);
        // Compares the size too: 4 x 2 pixels of four bytes are 32 bytes, with no padding between
        // the rows.
        EXPECT_EQ(std::vector<std::uint8_t>(pixels->GetData(), pixels->GetData() + pixels->GetSize()), expected);
        // The alpha byte of the format without alpha is opaque.
        if (format == TextureFormat::XRGB8_U) {
            EXPECT_EQ(pixels->GetData()[3], 255);
        } else if (format == TextureFormat::ARGB8_U) {
            // The first pixel of the rectangle is (1, 1), whose alpha was written as 165. A fixed
            // value is needed here, because the comparison above would not notice an alpha that
            // both ways of reading get wrong alike.
            EXPECT_EQ(pixels->GetData()[3], 100 + 25 + 40);
        }
    }
}
