#include "engine/engine/rendering/TextureManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "TextureTestSupport.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/Texture2D.h"
#include "support/CpuTextureManager.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"
#include "support/TextureFiles.h"

namespace {

using Engine::BaseTexture;
using Engine::TextureLoadParams;
using TestSupport::CpuTextureManager;
using TextureTest::ParseNode;

// The messages of the manager's lines, each after "<method> Texmanager <id>".
std::vector<std::wstring> ManagerMessages(const Engine::LogCapture& capture, const CpuTextureManager& manager,
                                          const std::wstring& method)
{
    const std::wstring head = method + L" Texmanager " + std::to_wstring(manager.GetID());
    std::vector<std::wstring> messages;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(head))
            messages.push_back(message.substr(head.size()));
    }
    return messages;
}

// Records the manager's two signals in order.
class SignalLog : public SigSlot::has_slots {
public:
    explicit SignalLog(Engine::TextureManager& manager)
    {
        manager.TextureAdded.connect(this, &SignalLog::OnAdded, SigSlot::kDefaultPriority);
        manager.TextureRemoved.connect(this, &SignalLog::OnRemoved, SigSlot::kDefaultPriority);
    }
    int OnAdded(std::weak_ptr<BaseTexture> texture) { return Record(L"added ", texture); }
    int OnRemoved(std::weak_ptr<BaseTexture> texture) { return Record(L"removed ", texture); }

    std::vector<std::wstring> events;

private:
    int Record(const wchar_t* what, const std::weak_ptr<BaseTexture>& texture)
    {
        const auto held = texture.lock();
        events.push_back(what + (held ? held->GetName() : std::wstring(L"(gone)")));
        return 0;
    }
};

class TextureManagerTest : public ::testing::Test {
protected:
    TextureTest::TextureSettingsGuard settings;
    TestSupport::AllLogLevels levels;
    TestSupport::TextureFiles files;
    TextureTest::SignalRenderer renderer;
    CpuTextureManager manager{&renderer};
};

// A loader of its own that has loaded a list of one texture, suspended on creation, from the
// file; the log lines from the load on are kept.
struct SuspendedListTexture {
    SuspendedListTexture(const std::wstring& name, const std::wstring& fileName)
    {
        loader.Load(ParseNode(L"<LIST><TEXTUR2D NAME=\"" + name + L"\" FILE_NAME=\"" + fileName +
                              L"\" SUSPEND_ON_CREATE=\"1\"/></LIST>"),
                    nullptr, TextureLoadParams());
        texture = loader.Find(name);
    }

    // How many of the kept lines' messages hold the text.
    int MessagesWith(const std::wstring& text) const
    {
        int count = 0;
        for (const std::wstring& message : TestSupport::LogMessages(capture))
            count += message.find(text) != std::wstring::npos ? 1 : 0;
        return count;
    }

    TextureTest::SignalRenderer renderer;
    CpuTextureManager loader{&renderer};
    Engine::LogCapture capture;
    std::shared_ptr<TestSupport::CpuTexture2D> texture;
};

TEST_F(TextureManagerTest, AddBaseTextureMovesAnUnnamedTextureIntoTheRegistry)
{
    SignalLog signals(manager);
    const std::shared_ptr<Engine::Texture2D> made = manager.CreateTexture2D().lock();
    ASSERT_TRUE(made);
    EXPECT_EQ(manager.GetUnnamedCount(), 1u);
    made->SetName(L"Made");
    EXPECT_TRUE(manager.AddBaseTexture(made));
    EXPECT_EQ(manager.GetUnnamedCount(), 0u);

    const std::shared_ptr<Engine::Texture2D> other = manager.NewTexture2D();
    other->SetName(L"Other");
    EXPECT_TRUE(manager.AddBaseTexture(other));
    manager.RemoveTexture(other);
    const std::shared_ptr<Engine::Texture2D> twin = manager.NewTexture2D();
    twin->SetName(L"Other");
    EXPECT_FALSE(manager.AddBaseTexture(twin));

    EXPECT_EQ(signals.events, (std::vector<std::wstring>{L"added ", L"removed Made", L"added Made", L"added Other"}));
    EXPECT_EQ(manager.GetTexture2D(L"Made").lock(), made);
    EXPECT_EQ(manager.GetAllTexture2D().size(), 2u);
}

