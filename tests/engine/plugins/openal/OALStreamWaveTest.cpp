/*
 * Checks how MP3 files are streamed through OpenAL: sample conversion, the split of decoded sound
 * into buffers, refilling during play, the single stop at the end and how long a file's bytes stay
 * in memory. LoadMusic puts the file into a bank with one entry, and Stream makes a play from it.
 * Some tests pull buffers straight from the stream with StreamBuffer; others render the loopback
 * device and call Update, without which the queue is not refilled and runs dry.
 */
#include "engine/plugins/openal/OALStreamWave.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OALTestSupport.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/sound/IWave.h"
#include "engine/plugins/openal/OALSound.h"
#include "engine/plugins/openal/OALWavebank.h"

namespace {

using OALTest::Listen;
using OALTest::MakeNode;
using TestSupport::Mp3File;
using TestSupport::Sine;

// A sample of the half-scale tone, and the frames around a zero crossing that stay below it.
constexpr int kTone = 1000;
// At 44100 frames a second a half-scale 440 Hz sine moves by about 1000 a frame near zero, so it
// stays below kTone for about two frames. Four leaves some room for the encoder's changes.
constexpr int kZeroCrossing = 4;

class OALStreamWaveTest : public testing::Test, public OALTest::LoopbackFixture {
protected:
    // The file under "music.mp3" in a bank that streams it.
    void LoadMusic(TestSupport::Bytes mp3, OALTest::Attributes listAttributes = {})
    {
        ASSERT_TRUE(started);
        AddFile(L"music.mp3", std::move(mp3));
        ASSERT_TRUE(sound->load(
            MakeNode(L"OPENAL_PARAMS", listAttributes,
                     {MakeNode(L"WAVE_BANK", {{L"NAME", L"MUSIC"}},
                               {MakeNode(L"WAVE_ENTRY", {{L"NAME", L"music"}, {L"FILE_NAME", L"music.mp3"}})})})));
    }

    std::shared_ptr<OpenAL::OALStreamWave> Stream(float delay)
    {
        // Null when the play was refused or is not a stream. A negative delay makes the wave and
        // fills its queue without starting it, so a test can inspect it at rest; zero starts it at
        // once.
        return std::dynamic_pointer_cast<OpenAL::OALStreamWave>(sound->PlayWave(L"music", delay, 0, 0).lock());
    }

