/*
 * Creates textures from XML nodes, open files, parent textures and plain descriptions, and checks
 * what each way leaves behind: size, names, creation source, device data and log messages.
 * CpuTexture2D keeps its pixels readable and counts its device creations, so the tests can tell a
 * texture that is merely described from one that holds data. Many tests write small images whose
 * colours encode the pixel position, load them, and read single pixels back to prove which region
 * arrived. Suspending, resuming and saving are then checked against the same stored description.
 */
#include "engine/engine/rendering/Texture2D.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "TextureTestSupport.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/BindFlags.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/resources/File.h"
#include "support/CpuTexture2D.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"
#include "support/TextureFiles.h"

namespace {

using Engine::TextureCreationSource;
using Engine::TextureFormat;
using Engine::TextureLoadParams;
using Engine::XML::Node;
using TestSupport::CpuTexture2D;
using TestSupport::TextureFiles;
using TextureTest::ParseNode;
using Color = Engine::Texture2D::Color;
using Rect = Engine::Texture2D::Rect;

// The messages of one creation method, without the method name.
std::vector<std::wstring> MessagesOf(const Engine::LogCapture& capture, const std::wstring& method)
{
    std::vector<std::wstring> messages;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        // Only the prefix is cut, so the space after the method name stays: a failed load gives "
        // Loading failed! ", with a blank at both ends.
        if (message.starts_with(method))
            messages.push_back(message.substr(method.size()));
    }
    return messages;
}

std::wstring AttributeTextOf(const Node& node, const std::wstring& key)
{
    // A missing attribute becomes readable text, so a comparison fails with a clear message and no
    // null pointer is followed.
    const Engine::XML::Attribute* attribute = node.FindAttribute(key);
    return attribute ? attribute->GetText() : L"(missing)";
}

// The pixel of a created texture at (x, y) of its used rectangle, read through a lock.
Color PixelOf(Engine::Texture2D& texture, std::uint32_t x, std::uint32_t y)
{
    // Not a colour any image holds, so a read that wrote nothing shows up in the comparison.
    Color color(-1.0f, -1.0f, -1.0f, -1.0f);
    // Locking also wakes a suspended texture, which the test of suspended creation relies on. A
    // fatal ASSERT cannot be used in a function that returns a value, so a failed lock is reported
    // and the code goes on.
    EXPECT_TRUE(texture.Lock(texture.GetUsedRect(), Engine::LockFlags::READ, 0));
    EXPECT_TRUE(texture.GetPixel(color, x, y));
    texture.Unlock(0);
    return color;
}

// The bytes as one zlib stream, as a compressed file stores them.
CoreTest::Bytes Deflated(const CoreTest::Bytes& bytes)
{
    // compressBound gives the largest size the stream can need. compress then overwrites length
    // with the real size, and without the resize the file would end in unused bytes.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    CoreTest::Bytes packed(length);
    compress(packed.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()));
    packed.resize(length);
    return packed;
}

class Texture2DCreation : public ::testing::Test {
protected:
    TextureTest::TextureSettingsGuard settings;
    TestSupport::AllLogLevels levels;
    TextureFiles files;
    // Left at its defaults, so the images load at the size they have in their files.
    TextureLoadParams noLimits;
};

TEST_F(Texture2DCreation, TheFileChildComesBeforeTheFileNameAndTheFileNameBeforeTheCompressedOne)
{
    // The three images have different widths, 4, 8 and 16, so the width of the result proves which
    // file was really read, not just which name was stored.
    files.WritePng(L"child.png", 4, 2);
    files.WritePng(L"named.png", 8, 2);
    files.Write(L"packed.png", Deflated(TextureFiles::Png(16, 2)));
    // The second node names the compressed file first and still expects the plain one: the kind of
    // attribute decides, not its position.
    struct {
        const wchar_t* node;
        const wchar_t* fileName;
        std::int32_t width;
    } cases[] = {
        {L"<T FILE_NAME=\"named.png\" FILE_NAME_COMPRESSED=\"packed.png\"><FILE FILE_NAME=\"child.png\"/></T>",
         L"child.png", 4},
        {L"<T FILE_NAME_COMPRESSED=\"packed.png\" FILE_NAME=\"named.png\"/>", L"named.png", 8},
        {L"<T FILE_NAME_COMPRESSED=\"packed.png\"/>", L"packed.png", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.node)));
        CpuTexture2D texture;
        EXPECT_TRUE(texture.CreateFromNode(ParseNode(c.node), noLimits).ok);
        EXPECT_EQ(texture.GetFileName(), c.fileName);
        EXPECT_EQ(texture.GetUsedSize()[0], c.width);
        EXPECT_EQ(texture.GetCreationSource(), TextureCreationSource::BY_NODE);
        EXPECT_TRUE(texture.HasDeviceData());
    }
}

