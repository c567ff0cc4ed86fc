// The menu music heard in the running program: the executable on a folder with the music file
// and the sounds (no intro), OpenAL Soft's wave writer taking what the device plays, the
// window closed by its input script after 12 s. The WAV must hold sound in every 50 ms from the
// end of the one-second fade-in, past the music's 8-second loop point, to the close.
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace {

struct Wave {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    // The first channel, as values from -1 to 1.
    std::vector<double> samples;
};

std::uint32_t Little(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// 16-bit or 32-bit float PCM, plain or extensible; empty on anything else.
Wave ReadWave(const std::string& bytes)
{
    Wave wave;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return wave;
    std::uint16_t format = 0;
    std::uint16_t bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        // The writer leaves the sizes open while it runs; a data chunk goes to the end.
        std::size_t size = Little(bytes, at + 4, 4);
        if (id == "data" || at + 8 + size > bytes.size())
            size = bytes.size() - at - 8;
        if (id == "fmt " && size >= 16) {
            format = static_cast<std::uint16_t>(Little(bytes, at + 8, 2));
            wave.channels = static_cast<std::uint16_t>(Little(bytes, at + 10, 2));
            wave.rate = Little(bytes, at + 12, 4);
            bits = static_cast<std::uint16_t>(Little(bytes, at + 22, 2));
            if (format == 0xFFFE && size >= 26)
                format = static_cast<std::uint16_t>(Little(bytes, at + 32, 2));
        }
        if (id == "data" && wave.channels > 0) {
            const std::size_t frameBytes = std::size_t(wave.channels) * bits / 8;
            for (std::size_t frame = at + 8; frame + frameBytes <= at + 8 + size; frame += frameBytes) {
                if (format == 1 && bits == 16)
                    wave.samples.push_back(static_cast<std::int16_t>(Little(bytes, frame, 2)) / 32768.0);
                else if (format == 3 && bits == 32) {
                    float value = 0.0f;
                    const std::uint32_t raw = Little(bytes, frame, 4);
                    std::memcpy(&value, &raw, 4);
                    wave.samples.push_back(value);
                }
            }
        }
        at += 8 + size + (size & 1);
    }
    return wave;
}

TEST(ProgramSound, TheMenuMusicIsHeardPastItsLoopPoint)
{
    TestSupport::TempFolder folder;
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    for (const char* file : {"music.msc", "sounds.tload", "Sounds"})
        std::filesystem::copy(content / file, folder.Path() / file, std::filesystem::copy_options::recursive);
    const std::filesystem::path wavePath = folder.Path() / "sound.wav";
    folder.Write("alsoft.conf", "[general]\ndrivers=wave\nfrequency=44100\n[wave]\nfile=" + wavePath.string() + "\n");
    folder.Write("input.txt", "12000 CLOSE\n");
    folder.Write("run.sh", "cd '" + folder.Path().string() + "' && XDG_DATA_HOME='" + (folder.Path() / "data").string() +
                               "' VERDALUNE_INPUT_SCRIPT=input.txt SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=wave"
                               " ALSOFT_CONF=alsoft.conf timeout -s KILL 40 '" VERDALUNE_EXECUTABLE
                               "' > program.out 2>&1\n");
    const int status = std::system(("bash '" + (folder.Path() / "run.sh").string() + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << folder.Read("program.out");

    const Wave wave = ReadWave(folder.Read("sound.wav"));
    ASSERT_GT(wave.rate, 0u) << "no sound written";
    const double seconds = static_cast<double>(wave.samples.size()) / wave.rate;
    ASSERT_GT(seconds, 11.5);
    // The device opens before the game starts the music, which then fades in for a second:
    // from 2 s on, up to just before the close, no 50 ms are silent (below -60 dB). The loop
    // point itself dips to about -50 dB for a tenth of a second: the MP3's encoder delay and
    // padding, which the stream plays as they are.
    const std::size_t window = wave.rate / 20;
    int quiet = 0;
    double quietest = 1.0;
    for (std::size_t start = 2 * wave.rate; start + window <= std::size_t(11.0 * wave.rate); start += window) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += wave.samples[i] * wave.samples[i];
        const double rms = std::sqrt(sum / window);
        quietest = std::min(quietest, rms);
        if (rms < 0.001)
            ++quiet;
    }
    EXPECT_EQ(quiet, 0) << "quietest 50 ms: RMS " << quietest << folder.Read("program.out");
}

} // namespace
