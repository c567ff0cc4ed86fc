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
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"

namespace {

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
    ProgramRun::CaptureSound(folder);
    // The music plays on past its loop point, counted from the start's end.
    folder.Write("input.txt", "WAIT MAINLOOP\n12000 CLOSE\n");
    folder.Write("run.sh", "cd '" + folder.Path().string() + "' && XDG_DATA_HOME='" + (folder.Path() / "data").string() +
                               "' VERDALUNE_INPUT_SCRIPT=input.txt SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=wave"
                               " ALSOFT_CONF=alsoft.conf timeout -s KILL 40 '" VERDALUNE_EXECUTABLE
                               "' > program.out 2>&1\n");
    const int status = std::system(("bash '" + (folder.Path() / "run.sh").string() + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << folder.Read("program.out");

    const ProgramRun::Wave wave = ProgramRun::ReadWave(folder.Read("sound.wav"));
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