TEST_F(Texture2DCreation, AMissingFileLogsLoadingFailedAndKeepsTheDescriptionAndItsSource)
{
    files.WritePng(L"there.png", 8, 4);
    CpuTexture2D texture;
    // This first load has to succeed, as it supplies the name and size that the failed one must
    // leave alone.
    ASSERT_TRUE(texture.CreateFromNode(ParseNode(L"<T NAME=\"Tex\" FILE_NAME=\"there.png\"/>"), noLimits).ok);

    // Started after the good load, so the list holds the messages of the failing call alone.
    Engine::LogCapture capture;
    const auto result = texture.CreateFromNode(ParseNode(L"<T NAME=\"Other\" FILE_NAME=\"gone.png\"/>"), noLimits);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(MessagesOf(capture, L"Engine::Texture2D::CreateFromNode"), std::vector<std::wstring>{L" Loading failed! "});
    EXPECT_EQ(texture.GetCreationSource(), TextureCreationSource::BY_NODE);
    EXPECT_EQ(texture.GetName(), L"Tex");
    EXPECT_EQ(texture.GetUsedSize(), cml::vector2i(8, 4));
    // The file name is the exception: it is emptied, while name, size and source survive the
    // failure.
    EXPECT_EQ(texture.GetFileName(), L"");
}