TEST_F(TextureManagerTest, RemoveTextureDropsOnlyUnnamedTextures)
{
    SignalLog signals(manager);
    const std::weak_ptr<Engine::Texture2D> made = manager.CreateTexture2D();
    manager.RemoveTexture(made);
    EXPECT_TRUE(made.expired());
    manager.RemoveTexture(made);
    // The texture is alive while its removal is announced, and goes afterwards.
    EXPECT_EQ(signals.events, (std::vector<std::wstring>{L"added ", L"removed "}));
}

TEST_F(TextureManagerTest, ANameInUseSkipsTheEntryWithItsPartsInOneLine)
{
    files.WritePng(L"a.png", 8, 8);
    Engine::LogCapture capture;
    manager.Load(ParseNode(L"<LIST>"
                           L"<TEXTUR2D NAME=\"A\" FILE_NAME=\"a.png\"><TEX_PART NAME=\"A\" R=\"2\" B=\"2\"/></TEXTUR2D>"
                           L"<TEXTUR2D NAME=\"A\" FILE_NAME=\"a.png\"><TEX_PART NAME=\"P1\"/><TEX_PART NAME=\"P2\"/></TEXTUR2D>"
                           L"<TEXTUR2D FILE_NAME=\"a.png\"><TEX_PART NAME=\"Q\" R=\"2\" B=\"2\"/></TEXTUR2D>"
                           L"<TEXTUR2D FILE_NAME=\"a.png\"><TEX_PART NAME=\"R\" R=\"2\" B=\"2\"/></TEXTUR2D>"
                           L"</LIST>"),
                 nullptr, TextureLoadParams());

    const std::vector<std::wstring> messages = ManagerMessages(capture, manager, L"Engine::TextureManager::Load");
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], L" could not create Texturepart 'A' Name already used!)");
    EXPECT_EQ(messages[1], L" could not create Texture 'A' Name already used! skipping 2 TEX_PARTs");
    // An entry without a name registers under the empty name once; the next cannot be added.
    EXPECT_EQ(messages[2], L" skipping 1 TEX_PARTs (Parenttexture '' could not be added)");
    EXPECT_TRUE(messages[3].starts_with(L" Loaded 3 Textures, Needed time: ")) << messages[3];
    EXPECT_FALSE(manager.GetTexture2D(L"Q").expired());
    EXPECT_TRUE(manager.GetTexture2D(L"R").expired());
    EXPECT_EQ(ManagerMessages(capture, manager, L"Engine::TextureManager::AddBaseTexture").back(),
              L" could not add Texture:  ! Name already used!");
}

TEST_F(TextureManagerTest, TheSearchTakesTheLastPatternKeyAndIsNotCounted)
{
    files.WritePng(L"Found\\one.png", 4, 4);
    files.WritePng(L"Found\\two.png", 4, 4);
    files.WritePng(L"Other\\three.png", 4, 4);
    files.WritePng(L"sheet.png", 8, 8);
    Engine::LogCapture capture;
    manager.Load(ParseNode(L"<LIST><AUTO_SEARCH_TEXTURES FOLDER=\"Found\\*.png\" DIR=\"Other\\*.png\"/>"
                           L"<TEXTUR2D NAME=\"Sheet\" FILE_NAME=\"sheet.png\">"
                           L"<TEX_PART NAME=\"Left\" R=\"4\" B=\"8\"/><TEX_PART NAME=\"Right\" L=\"4\" R=\"8\" B=\"8\"/>"
                           L"</TEXTUR2D></LIST>"),
                 nullptr, TextureLoadParams());

    EXPECT_FALSE(manager.GetTexture2D(L"Found\\one.png").expired());
    EXPECT_FALSE(manager.GetTexture2D(L"Found\\two.png").expired());
    EXPECT_TRUE(manager.GetTexture2D(L"Other\\three.png").expired());
    const std::vector<std::wstring> messages = ManagerMessages(capture, manager, L"Engine::TextureManager::Load");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with(L" Loaded 3 Textures, Needed time: ")) << messages[0];
}

