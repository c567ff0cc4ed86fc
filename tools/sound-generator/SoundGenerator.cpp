// Makes plain sine versions of a few of the game's sounds: the effects as 16-bit WAV files and
// eight seconds of music as an MP3 file, signals exact enough to check the sound path by ear or
// by measure. Usage: verdalune-soundgen <folder>. The game's own sounds are composed by
// scripts/make-sounds.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "support/SoundFixtures.h"

namespace {

constexpr std::uint32_t kRate = 22050;

// A note: a sine with a little of its octave, a 5 ms attack and an exponential decay.
void AddNote(std::vector<double>& mix, double start, double length, double frequency, double amplitude, double decay)
{
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    if (mix.size() < first + count)
        mix.resize(first + count, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = std::min(1.0, t / 0.005) * std::exp(-t / decay);
        const double phase = 2.0 * std::numbers::pi * frequency * t;
        mix[first + i] += amplitude * envelope * (std::sin(phase) + 0.25 * std::sin(2.0 * phase));
    }
}

std::vector<std::int16_t> ToSamples(const std::vector<double>& mix)
{
    std::vector<std::int16_t> samples;
    samples.reserve(mix.size());
    for (const double value : mix)
        samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0)));
    return samples;
}

double Note(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Two rising bell notes: a pair found.
std::vector<double> Match()
{
    std::vector<double> mix;
    AddNote(mix, 0.0, 0.4, Note(19), 0.35, 0.12);
    AddNote(mix, 0.08, 0.32, Note(24), 0.35, 0.10);
    return mix;
}

// Two low falling notes: the tiles do not match.
std::vector<double> NoMatch()
{
    std::vector<double> mix;
    AddNote(mix, 0.0, 0.3, Note(-17), 0.45, 0.09);
    AddNote(mix, 0.1, 0.2, Note(-20), 0.45, 0.06);
    return mix;
}

// A short tick.
std::vector<double> Klick()
{
    std::vector<double> mix;
    AddNote(mix, 0.0, 0.03, 2500.0, 0.4, 0.004);
    return mix;
}

// Eight seconds that loop: A minor, F, C and G, arpeggiated in eighth notes over a bass.
std::vector<double> Music()
{
    const int chords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};
    const int bass[4] = {-24, -28, -21, -26};
    const double eighth = 0.25;
    std::vector<double> mix;
    for (int bar = 0; bar < 4; ++bar) {
        const double barStart = bar * 2.0;
        AddNote(mix, barStart, 2.0, Note(bass[bar]), 0.22, 0.9);
        for (int step = 0; step < 8; ++step) {
            const int pitch = chords[bar][step % 3] + (step >= 3 && step < 6 ? 12 : 0);
            AddNote(mix, barStart + step * eighth, 0.5, Note(pitch), 0.12, 0.18);
        }
    }
    mix.resize(static_cast<std::size_t>(8.0 * kRate));
    return mix;
}

bool Write(const std::filesystem::path& path, const TestSupport::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: verdalune-soundgen <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    bool ok = Write(folder / "match.wav", TestSupport::WavFile(ToSamples(Match()), 1, kRate));
    ok = Write(folder / "no_match.wav", TestSupport::WavFile(ToSamples(NoMatch()), 1, kRate)) && ok;
    ok = Write(folder / "klick.wav", TestSupport::WavFile(ToSamples(Klick()), 1, kRate)) && ok;
    ok = Write(folder / "music.mp3", TestSupport::Mp3File(ToSamples(Music()), 1, kRate, 32)) && ok;
    return ok ? 0 : 1;
}