TEST_F(Texture2DCreation, BytesNoCodecReadsFailToDecode)
{
    // The file exists and can be opened, so the failure comes from decoding and logs another
    // message than a missing file does.
    files.Write(L"broken.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    CpuTexture2D texture;
    Engine::LogCapture capture;
    EXPECT_FALSE(texture.CreateFromNode(ParseNode(L"<T NAME=\"Bad\" FILE_NAME=\"broken.png\"/>"), noLimits).ok);
    EXPECT_EQ(MessagesOf(capture, L"Engine::Texture2D::CreateFromNode"),
              std::vector<std::wstring>{L" DecodeImage() failed! broken.png"});
    EXPECT_FALSE(texture.IsCreated());
    // The description stays, so a later recreation tries the same way.
    EXPECT_EQ(texture.GetCreationSource(), TextureCreationSource::BY_NODE);
}

// 64 x 32 loaded at most 32 wide: the texture is half the file's size, and a part's rectangle in
// file pixels lands on the same image region, for a view and for a cut copy alike.
TEST_F(Texture2DCreation, AFittedTextureKeepsItsPartsInImageFilePixels)
{
    // Red is x * 4 and green y * 8, at most 252 and 248, so both fit a byte and a colour tells
    // which file pixel it came from.
    files.WritePng(L"big.png", 64, 32, [](int x, int y) { return TestSupport::Rgba{std::uint8_t(x * 4), std::uint8_t(y * 8), 0, 255}; });
    TextureLoadParams params;
    params.maxSize = 32;
    params.useMaxSize = true;
    auto parent = std::make_shared<CpuTexture2D>();
    ASSERT_TRUE(parent->CreateFromNode(ParseNode(L"<T NAME=\"Big\" FILE_NAME=\"big.png\"/>"), params).ok);
    EXPECT_EQ(parent->GetUsedSize(), cml::vector2i(32, 16));
    EXPECT_FLOAT_EQ(parent->GetScale()[0], 0.5f);
    EXPECT_FLOAT_EQ(parent->GetScale()[1], 0.5f);
    EXPECT_EQ(parent->GetTextureInfo().filter, Engine::TextureFilter::TRIANGLE);
    // The width of the image in the file stays known next to the loaded width of 32.
    EXPECT_EQ(parent->GetTextureInfo().imageWidth, 64);

    // With CUT 0 the part is a view into the parent, with 1 a copy of its own. Both must give the
    // same results.
    for (const wchar_t* cut : {L"0", L"1"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(L"CUT=") + cut));
        const Node description = ParseNode(std::wstring(L"<TEX_PART NAME=\"Part\" CUT=\"") + cut +
                                           L"\"><TEX_RECT L=\"20\" T=\"8\" R=\"52\" B=\"24\"/></TEX_PART>");
        CpuTexture2D part;
        ASSERT_TRUE(part.CreatePartFromTexture(description, parent).ok);
        // (52 - 20) * 0.5 = 16 and (24 - 8) * 0.5 = 8. In the loaded texture the part starts at
        // (10, 4).
        EXPECT_EQ(part.GetUsedSize(), cml::vector2i(16, 8));
        EXPECT_EQ(part.GetCreationSource(), TextureCreationSource::FROM_PARENT);
        // File pixel (20, 8) is red 80, green 64; halved, the filter blends it with its neighbours.
        const Color first = PixelOf(part, 0, 0);
        // Averaging file columns 20 and 21 gives (80 + 84) / 2 = 82, and rows 8 and 9 give (64 +
        // 72) / 2 = 68. The tolerances leave room for the weights of the filter.
        EXPECT_NEAR(first[0] * 255.0f, 82.0f, 4.0f);
        EXPECT_NEAR(first[1] * 255.0f, 68.0f, 6.0f);

        // Saving must give file pixels again, 20 to 52 and not 10 to 26. Otherwise a reload under
        // another size limit would pick a different region.
        Node saved(L"TEX_PART");
        part.Save(saved);
        const Node* rect = saved.GetChild(L"TEX_RECT");
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(AttributeTextOf(*rect, L"L"), L"20");
        EXPECT_EQ(AttributeTextOf(*rect, L"T"), L"8");
        EXPECT_EQ(AttributeTextOf(*rect, L"R"), L"52");
        EXPECT_EQ(AttributeTextOf(*rect, L"B"), L"24");
    }
}

TEST_F(Texture2DCreation, ASuspendedCreationMakesItsDeviceDataAtTheFirstResume)
{
    files.WritePng(L"late.png", 4, 4);
    // Has to be set before the creation, which then stops short of making device data.
    Engine::TextureManager::SuspendOnTexCreate = true;
    CpuTexture2D texture;
    Engine::LogCapture capture;
    ASSERT_TRUE(texture.CreateFromNode(ParseNode(L"<T NAME=\"Late\" FILE_NAME=\"late.png\"/>"), noLimits).ok);
    // The texture counts as created and knows its size although nothing exists on the device yet.
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_FALSE(texture.HasDeviceData());
    EXPECT_EQ(texture.createCalls, 0);
    EXPECT_EQ(texture.GetUsedSize(), cml::vector2i(4, 4));

    // Reading a pixel forces the resume. The image holds x as red and y as green, so (3, 2) must
    // read 3 and 2, and createCalls goes from 0 to 1.
    const Color pixel = PixelOf(texture, 3, 2);
    EXPECT_FLOAT_EQ(pixel[0] * 255.0f, 3.0f);
    EXPECT_FLOAT_EQ(pixel[1] * 255.0f, 2.0f);
    EXPECT_EQ(texture.createCalls, 1);
    EXPECT_EQ(MessagesOf(capture, L"Engine::Texture2D::CreateFromNode"),
              (std::vector<std::wstring>{L" late.png Late is Suspended OK", L" Resuming late.png Late is OK"}));
}