    static ALint BufferBytes(ALuint buffer)
    {
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        return size;
    }
};

// One output step is 8192 input units, which makes 1 << 28 full scale and turns 1 << 27 into
// 16384. Half a step is added before the division, so 4095 gives 0 and 4096 gives 1. (1 << 28) - 1
// would round to 32768 and is clipped to 32767. With the largest int, adding the half step in 32
// bits would overflow.
TEST_F(OALStreamWaveTest, SamplesBecomeSixteenBits)
{
    struct {
        std::int32_t sample;
        std::int16_t expected;
    } cases[] = {
        {(1 << 28) - 1, 32767}, {1 << 29, 32767},        {-(1 << 28), -32768}, {-(1 << 30), -32768},
        {0, 0},                 {1 << 27, 16384},        {4095, 0},            {4096, 1},
        {0x7FFFFFFF, 32767},    {-0x7FFFFFFF - 1, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(OpenAL::OALStreamWave::ConvertSample(c.sample), c.expected);
    }
}

TEST_F(OALStreamWaveTest, EveryBufferButTheLastHoldsMoreThanItsShare)
{
    // The limit in moreThan is half of BUFFER_N_SECONDS as 16-bit sound, because two buffers share
    // that time. Stereo with factor 1 gives 44100 * 2 bytes * 2 channels / 2 = 88200, and factor
    // 4.0 gives 352800. The five-second file is long enough to need a third buffer at that size.
    struct {
        const char* what;
        std::uint16_t channels;
        double seconds;
        const wchar_t* factor;
        ALint moreThan;
    } cases[] = {
        {"mono", 1, 3.0, L"1", 44100},
        {"stereo", 2, 3.0, L"1", 88200},
        {"stereo with four seconds per buffer", 2, 5.0, L"4.0", 352800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A bank whose name is already loaded is skipped, so without a new start the later cases
        // would still play the first case's MUSIC.
        Restart();
        LoadMusic(Mp3File(Sine(c.seconds, 440.0, 0.5, 44100, c.channels), c.channels, 44100, 128),
                  {{L"BUFFER_N_SECONDS", c.factor}});
        const auto stream = Stream(-1.0f);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->GetQueuedCount(), 2);

        std::vector<ALint> sizes = {BufferBytes(stream->GetBuffer(0)), BufferBytes(stream->GetBuffer(1))};
        ALuint spare = 0;
        alGenBuffers(1, &spare);
        // Goes on decoding where the two queued buffers ended, until StreamBuffer returns false at
        // the end of the file. The spare is never queued on a source, so it can be refilled on
        // each pass.
        while (stream->StreamBuffer(spare))
            sizes.push_back(BufferBytes(spare));
        alDeleteBuffers(1, &spare);

        ASSERT_GE(sizes.size(), 3u);
        ALint total = 0;
        for (std::size_t index = 0; index < sizes.size(); ++index) {
            total += sizes[index];
            if (index + 1 < sizes.size()) {
                EXPECT_GT(sizes[index], c.moreThan) << "buffer " << index;
            }
        }
        EXPECT_GE(total, static_cast<ALint>(c.seconds * 44100 * 2 * c.channels)) << "the whole file is decoded";
    }
}

TEST_F(OALStreamWaveTest, ABufferHoldsFramesOfOneFormatOnly)
{
    // Stereo frames, then mono ones: the first mono frame opens a buffer of its own.
    TestSupport::Bytes file = Mp3File(Sine(1.2, 440.0, 0.5, 44100, 2), 2, 44100, 128);
    // MP3 data is a run of frames that each carry their own header, so the two files joined end to
    // end decode as one stream that changes format midway.
    const TestSupport::Bytes mono = Mp3File(Sine(1.2, 440.0, 0.5, 44100, 1), 1, 44100, 64);
    file.insert(file.end(), mono.begin(), mono.end());
    LoadMusic(file);
    const auto stream = Stream(-1.0f);
    ASSERT_TRUE(stream);

    std::vector<ALint> channels;
    for (std::size_t index = 0; index < 2; ++index) {
        ALint count = 0;
        alGetBufferi(stream->GetBuffer(index), AL_CHANNELS, &count);
        channels.push_back(count);
    }
    ALuint spare = 0;
    alGenBuffers(1, &spare);
    while (stream->StreamBuffer(spare)) {
        ALint count = 0;
        alGetBufferi(spare, AL_CHANNELS, &count);
        channels.push_back(count);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
    alDeleteBuffers(1, &spare);

    EXPECT_EQ(channels, (std::vector<ALint>{2, 2, 2, 1, 1, 1})) << "each part a little over half a second";
}

TEST_F(OALStreamWaveTest, AWholeFilePlaysWithoutAGapAndStopsOnce)
{
    constexpr double kSeconds = 3.0;
    LoadMusic(Mp3File(Sine(kSeconds, 440.0, 0.5), 1, 44100, 64));
    const auto stream = Stream(0.0f);
    ASSERT_TRUE(stream);
    OALTest::StopCounter stops;
    stops.Watch(*stream);

    const std::vector<std::int16_t> left = RenderWithUpdates(5 * OALTest::kRate, 1024, [&] { return stops.count > 0; });
    // Loud enough to pass over the encoder's faint ringing before the tone starts.
    const OALTest::Heard heard = Listen(left, kTone);
    // Renders on after the first stop with a condition that never ends the loop, so that a second
    // stop notification would be counted.
    RenderWithUpdates(OALTest::kRate / 2, 1024, [] { return false; });

    EXPECT_EQ(stops.count, 1);
    EXPECT_TRUE(stream->IsStopped());
    EXPECT_LE(heard.longestGap, kZeroCrossing);
    EXPECT_NEAR(heard.Span(), kSeconds * OALTest::kRate, OALTest::kRate / 50);
    EXPECT_TRUE(sound->GetWavebank(L"MUSIC")->GetActiveWaves().empty()) << "the ended stream is dropped";
}

TEST_F(OALStreamWaveTest, AStreamThatRanDryGoesOnOnceRefilled)
{
    LoadMusic(Mp3File(Sine(4.0, 440.0, 0.5), 1, 44100, 64));
    const auto stream = Stream(0.0f);
    ASSERT_TRUE(stream);
    OALTest::StopCounter stops;
    stops.Watch(*stream);

    // Two seconds without an update: the two queued buffers (a little over a second) run out.
    const OALTest::Heard starved = Listen(Render(2 * OALTest::kRate));
    ASSERT_FALSE(starved.Silent());
    EXPECT_LT(starved.last, 3 * OALTest::kRate / 2);

    // OpenAL stops a source by itself when its queue runs out, just as it does at the end of a
    // file. The update has to tell the two apart: about three of the four seconds are still
    // undecoded, so it refills the queue and starts the source again without reporting a stop.
    sound->Update(2.0f);

    EXPECT_EQ(stops.count, 0);
    EXPECT_TRUE(stream->IsRunning());
    const OALTest::Heard resumed = Listen(Render(OALTest::kRate / 2), kTone);
    ASSERT_FALSE(resumed.Silent());
    EXPECT_LT(resumed.first, OALTest::kMixerDelay);
    EXPECT_LE(resumed.longestGap, kZeroCrossing);
}

TEST_F(OALStreamWaveTest, AFileWithNoSoundStopsAtTheFirstUpdateAfterPlay)
{
    // The repeated 0x55 holds no run of set bits that could mark an MP3 frame, so nothing decodes.
    // The empty queue must count as an end only once Play was called, and then only once over two
    // updates.
    LoadMusic(TestSupport::Bytes(4000, 0x55));
    const auto stream = Stream(-1.0f);
    ASSERT_TRUE(stream) << "made, with nothing queued";
    EXPECT_EQ(stream->GetQueuedCount(), 0);
    OALTest::StopCounter stops;
    stops.Watch(*stream);
    sound->Update(0.0f);
    EXPECT_EQ(stops.count, 0) << "not played yet";

    stream->Play(0.0f);
    sound->Update(0.0f);
    sound->Update(0.0f);

    EXPECT_EQ(stops.count, 1);
}

TEST_F(OALStreamWaveTest, APieceIsHeldByItsPlaysOnlyAndReadAgainByTheNext)
{
    LoadMusic(Mp3File(Sine(1.0, 440.0, 0.5), 1, 44100, 64));
    std::weak_ptr<const Engine::FileBuffer> bytes;
    {
        const auto first = Stream(0.0f);
        const auto second = Stream(0.0f);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetContents(), second->GetContents()) << "plays at once share the bytes";
        // A weak pointer, so the test itself does not keep the bytes alive. They can go only when
        // both plays are stopped, the local pointers have left the block and the update has
        // dropped the waves from the bank.
        bytes = first->GetContents();
        first->Stop();
        second->Stop();
    }
    sound->Update(0.0f);
    ASSERT_TRUE(sound->GetWavebank(L"MUSIC")->GetActiveWaves().empty());
    EXPECT_TRUE(bytes.expired()) << "the bank keeps no bytes of a piece that no play holds";

    const TestSupport::Bytes longer = Mp3File(Sine(2.0, 440.0, 0.5), 1, 44100, 64);
    AddFile(L"music.mp3", longer);
    auto again = Stream(0.0f);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->GetContents());
    EXPECT_EQ(again->GetContents()->GetSize(), longer.size() + OpenAL::OALStreamWave::kDecoderGuardBytes);
    EXPECT_EQ(again->GetQueuedCount(), 2);

    AddFile(L"music.mp3", {});
    {
        const auto sharing = Stream(0.0f);
        ASSERT_TRUE(sharing) << "the running play's bytes serve";
        EXPECT_EQ(sharing->GetContents(), again->GetContents());
        sharing->Stop();
    }
    // With the last holder of the old bytes gone, the next play has to read the file itself, finds
    // it empty and is refused.
    again->Stop();
    again.reset();
    sound->Update(0.0f);
    EXPECT_FALSE(Stream(-1.0f)) << "a file emptied since the bank was read";
}

TEST_F(OALStreamWaveTest, InitRefusesContentsWithoutFileBytes)
{
    ASSERT_TRUE(sound->load(MakeNode(L"OPENAL_PARAMS", {}, {MakeNode(L"WAVE_BANK", {{L"NAME", L"MUSIC"}})})));
    OpenAL::OALStreamWave stream(*sound->GetWavebank(L"MUSIC"), L"music");
    const Engine::FileBuffer nothing(std::vector<std::uint8_t>{});

    EXPECT_FALSE(stream.Init({}, nullptr));
    EXPECT_FALSE(stream.Init({}, OpenAL::OALStreamWave::PadForDecoder(nothing)));
    EXPECT_FALSE(stream.IsInitialised());
    EXPECT_EQ(stream.GetSource(), OpenAL::OALWave::kNone);
}

TEST(OALStreamWavePadding, BytesHeldElsewhereAreCopiedAndBytesHeldOnlyByTheCallerArePaddedInPlace)
{
    const std::vector<std::uint8_t> file{1, 2, 3};
    std::vector<std::uint8_t> padded = file;
    padded.resize(file.size() + OpenAL::OALStreamWave::kDecoderGuardBytes, 0);
    const auto bytesOf = [](const Engine::FileBuffer& buffer) {
        return std::vector<std::uint8_t>(buffer.GetBytes().begin(), buffer.GetBytes().end());
    };

    const auto held = std::make_shared<Engine::FileBuffer>(std::vector<std::uint8_t>(file));
    const std::shared_ptr<const Engine::FileBuffer> copy = OpenAL::OALStreamWave::PadForDecoder(held);
    ASSERT_TRUE(copy);
    EXPECT_EQ(bytesOf(*copy), padded);
    EXPECT_EQ(bytesOf(*held), file);

    auto own = std::make_shared<Engine::FileBuffer>(std::vector<std::uint8_t>(file));
    // A raw pointer remembers the address without adding an owner. Moving own leaves the callee as
    // the only holder, so the same buffer grows by the zeroed guard bytes; held above still has an
    // owner outside, so it is copied and keeps its three bytes.
    const Engine::FileBuffer* const ownBuffer = own.get();
    const std::shared_ptr<const Engine::FileBuffer> same = OpenAL::OALStreamWave::PadForDecoder(std::move(own));
    ASSERT_TRUE(same);
    EXPECT_EQ(same.get(), ownBuffer);
    EXPECT_EQ(bytesOf(*same), padded);
}

} // namespace