TEST_F(TextureManagerTest, TheSearchReusesTheTextureOfAFailedFileAndSkipsRegisteredNames)
{
    files.Write(L"Found\\a.png", {'n', 'o', 'p', 'e'});
    files.WritePng(L"Found\\b.png", 4, 4);
    files.WritePng(L"Found\\c.png", 4, 4);
    const auto taken = manager.NewTexture2D();
    taken->SetName(L"Found\\c.png");
    ASSERT_TRUE(manager.AddBaseTexture(taken));
    manager.newTextureCalls = 0;

    manager.AutoSearchTextures(L"Found\\*.png", false, nullptr, TextureLoadParams(), Engine::FileSystems::Instance());

    // One texture tried a.png and then took b.png; the one made after it was left over.
    EXPECT_EQ(manager.newTextureCalls, 2);
    EXPECT_TRUE(manager.GetTexture2D(L"Found\\a.png").expired());
    EXPECT_FALSE(manager.GetTexture2D(L"Found\\b.png").expired());
    EXPECT_EQ(manager.GetTexture2D(L"Found\\c.png").lock(), taken);
}

TEST_F(TextureManagerTest, ListTexturesStartSuspendedWithSuspendOnTexLoad)
{
    files.WritePng(L"sheet.png", 8, 8);
    files.WritePng(L"Found\\one.png", 4, 4);
    Engine::TextureManager::SuspendOnTexLoad = true;
    manager.Load(ParseNode(L"<LIST><AUTO_SEARCH_TEXTURES DIRECTORY=\"Found\\*.png\"/>"
                           L"<TEXTUR2D NAME=\"Sheet\" FILE_NAME=\"sheet.png\"><TEX_PART NAME=\"Part\" R=\"4\" B=\"4\"/>"
                           L"</TEXTUR2D></LIST>"),
                 nullptr, TextureLoadParams());

    for (const wchar_t* name : {L"Sheet", L"Part", L"Found\\one.png"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const auto texture = manager.Find(name);
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->IsCreated());
        EXPECT_TRUE(texture->IsSuspended());
        EXPECT_EQ(texture->createCalls, 0);
    }
    const auto sheet = manager.Find(L"Sheet");
    EXPECT_EQ(sheet->GetUsedSize(), cml::vector2i(8, 8));
    Engine::Texture2D::Color color;
    EXPECT_TRUE(sheet->ReadPixel(color, 5, 6));
    EXPECT_FLOAT_EQ(color[0] * 255.0f, 5.0f);
    EXPECT_EQ(sheet->createCalls, 1);
}

TEST_F(TextureManagerTest, TheListsOwnLoadParametersReplaceTheCallersAndTheBaseOnesStay)
{
    files.WritePng(L"big.png", 64, 64);
    TextureLoadParams callers;
    callers.maxSize = 16;
    callers.useMaxSize = true;
    manager.Load(ParseNode(L"<LIST><TEXTURE_BASE_LOAD_PARAMS MAX_SIZE=\"8\"/><TEXTURE_LOAD_PARAMS MAX_SIZE=\"32\"/>"
                           L"<TEXTUR2D NAME=\"Big\" FILE_NAME=\"big.png\"/></LIST>"),
                 nullptr, callers);
    EXPECT_EQ(manager.Find(L"Big")->GetUsedSize(), cml::vector2i(32, 32));
    const TextureLoadParams base = Engine::TextureManager::GetBaseLoadParams().GetLatest();
    EXPECT_EQ(base.maxSize, 8);
    EXPECT_TRUE(base.useMaxSize);
}

