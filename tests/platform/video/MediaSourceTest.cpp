#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/PathConversion.h"
#include "platform/video/FFmpegLibraries.h"
#include "platform/video/MediaSource.h"

namespace {

// Whether a shared object whose name holds the text is mapped into this process.
bool Mapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(name) != std::string::npos)
            return true;
    }
    return false;
}

std::unique_ptr<Platform::Video::MediaSource> OpenClip()
{
    Platform::Video::MediaSource::OpenResult result = Platform::Video::MediaSource::OpenResult::NOT_FOUND;
    auto source = Platform::Video::MediaSource::Open(
        Platform::Video::OpenFileReader(Platform::PosixToWindowsPath(VERDALUNE_INTRO_CLIP)), result);
    EXPECT_EQ(result, Platform::Video::MediaSource::OpenResult::OK);
    return source;
}

} // namespace

// The decoders and their dependencies are mapped while a clip is open and unmapped once the
// last source is gone; a later clip opens them again.
TEST(MediaSource, TheDecodingLibrariesAreClosedWhenTheLastSourceGoes)
{
    ASSERT_FALSE(Platform::Video::FFmpeg::IsLoaded());
    // The AddressSanitizer run preloads the libraries (scripts/sanitize), so they stay mapped
    // whatever the sources do; only the reference counting is left to check there.
    const bool preloaded = Mapped("libavcodec.so");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto first = OpenClip();
        auto second = OpenClip();
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(Mapped("libavcodec.so"));
        first.reset();
        EXPECT_TRUE(Platform::Video::FFmpeg::IsLoaded()) << "the second source still decodes";
        second.reset();
        EXPECT_FALSE(Platform::Video::FFmpeg::IsLoaded());
        if (!preloaded) {
            EXPECT_FALSE(Mapped("libavcodec.so"));
            EXPECT_FALSE(Mapped("libavformat.so"));
        }
    }
}
