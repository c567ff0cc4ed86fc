// The sound list and the sounds the game ships, played as the game plays them.

#include <gtest/gtest.h>
#include <mad.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "OALTestSupport.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/plugins/openal/CWaves.h"
#include "engine/plugins/openal/OALSound.h"
#include "engine/plugins/openal/OALStreamWave.h"
#include "engine/plugins/openal/OALWavebank.h"

namespace {

TestSupport::Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return TestSupport::Bytes(std::istreambuf_iterator<char>(in), {});
}

// A decoded sound as the loudest channel of each frame, from 0 to 1.
struct Decoded {
    std::uint32_t rate = 0;
    std::vector<double> frames;
};

// 16-bit PCM through the wave banks' own reader.
Decoded DecodeWav(const TestSupport::Bytes& file)
{
    CWaves reader;
    CWaves::Wave wave;
    Decoded sound;
    if (reader.ReadChunks(&wave, std::make_shared<Engine::FileBuffer>(TestSupport::Bytes(file))) != CWaves::OK ||
        wave.format.bitsPerSample != 16 || wave.format.channels == 0)
        return sound;
    sound.rate = wave.format.samplesPerSec;
    const std::size_t channels = wave.format.channels;
    const std::uint8_t* data = wave.contents->GetData() + wave.dataOffset;
    for (std::size_t frame = 0; (frame + 1) * channels * 2 <= wave.dataSize; ++frame) {
        double loudest = 0.0;
        for (std::size_t channel = 0; channel < channels; ++channel) {
            const std::size_t at = (frame * channels + channel) * 2;
            const auto value = static_cast<std::int16_t>(data[at] | (data[at + 1] << 8));
            loudest = std::max(loudest, std::abs(value / 32768.0));
        }
        sound.frames.push_back(loudest);
    }
    return sound;
}