TEST_F(Texture2DCreation, EveryPathRecreatesItselfAfterASuspension)
{
    files.WritePng(L"image.png", 8, 4);
    auto fromNode = std::make_shared<CpuTexture2D>();
    ASSERT_TRUE(fromNode->CreateFromNode(ParseNode(L"<T NAME=\"Node\" FILE_NAME=\"image.png\"/>"), noLimits).ok);
    CpuTexture2D cut;
    // The rectangle stands directly on the node here, without a TEX_RECT child, and is read all
    // the same.
    ASSERT_TRUE(cut.CreatePartFromTexture(ParseNode(L"<P NAME=\"Cut\" CUT=\"1\" L=\"2\" T=\"1\" R=\"6\" B=\"3\"/>"), fromNode).ok);
    CpuTexture2D fromFile;
    Engine::File file;
    ASSERT_TRUE(file.Open(L"image.png", 0));
    const auto fileResult = fromFile.CreateFromFile(file, noLimits);
    ASSERT_TRUE(fileResult.ok);
    EXPECT_EQ(fileResult.animationName, L"image.png");
    EXPECT_EQ(fromFile.GetCreationSource(), TextureCreationSource::FROM_FILE);
    CpuTexture2D fromCode;
    Engine::Texture2DInfo info;
    info.width = 5;
    info.height = 3;
    ASSERT_TRUE(fromCode.CreateFromUserEingabe(info).ok);

    // A cut part holds its own copy and is never suspended.
    EXPECT_FALSE(cut.CanSuspend());
    for (CpuTexture2D* texture : {fromNode.get(), &fromFile, &fromCode}) {
        SCOPED_TRACE(testing::PrintToString(texture->GetName()));
        // Taken per texture after its creation, so that exactly one further device creation can be
        // required of the resume.
        const int made = texture->createCalls;
        texture->Suspend();
        // Without this, a Suspend that did nothing would let the check after Resume pass.
        ASSERT_FALSE(texture->HasDeviceData());
        texture->Resume();
        EXPECT_TRUE(texture->HasDeviceData());
        EXPECT_EQ(texture->createCalls, made + 1);
    }
    // This texture has no file behind it, so its size must come back from the stored description.
    EXPECT_EQ(fromCode.GetUsedSize(), cml::vector2i(5, 3));
    // The cut starts at (2, 1), so its pixel (1, 1) is the parent's (3, 2). It still reads
    // correctly after the parent was suspended and resumed.
    const Color copied = PixelOf(cut, 1, 1);
    EXPECT_FLOAT_EQ(copied[0] * 255.0f, 3.0f);
    EXPECT_FLOAT_EQ(copied[1] * 255.0f, 2.0f);
}

TEST_F(Texture2DCreation, RecreatingATextureNeverCreatedFails)
{
    CpuTexture2D texture;
    EXPECT_FALSE(texture.RecreateFromSource());
    // The failed attempt must not leave the texture marked as resuming.
    EXPECT_FALSE(texture.IsResuming());
}

TEST_F(Texture2DCreation, UserTexturesTakeTheRequestedFormatAndRenderTargetsStayAlive)
{
    // A requested format replaces the actual one set below, while UNKNOWN leaves A8_U in place. A
    // render target cannot be suspended, and its auto suspend mode is then -1 where the others
    // have 0.
    struct {
        const char* what;
        TextureFormat::Enumeration requested;
        std::int32_t bindFlags;
        TextureFormat::Enumeration actual;
        bool canSuspend;
    } cases[] = {
        {"requested format", TextureFormat::XRGB8_U, Engine::BindFlags::SHADER_RESOURCE, TextureFormat::XRGB8_U, true},
        {"no format requested", TextureFormat::UNKNOWN, Engine::BindFlags::SHADER_RESOURCE, TextureFormat::A8_U, true},
        {"render target", TextureFormat::UNKNOWN, Engine::BindFlags::RENDER_TARGET, TextureFormat::A8_U, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Texture2DInfo info;
        info.width = 16;
        info.height = 8;
        info.requestedFormat = c.requested;
        info.actualFormat = TextureFormat::A8_U;
        info.bindFlags = c.bindFlags;
        CpuTexture2D texture;
        const auto result = texture.CreateFromUserEingabe(info);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.animationName.empty());
        EXPECT_EQ(texture.GetTextureInfo().actualFormat, c.actual);
        EXPECT_EQ(texture.GetTextureInfo().imageWidth, 16);
        EXPECT_EQ(texture.CanSuspend(), c.canSuspend);
        EXPECT_EQ(texture.GetAutoSuspendMode(), c.canSuspend ? 0 : -1);
    }
}