// A list's pictures decode on other threads while the next files are read; each texture still
// ends as if loaded alone, in list order: the same size and pixels, the same lines, and a picture
// that does not decode (a cut-off file whose header reads, a file of no format) reported and
// left out.
TEST_F(TextureManagerTest, PicturesDecodedAheadEndAsIfLoadedOneAfterTheOther)
{
    files.WritePng(L"a.png", 24, 16, [](int x, int y) {
        return TestSupport::Rgba{std::uint8_t(x * 9), std::uint8_t(y * 13), std::uint8_t(x + y), std::uint8_t(40 + x)};
    });
    CoreTest::Bytes cut = TestSupport::TextureFiles::Png(20, 20);
    cut.resize(60);
    files.Write(L"cut.png", cut);
    files.WritePng(L"c.png", 40, 30);
    files.Write(L"none.png", {'n', 'o', 'p', 'e'});
    const std::wstring list = L"<LIST><TEXTUR2D NAME=\"A\" FILE_NAME=\"a.png\"/>"
                              L"<TEXTUR2D NAME=\"Cut\" FILE_NAME=\"cut.png\"/>"
                              L"<TEXTUR2D NAME=\"C\" FILE_NAME=\"c.png\"><TEX_PART NAME=\"CPart\" R=\"4\" B=\"4\"/></TEXTUR2D>"
                              L"<TEXTUR2D NAME=\"None\" FILE_NAME=\"none.png\"/></LIST>";
    const std::vector<std::wstring> expectedLines = {L" Loading a.png A is OK", L" DecodeImage() failed! cut.png",
                                                     L" Loading c.png C is OK", L" DecodeImage() failed! none.png"};
    // 1: each picture decoded in turn by the loading thread; 0: the loader's choice.
    for (const std::int32_t threads : {1, 0, 4}) {
        SCOPED_TRACE(threads);
        Engine::TextureManager::LoadThreads = threads;
        TextureTest::SignalRenderer ownRenderer;
        CpuTextureManager loader{&ownRenderer};
        Engine::LogCapture capture;
        loader.Load(ParseNode(list), nullptr, TextureLoadParams());

        std::vector<std::wstring> lines;
        const std::wstring head = L"Engine::Texture2D::CreateFromNode";
        for (const std::wstring& message : TestSupport::LogMessages(capture)) {
            if (message.starts_with(head))
                lines.push_back(message.substr(head.size()));
        }
        EXPECT_EQ(lines, expectedLines);
        EXPECT_TRUE(loader.GetTexture2D(L"Cut").expired());
        EXPECT_TRUE(loader.GetTexture2D(L"None").expired());
        EXPECT_FALSE(loader.GetTexture2D(L"CPart").expired());
        const std::vector<std::wstring> messages = ManagerMessages(capture, loader, L"Engine::TextureManager::Load");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with(L" Loaded 3 Textures, Needed time: ")) << messages[0];

        for (const auto& [name, file] : {std::pair{L"A", L"a.png"}, std::pair{L"C", L"c.png"}}) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
            const auto loaded = loader.Find(name);
            ASSERT_TRUE(loaded);
            const auto alone = loader.NewTexture2D();
            ASSERT_TRUE(alone->CreateFromNode(ParseNode(std::wstring(L"<TEXTUR2D NAME=\"Alone\" FILE_NAME=\"") + file + L"\"/>"),
                                              TextureLoadParams())
                            .ok);
            EXPECT_EQ(loaded->GetUsedSize(), alone->GetUsedSize());
            EXPECT_EQ(loaded->GetTextureInfo().actualFormat, alone->GetTextureInfo().actualFormat);
            std::shared_ptr<Engine::FileBuffer> loadedPixels;
            std::shared_ptr<Engine::FileBuffer> alonePixels;
            ASSERT_TRUE(loaded->GetPixelData(loadedPixels, loaded->GetUsedRect()));
            ASSERT_TRUE(alone->GetPixelData(alonePixels, alone->GetUsedRect()));
            EXPECT_TRUE(std::ranges::equal(loadedPixels->GetBytes(), alonePixels->GetBytes()));
        }
    }
}

