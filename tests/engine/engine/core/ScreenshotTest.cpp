/*
 * Follows a screenshot from its name to the stored file. WriteScreenshot reads the texture's
 * pixels, has an image library encode them and stores the result in a file system from the
 * registry, under the given name plus the extension of the written format. A fake library records
 * what it was handed and memory file systems keep what was stored, so the checks need neither a
 * disk nor a graphics device.
 */
#include "engine/engine/core/Screenshot.h"

#include <gtest/gtest.h>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "support/CpuTexture2D.h"
#include "support/LogLines.h"

namespace {

using CoreTest::Bytes;
using CoreTest::MemoryFileSystem;
using Engine::ImageFileFormat;
using Engine::ScreenshotResult;

// The third and the last value of the time do not show in the name: {2017, 3, 0, 5, 9, 7, 3, 999}
// gives 2017.3.5_9.7.3. Two shots within one second therefore share a name.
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
        // GetLocalTime then returns this time, so the expected names do not depend on when the
        // test runs.
        clock.SetLocalTime(c.time);
        EXPECT_EQ(Engine::MakeScreenshotFileName(Platform::GetLocalTime()), c.name);
    }
}

TEST(Screenshot, ExtensionFollowsTheWrittenFormat)
{
    // BMP, JPG and DDS have extensions of their own; the other formats listed fall back to .PNG.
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

// Writes the format it is asked for, or one of its own when given.
class FakeImageLibrary final : public Engine::ImageLibrary {
public:
    Engine::EncodedImage EncodeImage(std::shared_ptr<Engine::FileBuffer>& pixels, const cml::vector2i& size,
                                     ImageFileFormat::Enumeration format, bool flipVertical) override
    {
        asked = format;
        flipped = flipVertical;
        // Copied before the reset below, which drops the caller's buffer through the reference.
        pixelBytes = Bytes(pixels->GetBytes().begin(), pixels->GetBytes().end());
        width = size[0];
        height = size[1];
        pixels.reset();
        return {std::make_shared<Engine::FileBuffer>(Bytes{'I', 'M', 'G'}), written.value_or(format), true};
    }

    std::optional<ImageFileFormat::Enumeration> written;
    ImageFileFormat::Enumeration asked = ImageFileFormat::AUTOMATIC;
    // Starts as true, so finding false afterwards proves that EncodeImage ran and was asked not to
    // flip.
    bool flipped = true;
    Bytes pixelBytes;
    int width = 0;
    int height = 0;
};

class ScreenshotWrite : public testing::Test {
protected:
    ScreenshotWrite()
    {
        // The log setting is shared by the whole process, so the destructor switches it off again.
        Engine::Log::SetConsoleCategory(L"ENGINE", true);
        // Two pixels in one row. The half green value tests rounding, and the zero alpha of the
        // second pixel tests what becomes of transparency.
        texture.Create(2, 1, {{1.0f, 0.5f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}});
    }
    ~ScreenshotWrite() override { Engine::Log::SetConsoleCategory(L"ENGINE", false); }

    std::shared_ptr<MemoryFileSystem> readOnly = MemoryFileSystem::Make(1, {}, true);
    std::shared_ptr<MemoryFileSystem> firstWritable = MemoryFileSystem::Make(2);
    std::shared_ptr<MemoryFileSystem> laterWritable = MemoryFileSystem::Make(3);
    Engine::FileSystems registry;
    TestSupport::CpuTexture2D texture;
};

TEST_F(ScreenshotWrite, SavesTheEncodedBytesInTheFirstWritableFileSystem)
{
    // Added as 3, 1, 2, while the file is expected in number 2: being added first does not decide
    // it, and the read-only number 1 is passed over.
    registry.Add(laterWritable);
    registry.Add(readOnly);
    registry.Add(firstWritable);
    FakeImageLibrary library;
    // The library is asked for JPG but reports BMP, so the file name below must end in .BMP.
    library.written = ImageFileFormat::BMP;
    Engine::LogCapture capture;

    EXPECT_EQ(Engine::WriteScreenshot(&texture, ImageFileFormat::JPG, L"Screenshot_2017.3.5_9.7.3", library, registry),
              ScreenshotResult::Saved);

    EXPECT_EQ(library.asked, ImageFileFormat::JPG);
    EXPECT_FALSE(library.flipped);
    // 0.5 becomes 128 (127.5 rounded up), and the second pixel's alpha of 0 arrives as 255: the
    // shot is saved opaque.
    EXPECT_EQ(library.pixelBytes, (Bytes{255, 128, 0, 255, 0, 0, 255, 0}));
    EXPECT_EQ(library.width, 2);
    EXPECT_EQ(library.height, 1);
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
    // Checked before the lookup below, since operator[] on a map adds a missing key.
    EXPECT_EQ(firstWritable->files.size(), 1u);
    EXPECT_EQ(firstWritable->files[L"Screenshot_1.PNG"], (Bytes{'I', 'M', 'G'}));
}

TEST_F(ScreenshotWrite, EveryFailureIsLoggedAndWritesNothing)
{
    // Create is not called on this texture, so there are no pixels to read.
    TestSupport::CpuTexture2D unreadable;
    Engine::FileSystems onlyReadOnly;
    onlyReadOnly.Add(readOnly);
    registry.Add(firstWritable);
    FakeImageLibrary encodes;
    // The codec cannot write DDS: that must not pass for a file that was written.
    Engine::ImageLibrary& codec = Engine::ImageLibrary::Instance();

    // Each case fails at a later step than the one before: texture, pixels, encoding, writing.
    // What the earlier steps need is in place, so the result and message belong to that step
    // alone.
    struct {
        const char* what;
        Engine::Texture2D* texture;
        Engine::ImageLibrary& library;
        ImageFileFormat::Enumeration format;
        const Engine::FileSystems& registry;
        ScreenshotResult result;
        const wchar_t* message;
    } cases[] = {
        {"no texture", nullptr, encodes, ImageFileFormat::PNG, registry, ScreenshotResult::NoTexture,
         L"Engine::MyEngine::SaveScreenshot Shot not saved: no window render target texture!"},
        {"unreadable", &unreadable, encodes, ImageFileFormat::PNG, registry, ScreenshotResult::NotReadable,
         L"Engine::MyEngine::SaveScreenshot Shot not saved: the pixels could not be read!"},
        {"no encoder", &texture, codec, ImageFileFormat::DDS, registry, ScreenshotResult::NotEncoded,
         L"Engine::MyEngine::SaveScreenshot Shot not saved: the image could not be encoded!"},
        {"read-only", &texture, encodes, ImageFileFormat::PNG, onlyReadOnly, ScreenshotResult::NotWritten,
         L"Engine::MyEngine::SaveScreenshot Shot not saved: no writable file system!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so the list must hold that case's single message.
        Engine::LogCapture capture;
        EXPECT_EQ(Engine::WriteScreenshot(c.texture, c.format, L"Shot", c.library, c.registry), c.result);
        EXPECT_EQ(TestSupport::LogMessages(capture), std::vector<std::wstring>{c.message});
        EXPECT_TRUE(firstWritable->files.empty());
        EXPECT_TRUE(readOnly->files.empty());
    }
}

} // namespace