TEST_F(Texture2DCreation, TheFullRectangleRoundsUpToPowersOfTwoAndEmptySidesHaveNoReciprocal)
{
    // Sides round up: 100 to 128, 30 to 32 and 3 to 4, while 64 and 1 are powers of two already.
    // The reciprocal belongs to the used side, 1 / 100 and not 1 / 128, and is 0 for an empty
    // side, where a division would fail.
    struct {
        bool pow2;
        Rect used;
        cml::vector2i full;
        cml::vector2f reciprocal;
    } cases[] = {
        {true, Rect(0, 0, 100, 30), {128, 32}, {1.0f / 100.0f, 1.0f / 30.0f}},
        {true, Rect(0, 0, 64, 64), {64, 64}, {1.0f / 64.0f, 1.0f / 64.0f}},
        {true, Rect(10, 0, 11, 3), {1, 4}, {1.0f, 1.0f / 3.0f}},
        {false, Rect(0, 0, 100, 30), {100, 30}, {1.0f / 100.0f, 1.0f / 30.0f}},
        {false, Rect(5, 0, 5, 7), {0, 7}, {0.0f, 1.0f / 7.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.used.ToString()));
        CpuTexture2D texture;
        // Only the description is read here; no image is needed to work out the sizes.
        texture.Load(ParseNode(c.pow2 ? L"<T POW2=\"1\"/>" : L"<T/>"));
        texture.SetTextureRect(c.used, Rect());
        EXPECT_EQ(texture.GetFullSize(), c.full);
        EXPECT_EQ(texture.GetUsedSizeReciprocal(), c.reciprocal);
        EXPECT_EQ(texture.GetTextureInfo().width, c.used.GetWidth());
    }
}

TEST_F(Texture2DCreation, SaveWritesOnlyWhatDiffersInItsOrder)
{
    files.WritePng(L"sheet.png", 32, 32);
    auto parent = std::make_shared<CpuTexture2D>();
    ASSERT_TRUE(parent->CreateFromNode(ParseNode(L"<T NAME=\"Sheet\" FILE_NAME=\"sheet.png\"/>"), noLimits).ok);
    CpuTexture2D part;
    const auto result = part.CreatePartFromTexture(
        ParseNode(L"<P NAME=\"Icon\" CUT=\"1\" POW2=\"1\" CREATE_DEFAULT_ANIMATION=\"1\" ALPHARANDCOLOR=\"1\">"
                  L"<TEX_RECT L=\"4\" T=\"4\" R=\"14\" B=\"10\"/></P>"),
        parent);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.createDefaultAnimation);
    EXPECT_EQ(result.animationName, L"Icon");
    // The cut is 10 x 6, and POW2 rounds it up to 16 x 8.
    EXPECT_EQ(part.GetFullSize(), cml::vector2i(16, 8));

    Node saved(L"P");
    part.Save(saved);
    std::vector<std::wstring> keys;
    for (const auto& attribute : saved.GetAttributes())
        keys.push_back(attribute.GetName());
    // AUTO_SUSPEND and CAN_SUSPEND appear although the description had neither, because a cut part
    // cannot be suspended. The rectangle is missing from this list as it is saved as a child node.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"NAME", L"AUTO_SUSPEND", L"CAN_SUSPEND", L"CUT", L"POW2",
                                               L"CREATE_DEFAULT_ANIMATION", L"ALPHARANDCOLOR"}));
    ASSERT_EQ(saved.GetChildNodes().size(), 1u);
    EXPECT_EQ(saved.GetChildNodes()[0].GetName(), L"TEX_RECT");

    Node parentSaved(L"T");
    parent->Save(parentSaved);
    // The file was given as an attribute but is saved as a FILE child, the form that takes
    // precedence when a node is loaded.
    const Node* file = parentSaved.GetChild(L"FILE");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(AttributeTextOf(*file, L"FILE_NAME"), L"sheet.png");
    EXPECT_EQ(AttributeTextOf(*file, L"NAME"), L"sheet.png");
    // What was saved describes the same texture again.
    CpuTexture2D reloaded;
    ASSERT_TRUE(reloaded.CreateFromNode(parentSaved, noLimits).ok);
    EXPECT_EQ(reloaded.GetName(), L"Sheet");
    EXPECT_EQ(reloaded.GetUsedSize(), cml::vector2i(32, 32));
}