// Reading runs ahead of finishing by a bounded number of textures; a list longer than that
// loads whole, in order.
TEST_F(TextureManagerTest, AListLongerThanTheReadAheadLoadsWholeInOrder)
{
    Engine::TextureManager::LoadThreads = 4;
    std::wstring list = L"<LIST>";
    constexpr int kTextures = 300;
    for (int i = 0; i < kTextures; ++i) {
        const std::wstring file = L"t" + std::to_wstring(i) + L".png";
        files.WritePng(file, 2 + i % 5, 3, [i](int, int) { return TestSupport::Rgba{std::uint8_t(i), 0, 0, 255}; });
        list += L"<TEXTUR2D NAME=\"T" + std::to_wstring(i) + L"\" FILE_NAME=\"" + file + L"\"/>";
    }
    list += L"</LIST>";
    SignalLog signals(manager);
    manager.Load(ParseNode(list), nullptr, TextureLoadParams());

    ASSERT_EQ(signals.events.size(), std::size_t(kTextures));
    for (int i = 0; i < kTextures; ++i) {
        const std::wstring name = L"T" + std::to_wstring(i);
        EXPECT_EQ(signals.events[i], L"added " + name);
        const auto texture = manager.Find(name);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->GetUsedSize(), cml::vector2i(2 + i % 5, 3));
        Engine::Texture2D::Color color;
        ASSERT_TRUE(texture->ReadPixel(color, 1, 2));
        EXPECT_FLOAT_EQ(color[0] * 255.0f, float(i % 256));
    }
}

// A texture whose description asks it suspended is still read and decoded with its list, so a
// picture that does not decode is reported and left out as for any other; the picture kept
// makes the device data at the first use, without reading the file again.
TEST_F(TextureManagerTest, ASuspendedListTextureIsCheckedAtLoadAndMadeFromItsPictureAtFirstUse)
{
    const auto shade = [](int x, int y) { return TestSupport::Rgba{std::uint8_t(x * 20), std::uint8_t(y * 7), 3, 255}; };
    CoreTest::Bytes cut = TestSupport::TextureFiles::Png(20, 20);
    cut.resize(60);
    for (const std::int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Engine::TextureManager::LoadThreads = threads;
        files.WritePng(L"later.png", 12, 10, shade);
        files.Write(L"cut.png", cut);
        TextureTest::SignalRenderer ownRenderer;
        CpuTextureManager loader{&ownRenderer};
        Engine::LogCapture capture;
        loader.Load(ParseNode(L"<LIST><TEXTUR2D NAME=\"Later\" FILE_NAME=\"later.png\" SUSPEND_ON_CREATE=\"1\"/>"
                              L"<TEXTUR2D NAME=\"Cut\" FILE_NAME=\"cut.png\" SUSPEND_ON_CREATE=\"1\"/></LIST>"),
                    nullptr, TextureLoadParams());

        std::vector<std::wstring> lines;
        const std::wstring head = L"Engine::Texture2D::CreateFromNode";
        for (const std::wstring& message : TestSupport::LogMessages(capture)) {
            if (message.starts_with(head))
                lines.push_back(message.substr(head.size()));
        }
        EXPECT_EQ(lines, (std::vector<std::wstring>{L" later.png Later is Suspended OK", L" DecodeImage() failed! cut.png"}));
        EXPECT_TRUE(loader.GetTexture2D(L"Cut").expired());
        const auto later = loader.Find(L"Later");
        ASSERT_TRUE(later);
        EXPECT_TRUE(later->IsCreated());
        EXPECT_TRUE(later->IsSuspended());
        EXPECT_EQ(later->createCalls, 0);
        EXPECT_EQ(later->GetUsedSize(), cml::vector2i(12, 10));

        files.Remove(L"later.png");
        Engine::Texture2D::Color color;
        ASSERT_TRUE(later->ReadPixel(color, 5, 6));
        EXPECT_FALSE(later->IsSuspended());
        EXPECT_EQ(later->createCalls, 1);
        EXPECT_FLOAT_EQ(color[0] * 255.0f, 100.0f);
        EXPECT_FLOAT_EQ(color[1] * 255.0f, 42.0f);
    }
}

