// The menu music heard in the running program: the executable on a folder with the bundled
// sounds (no intro) and an 8-second tone in place of the menu's piece, which runs minutes, OpenAL
// Soft's wave writer taking what the device plays, the window closed by its input script after 15 s. The WAV must hold sound in every 50 ms from the
// end of the one-second fade-in past the music's 8-second loop point to the close, but for at most
// 150 ms at the loop point.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/SoundFixtures.h"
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
    // A screen of the menus, whose music follows it.
    std::filesystem::copy_file(std::filesystem::path(VERDALUNE_TEST_MENUS_DIR) / ProgramRun::kBlankMenu,
                               folder.Path() / ProgramRun::kBlankMenu);
    const TestSupport::Bytes tone = TestSupport::Mp3File(TestSupport::Sine(8.0, 330.0, 0.3, 22050), 1, 22050, 32);
    ASSERT_FALSE(tone.empty());
    folder.Write("Sounds/music_menu.mp3", std::string(tone.begin(), tone.end()));
    const std::filesystem::path wavePath = folder.Path() / "sound.wav";
    folder.Write("alsoft.conf", "[general]\ndrivers=wave\nfrequency=44100\n[wave]\nfile=" + wavePath.string() + "\n");
    // The music plays on past its loop point, counted from the start's end.
    folder.Write("input.txt", "WAIT MAINLOOP\n12000 CLOSE\n");
    folder.Write("run.sh", "cd '" + folder.Path().string() + "' && XDG_DATA_HOME='" + (folder.Path() / "data").string() +
                               "' VERDALUNE_INPUT_SCRIPT=input.txt SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=wave"
                               " ALSOFT_CONF=alsoft.conf timeout -s KILL 40 '" VERDALUNE_EXECUTABLE
                               "' > program.out 2>&1\n");
    const int status = std::system(("bash '" + (folder.Path() / "run.sh").string() + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << folder.Read("program.out");

    const Wave wave = ReadWave(folder.Read("sound.wav"));
    ASSERT_GT(wave.rate, 0u) << "no sound written";
    const std::size_t window = wave.rate / 20;
    std::vector<double> levels;
    for (std::size_t start = 0; start + window <= wave.samples.size(); start += window) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += wave.samples[i] * wave.samples[i];
        levels.push_back(std::sqrt(sum / window));
    }
    // Silent is below -60 dB. The device opens before the game starts the music, which then
    // fades in for a second; from there to a second before the close no 50 ms are silent, but
    // for the loop point: there the stream starts again once the source has played out, after the
    // MP3's encoder padding, and up to 150 ms may fall silent.
    constexpr double kSilent = 0.001;
    constexpr double kMusicLength = 8.07;
    constexpr double kLoopGap = 0.15;
    const auto heard = std::find_if(levels.begin(), levels.end(), [](double level) { return level >= kSilent; });
    ASSERT_NE(heard, levels.end()) << "nothing heard";
    const std::size_t began = static_cast<std::size_t>(heard - levels.begin());
    const double loopPoint = began / 20.0 + kMusicLength;
    const std::size_t first = began + 20;
    const std::size_t last = levels.size() - 20;
    // Past the loop point.
    ASSERT_GT(last / 20.0, loopPoint + 1.0) << "the program ran " << levels.size() / 20.0 << " s";
    std::string silent;
    int silentAtTheLoop = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double at = i / 20.0;
        if (levels[i] >= kSilent)
            continue;
        if (at >= loopPoint - 0.2 && at <= loopPoint + 0.25)
            ++silentAtTheLoop;
        else
            silent += " " + std::to_string(at);
    }
    EXPECT_TRUE(silent.empty()) << "silent at (s):" << silent << "\n" << folder.Read("program.out");
    EXPECT_LE(silentAtTheLoop * 0.05, kLoopGap);
}

} // namespace