// Every frame libmad makes of the file, as the streamed music plays it.
Decoded DecodeMp3(const TestSupport::Bytes& file)
{
    std::vector<unsigned char> data(file.begin(), file.end());
    data.resize(data.size() + MAD_BUFFER_GUARD, 0);
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    mad_stream_buffer(&stream, data.data(), data.size());
    Decoded sound;
    for (;;) {
        const unsigned char* const before = stream.next_frame;
        if (mad_frame_decode(&frame, &stream) != 0) {
            if (MAD_RECOVERABLE(stream.error) && stream.next_frame != before)
                continue;
            break;
        }
        mad_synth_frame(&synth, &frame);
        sound.rate = synth.pcm.samplerate;
        for (unsigned i = 0; i < synth.pcm.length; ++i) {
            double loudest = 0.0;
            for (unsigned channel = 0; channel < synth.pcm.channels; ++channel)
                loudest = std::max(loudest, std::abs(mad_f_todouble(synth.pcm.samples[channel][i])));
            sound.frames.push_back(loudest);
        }
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    return sound;
}

double Decibels(double level)
{
    return 20.0 * std::log10(std::max(level, 1e-9));
}

double Loudest(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last)
{
    return first == last ? 0.0 : *std::max_element(first, last);
}

class ContentSounds : public testing::Test, public OALTest::LoopbackFixture {
protected:
    // The content's files under the names the game looks for; the back-end started on the list
    // that "sounds.tload" names.
    ContentSounds()
    {
        const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
        AddFile(L"sounds.tload", ReadFile(content / "sounds.tload"));
        for (const auto& entry : std::filesystem::directory_iterator(content / "Sounds"))
            AddFile(L"Sounds\\" + entry.path().filename().wstring(), ReadFile(entry.path()));
        Engine::XML::NodeFile::Load(params.GetSoundParams(), L"sounds.tload");
        Restart();
    }
};

TEST_F(ContentSounds, TheGameCuesPlayAtTheStoredVolumes)
{
    ASSERT_TRUE(started);
    ASSERT_TRUE(sound->GetWavebank(L"SFX"));
    EXPECT_EQ(sound->GetDefaultWavebank(), sound->GetWavebank(L"SFX"));
    for (const wchar_t* name : {L"KLICK", L"MATCH", L"NO_MATCH", L"MIX", L"TIPP", L"UNDO", L"NO_MOVES", L"END_WIN",
                                L"LOSE", L"BRONZE", L"SILBER", L"GOLD", L"STAR"}) {
        SCOPED_TRACE(testing::Message() << name);
        const auto cue = sound->PlayCue(name, 0.0f, {}, 0).lock();
        ASSERT_TRUE(cue);
        EXPECT_FLOAT_EQ(cue->GetMixVolume(), 0.5f) << "sound volume 50, focused";
        const OALTest::Heard heard = OALTest::Listen(RenderWithUpdates(OALTest::kRate, 1024, [&] { return cue->IsStopped(); }));
        EXPECT_FALSE(heard.Silent());
        EXPECT_TRUE(cue->IsStopped());
    }
}

TEST_F(ContentSounds, TheMusicStreamsAndFallsSilentWithoutFocus)
{
    ASSERT_TRUE(started);
    const auto music = sound->PlayCue(L"MUSIC", 0.0f, {}, 0).lock();
    ASSERT_TRUE(music);
    EXPECT_TRUE(std::dynamic_pointer_cast<OpenAL::OALStreamWave>(music->GetCurrentWave()));

    const OALTest::Heard playing = OALTest::Listen(RenderWithUpdates(3 * OALTest::kRate, 1024, [] { return false; }));
    EXPECT_FALSE(playing.Silent());
    EXPECT_LT(playing.longestGap, OALTest::kRate / 4) << "no buffer ran dry";

    sound->SetFocus(false);
    Render(OALTest::kMixerDelay);
    EXPECT_TRUE(OALTest::Listen(RenderWithUpdates(OALTest::kRate / 2, 1024, [] { return false; })).Silent());
    EXPECT_TRUE(music->IsRunning()) << "silent, not stopped";
}

// Every file the sound list names, as the game reads it: a cue's wave is 50 to 600 ms long and
// peaks at -6 dBFS or below, a piece of music runs 2 to 3 minutes; each rises from silence and
// falls back into it (no click at the start, the end or, for music, the loop's seam).
TEST_F(ContentSounds, EveryNamedFileDecodesWithItsLengthAndLevel)
{
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    Engine::XML::Node list;
    ASSERT_TRUE(Engine::XML::NodeFile::Load(list, L"Sounds\\sounds.xml"));
    const Engine::XML::Node* params = list.GetChild(L"OPENAL_PARAMS");
    ASSERT_TRUE(params);
    // A cue's wave starts and ends on silence: its first and last half millisecond stay below
    // -30 dBFS. Music is framed by the codec's silent frames and a faint rustle of its own, so
    // its edges are where it is first and last heard (-40 dBFS): a piece that rises and falls
    // there stays below -24 dBFS for 3 ms; one cut off in its stride is far louder at once.
    struct Rule {
        double shortest;
        double longest;
        double loudestDb;
        double edgeSeconds;
        double edgeDb;
    };
    constexpr Rule kCue{0.05, 0.6, -6.0, 0.0005, -30.0};
    constexpr Rule kMusic{120.0, 180.0, -1.0, 0.003, -24.0};
    constexpr double kHeard = 0.01;
    int checked = 0;
    for (const Engine::XML::Node* bank : params->GetChildren(L"WAVE_BANK")) {
        for (const Engine::XML::Node* entry : bank->GetChildren(L"WAVE_ENTRY")) {
            std::wstring name;
            ASSERT_TRUE(entry->GetAttribute(name, L"FILE_NAME"));
            SCOPED_TRACE(testing::Message() << std::string(name.begin(), name.end()));
            std::replace(name.begin(), name.end(), L'\\', L'/');
            const std::filesystem::path path = content / name;
            const bool music = path.extension() == ".mp3";
            const Rule rule = music ? kMusic : kCue;
            const TestSupport::Bytes file = ReadFile(path);
            ASSERT_FALSE(file.empty()) << "missing";
            const Decoded sound = music ? DecodeMp3(file) : DecodeWav(file);
            ASSERT_GT(sound.rate, 0u) << "does not decode";
            const double seconds = static_cast<double>(sound.frames.size()) / sound.rate;
            EXPECT_GE(seconds, rule.shortest);
            EXPECT_LE(seconds, rule.longest);
            EXPECT_LE(Decibels(Loudest(sound.frames.begin(), sound.frames.end())), rule.loudestDb);

            const auto heard = [](double level) { return level >= kHeard; };
            auto first = sound.frames.begin();
            auto last = sound.frames.end();
            if (music) {
                first = std::find_if(sound.frames.begin(), sound.frames.end(), heard);
                last = std::find_if(sound.frames.rbegin(), sound.frames.rend(), heard).base();
                ASSERT_LT(first, last) << "silent";
            }
            const auto edge = static_cast<std::ptrdiff_t>(rule.edgeSeconds * sound.rate);
            ASSERT_GT(last - first, 2 * edge);
            EXPECT_LE(Decibels(Loudest(first, first + edge)), rule.edgeDb) << "a click at the start";
            EXPECT_LE(Decibels(Loudest(last - edge, last)), rule.edgeDb) << "a click at the end";
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "the list names no file";
}

} // namespace