// Only a small picture is kept for a suspended texture's first use: a large one (a background
// the player may never choose) is read from its file again then, and what the file holds at
// that time is what the texture shows. So is a picture released before that use.
TEST_F(TextureManagerTest, ASuspendedListTextureKeepsOnlyASmallPictureForItsFirstUse)
{
    const struct {
        int side;
        bool released;
        bool kept;
    } cases[] = {{16, false, true}, {128, false, true}, {129, false, false}, {300, false, false}, {16, true, false}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.side);
        SCOPED_TRACE(entry.released);
        files.WritePng(L"picture.png", entry.side, entry.side,
                       [](int, int) { return TestSupport::Rgba{10, 20, 30, 255}; });
        const SuspendedListTexture list(L"Picture", L"picture.png");
        const auto& picture = list.texture;
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->IsSuspended());
        if (entry.released)
            picture->ReleaseKeptPicture();
        EXPECT_EQ(picture->HasKeptPicture(), entry.kept);

        files.WritePng(L"picture.png", entry.side, entry.side,
                       [](int, int) { return TestSupport::Rgba{200, 20, 30, 255}; });
        Engine::Texture2D::Color color;
        ASSERT_TRUE(picture->ReadPixel(color, 3, 4));
        EXPECT_FLOAT_EQ(color[0] * 255.0f, entry.kept ? 10.0f : 200.0f);
    }
}

// A suspended texture too large to keep its picture is not decoded with its list: that work
// would be thrown away. Its picture is checked at its first use, as for a suspended texture
// made from its description alone.
TEST_F(TextureManagerTest, ASuspendedListTextureTooLargeToKeepItsPictureIsDecodedOnlyAtItsFirstUse)
{
    CoreTest::Bytes cut = TestSupport::TextureFiles::Png(300, 300);
    cut.resize(cut.size() / 2);
    files.Write(L"large.png", cut);
    const SuspendedListTexture list(L"Large", L"large.png");
    const auto& large = list.texture;
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->IsSuspended());
    EXPECT_EQ(large->GetUsedSize(), cml::vector2i(300, 300));
    EXPECT_EQ(list.MessagesWith(L"DecodeImage() failed! large.png"), 0);

    Engine::Texture2D::Color color;
    EXPECT_FALSE(large->ReadPixel(color, 1, 1));
    EXPECT_EQ(list.MessagesWith(L"DecodeImage() failed! large.png"), 1);
}

// A suspended texture reads only the head of a file larger than that at load, which gives the
// header; the rest is read where the picture is wanted: at the first use of a picture too large
// to keep (a file cut after its head is reported there), or at load where the header lies
// beyond the head (a small picture behind a large text chunk is still kept).
TEST_F(TextureManagerTest, ASuspendedTextureOfALargeFileReadsTheRestWhereThePictureIsWanted)
{
    // Noise does not compress: the file is about as large as the picture.
    const auto noise = [](int x, int y) {
        std::uint32_t value = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
        value ^= value >> 13;
        value *= 0x5bd1e995u;
        value ^= value >> 15;
        return TestSupport::Rgba{std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), 255};
    };
    const CoreTest::Bytes large = TestSupport::TextureFiles::Png(300, 300, noise);
    ASSERT_GT(large.size(), 100000u);
    CoreTest::Bytes cut = large;
    cut.resize(100000);
    // A text chunk of 70,000 bytes right after the 33 bytes of signature and IHDR.
    CoreTest::Bytes behindText = TestSupport::TextureFiles::Png(16, 16, noise);
    CoreTest::Bytes chunk = {0, 0x01, 0x11, 0x70, 't', 'E', 'X', 't', 'A', 0};
    chunk.resize(8 + 70000, 'x');
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (const int shift : {24, 16, 8, 0})
        chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    behindText.insert(behindText.begin() + 33, chunk.begin(), chunk.end());
    const struct {
        const char* what;
        const CoreTest::Bytes& bytes;
        int side;
        bool kept;
        bool shown;
    } cases[] = {
        {"a picture too large to keep", large, 300, false, true},
        {"the same cut after its head", cut, 300, false, false},
        {"a small picture behind a large text chunk", behindText, 16, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files.Write(L"big.png", c.bytes);
        const SuspendedListTexture list(L"Big", L"big.png");
        EXPECT_EQ(list.MessagesWith(L"failed! big.png"), 0);
        const auto& big = list.texture;
        ASSERT_TRUE(big);
        EXPECT_TRUE(big->IsSuspended());
        EXPECT_EQ(big->GetUsedSize(), cml::vector2i(c.side, c.side));
        EXPECT_EQ(big->HasKeptPicture(), c.kept);

        Engine::Texture2D::Color color;
        ASSERT_EQ(big->ReadPixel(color, 9, 5), c.shown);
        EXPECT_EQ(list.MessagesWith(L"failed! big.png"), c.shown ? 0 : 1);
        if (c.shown) {
            EXPECT_FLOAT_EQ(color[0] * 255.0f, noise(9, 5).r);
            EXPECT_FLOAT_EQ(color[1] * 255.0f, noise(9, 5).g);
        }
    }
}