// Rectangles from a file are outside data: sides beyond the int range or turned inside out
// neither overflow nor copy anything beyond the parent. (A view keeps a rectangle turned
// inside out as it is: it may mirror the parent.)
TEST_F(Texture2DCreation, HostilePartRectanglesStayWithinBounds)
{
    files.WritePng(L"sheet.png", 16, 16);
    auto parent = std::make_shared<CpuTexture2D>();
    ASSERT_TRUE(parent->CreateFromNode(ParseNode(L"<T NAME=\"Sheet\" FILE_NAME=\"sheet.png\"/>"), noLimits).ok);
    // The first rectangle is 4294967295 wide, more than a 32-bit int can hold. It is accepted as a
    // view, which copies nothing, and refused as a cut. The last one starts inside the 16 x 16
    // parent but reaches far beyond it, so it cannot be cut either.
    struct {
        const wchar_t* rect;
        bool cut;
        bool ok;
    } cases[] = {
        {L"L=\"-2147483648\" T=\"0\" R=\"2147483647\" B=\"4\"", false, true},
        {L"L=\"-2147483648\" T=\"0\" R=\"2147483647\" B=\"4\"", true, false},
        {L"L=\"12\" T=\"12\" R=\"2\" B=\"2\"", true, false},
        {L"L=\"0\" T=\"0\" R=\"2147483647\" B=\"2147483647\"", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.rect)));
        CpuTexture2D part;
        const std::wstring node = std::wstring(L"<P NAME=\"Part\" POW2=\"1\" CUT=\"") + (c.cut ? L"1" : L"0") +
                                  L"\"><TEX_RECT " + c.rect + L"/></P>";
        EXPECT_EQ(part.CreatePartFromTexture(ParseNode(node), parent).ok, c.ok);
        // Holds for each case: a view uses the parent's data, and a refused cut must not leave a
        // half-made texture behind.
        EXPECT_FALSE(part.HasDeviceData());
        // Rounding up to a power of two never wraps below the used size.
        EXPECT_GE(part.GetFullSize()[0], part.GetUsedSize()[0]);
        EXPECT_GE(part.GetFullSize()[1], part.GetUsedSize()[1]);
    }
}

TEST_F(Texture2DCreation, PartsReadAndWriteTheirAutoSuspendSettingsThroughTheParent)
{
    files.WritePng(L"sheet.png", 16, 16);
    auto parent = std::make_shared<CpuTexture2D>();
    ASSERT_TRUE(parent->CreateFromNode(ParseNode(L"<T NAME=\"Sheet\" FILE_NAME=\"sheet.png\"/>"), noLimits).ok);
    CpuTexture2D view;
    // Without CUT the part is a view, and the sides not given, L and T, are left to their
    // defaults.
    ASSERT_TRUE(view.CreatePartFromTexture(ParseNode(L"<P NAME=\"View\" R=\"8\" B=\"8\"/>"), parent).ok);
    EXPECT_TRUE(view.CanSuspend());

    // Set through the view, then looked up on the parent, so a view that kept a setting of its own
    // would be noticed.
    view.AutoSuspendSlot(true, 33);
    EXPECT_EQ(parent->GetAutoSuspendSlots(), 3u);
    EXPECT_TRUE(view.IsInAutoSuspendSlot(1));
    // Now the other direction as well: a change on the parent shows in the view, and switching it
    // off through the view reaches the parent.
    parent->SetAutoSuspend(true);
    EXPECT_TRUE(view.IsAutoSuspend());
    view.SetAutoSuspend(false);
    EXPECT_FALSE(parent->IsAutoSuspend());
}

} // namespace
