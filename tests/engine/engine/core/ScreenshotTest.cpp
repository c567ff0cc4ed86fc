#include "engine/engine/core/Screenshot.h"

#include <gtest/gtest.h>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "support/LogLines.h"

namespace {

using CoreTest::Bytes;
using CoreTest::MemoryFileSystem;
using Engine::ImageFileFormat;
using Engine::ScreenshotResult;

TEST(Screenshot, FileNameHasNoLeadingZeros)
{
    struct {
        Platform::LocalTime time;
        const wchar_t* name;
    } cases[] = {
        {{2017, 3, 0, 5, 9, 7, 3, 999}, L"Screenshot_2017.3.5_9.7.3"},
        {{2026, 12, 0, 31, 23, 59, 59, 0}, L"Screenshot_2026.12.31_23.59.59"},
        {{2000, 1, 0, 1, 0, 0, 0, 0}, L"Screenshot_2000.1.1_0.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        Platform::FakeClock clock;
        clock.SetLocalTime(c.time);
        EXPECT_EQ(Engine::MakeScreenshotFileName(Platform::GetLocalTime()), c.name);
    }
}

TEST(Screenshot, ExtensionFollowsTheWrittenFormat)
{
    struct {
        ImageFileFormat::Enumeration written;
        const wchar_t* extension;
    } cases[] = {
        {ImageFileFormat::BMP, L".BMP"},  {ImageFileFormat::JPG, L".JPG"},  {ImageFileFormat::DDS, L".DDS"},
        {ImageFileFormat::PNG, L".PNG"},  {ImageFileFormat::TGA, L".PNG"},  {ImageFileFormat::WEBP, L".PNG"},
        {ImageFileFormat::AUTOMATIC, L".PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_STREQ(Engine::GetScreenshotExtension(c.written), c.extension);
    }
}

class PixelTexture final : public Engine::Texture2D {
public:
    bool GetPixelData(std::vector<std::uint8_t>& rgba, Engine::ImageDescription& description) override
    {
        rgba.assign(2 * 1 * 4, 0x7F);
        description = {2, 1};
        return true;
    }
};

// Writes the format it is asked for, or one of its own when given.
class FakeImageLibrary final : public Engine::ImageLibrary {
public:
    Engine::EncodedImage EncodeImage(std::span<const std::uint8_t> rgba, const Engine::ImageDescription& description,
                                     ImageFileFormat::Enumeration format, bool flipVertical) override
    {
        asked = format;
        flipped = flipVertical;
        pixelBytes = rgba.size();
        width = description.width;
        return {std::make_shared<Engine::FileBuffer>(Bytes{'I', 'M', 'G'}), written.value_or(format)};
    }

    std::optional<ImageFileFormat::Enumeration> written;
    ImageFileFormat::Enumeration asked = ImageFileFormat::AUTOMATIC;
    bool flipped = true;
    std::size_t pixelBytes = 0;
    std::uint32_t width = 0;
};

class ScreenshotWrite : public testing::Test {
protected:
    ScreenshotWrite() { Engine::Log::SetConsoleCategory(L"ENGINE", true); }
    ~ScreenshotWrite() override { Engine::Log::SetConsoleCategory(L"ENGINE", false); }

    std::shared_ptr<MemoryFileSystem> readOnly = MemoryFileSystem::Make(1, {}, true);
    std::shared_ptr<MemoryFileSystem> firstWritable = MemoryFileSystem::Make(2);
    std::shared_ptr<MemoryFileSystem> laterWritable = MemoryFileSystem::Make(3);
    Engine::FileSystems registry;
    PixelTexture texture;
};

TEST_F(ScreenshotWrite, SavesTheEncodedBytesInTheFirstWritableFileSystem)
{
    registry.Add(laterWritable);
    registry.Add(readOnly);
    registry.Add(firstWritable);
    FakeImageLibrary library;
    library.written = ImageFileFormat::BMP;
    Engine::LogCapture capture;

    EXPECT_EQ(Engine::WriteScreenshot(&texture, ImageFileFormat::JPG, L"Screenshot_2017.3.5_9.7.3", library, registry),
              ScreenshotResult::Saved);

    EXPECT_EQ(library.asked, ImageFileFormat::JPG);
    EXPECT_FALSE(library.flipped);
    EXPECT_EQ(library.pixelBytes, 8u);
    EXPECT_EQ(library.width, 2u);
    const std::map<std::wstring, Bytes> expected{{L"Screenshot_2017.3.5_9.7.3.BMP", Bytes{'I', 'M', 'G'}}};
    EXPECT_EQ(firstWritable->files, expected);
    EXPECT_TRUE(laterWritable->files.empty());
    EXPECT_TRUE(readOnly->files.empty());
    EXPECT_TRUE(TestSupport::LogMessages(capture).empty());
}

TEST_F(ScreenshotWrite, ASecondShotInTheSameSecondReplacesTheFirst)
{
    registry.Add(firstWritable);
    FakeImageLibrary library;
    firstWritable->files[L"Screenshot_1.PNG"] = Bytes{'o', 'l', 'd'};
    EXPECT_EQ(Engine::WriteScreenshot(&texture, ImageFileFormat::PNG, L"Screenshot_1", library, registry),
              ScreenshotResult::Saved);
    EXPECT_EQ(firstWritable->files.size(), 1u);
    EXPECT_EQ(firstWritable->files[L"Screenshot_1.PNG"], (Bytes{'I', 'M', 'G'}));
}

TEST_F(ScreenshotWrite, EveryFailureIsLoggedAndWritesNothing)
{
    Engine::Texture2D unreadable;
    Engine::FileSystems onlyReadOnly;
    onlyReadOnly.Add(readOnly);
    registry.Add(firstWritable);
    FakeImageLibrary encodes;
    // The library as shipped has no codec and must not pass for one that wrote a file.
    Engine::ImageLibrary& noCodec = Engine::ImageLibrary::Instance();

    struct {
        const char* what;
        Engine::Texture2D* texture;
        Engine::ImageLibrary& library;
        const Engine::FileSystems& registry;
        ScreenshotResult result;
        const wchar_t* message;
    } cases[] = {
        {"no texture", nullptr, encodes, registry, ScreenshotResult::NoTexture,
         L"Engine::MyEngine::SaveScreenshot Shot not saved: no window render target texture!"},
        {"unreadable", &unreadable, encodes, registry, ScreenshotResult::NotReadable,
         L"Engine::MyEngine::SaveScreenshot Shot not saved: the pixels could not be read!"},
        {"no encoder", &texture, noCodec, registry, ScreenshotResult::NotEncoded,
         L"Engine::MyEngine::SaveScreenshot Shot not saved: the image could not be encoded!"},
        {"read-only", &texture, encodes, onlyReadOnly, ScreenshotResult::NotWritten,
         L"Engine::MyEngine::SaveScreenshot Shot not saved: no writable file system!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::LogCapture capture;
        EXPECT_EQ(Engine::WriteScreenshot(c.texture, ImageFileFormat::PNG, L"Shot", c.library, c.registry), c.result);
        EXPECT_EQ(TestSupport::LogMessages(capture), std::vector<std::wstring>{c.message});
        EXPECT_TRUE(firstWritable->files.empty());
        EXPECT_TRUE(readOnly->files.empty());
    }
}

} // namespace