// A suspended texture asked to decode ahead shows its file's picture at its first use; one that
// does not decode is reported there once, as without the decoding ahead.
TEST_F(TextureManagerTest, ASuspendedTextureDecodedAheadShowsItsPictureAtItsFirstUse)
{
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken);
        CoreTest::Bytes bytes = TestSupport::TextureFiles::Png(
            300, 200, [](int x, int y) { return TestSupport::Rgba{std::uint8_t(x % 250), std::uint8_t(y), 30, 255}; });
        if (broken)
            bytes.resize(bytes.size() / 2);
        files.Write(L"ahead.png", bytes);
        const SuspendedListTexture list(L"Ahead", L"ahead.png");
        const auto& ahead = list.texture;
        ASSERT_TRUE(ahead);
        ahead->DecodeAhead();
        ahead->DecodeAhead();
        ASSERT_TRUE(ahead->IsSuspended());

        Engine::Texture2D::Color color;
        EXPECT_EQ(ahead->ReadPixel(color, 120, 7), !broken);
        EXPECT_EQ(list.MessagesWith(L"DecodeImage() failed! ahead.png"), broken ? 1 : 0);
        if (!broken) {
            EXPECT_FLOAT_EQ(color[0] * 255.0f, 120.0f);
            EXPECT_FLOAT_EQ(color[1] * 255.0f, 7.0f);
        }
    }
}

// The files are read ahead on other threads, but an entry whose name is taken when its turn to
// be read comes is not read at all, as when the textures load one after the other.
TEST_F(TextureManagerTest, AnEntryWhoseNameIsTakenIsNotRead)
{
    Engine::TextureManager::LoadThreads = 4;
    files.WritePng(L"b.png", 4, 4);
    const auto taken = manager.NewTexture2D();
    taken->SetName(L"A");
    ASSERT_TRUE(manager.AddBaseTexture(taken));
    Engine::LogCapture capture;
    manager.Load(ParseNode(L"<LIST><TEXTUR2D NAME=\"A\" FILE_NAME=\"missing.png\"/>"
                           L"<TEXTUR2D NAME=\"B\" FILE_NAME=\"b.png\"/></LIST>"),
                 nullptr, TextureLoadParams());
    for (const std::wstring& message : TestSupport::LogMessages(capture))
        EXPECT_EQ(message.find(L"missing.png"), std::wstring::npos) << testing::PrintToString(message);
    EXPECT_EQ(ManagerMessages(capture, manager, L"Engine::TextureManager::Load").front(),
              L" could not create Texture 'A' Name already used! skipping 0 TEX_PARTs");
    EXPECT_FALSE(manager.GetTexture2D(L"B").expired());
}

} // namespace
