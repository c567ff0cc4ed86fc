// Streaming a 44.1 kHz stereo 128 kbit/s MP3: decoding, converting to 16 bits and uploading the
// refilled buffers, per second of music. Budget: 20 ms of CPU per second.

#include <AL/al.h>

#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "engine/plugins/openal/OALStreamWave.h"

namespace {
constexpr double kMusicSeconds = 20.0;
constexpr double kBudgetMilliseconds = 20.0;
constexpr int kRounds = 3;
} // namespace

int main()
{
    const TestSupport::Bytes mp3 =
        TestSupport::Mp3File(TestSupport::Sine(kMusicSeconds, 440.0, 0.5, 44100, 2), 2, 44100, 128);
    OpenALBench::LoopbackBank bench(L"music.mp3", mp3, OpenALBench::Entry(L"music", L"music.mp3"));
    if (!bench.ok) {
        std::printf("openal stream: no loopback device\n");
        return 1;
    }

    double best = 1e9;
    std::size_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The two first buffers are decoded as the stream is made; the rest as refills would be.
        const double start = OpenALBench::ThreadCpuMs();
        const auto stream =
            std::dynamic_pointer_cast<OpenAL::OALStreamWave>(bench.sound->PlayWave(L"music", -1.0f, 0, 0).lock());
        if (!stream)
            return 1;
        ALuint spare = 0;
        alGenBuffers(1, &spare);
        while (stream->StreamBuffer(spare)) {
        }
        const double elapsed = OpenALBench::ThreadCpuMs() - start;
        alDeleteBuffers(1, &spare);
        best = std::min(best, elapsed);
        stream->Stop();
        bench.sound->Update(0.0f);
        bytes = mp3.size();
    }

    const double perSecond = best / kMusicSeconds;
    std::printf("openal stream: %.0f s of 44.1 kHz stereo 128 kbit/s MP3 (%zu bytes): %.2f ms of CPU per second of "
                "music (budget %.0f ms)\n",
                kMusicSeconds, bytes, perSecond, kBudgetMilliseconds);
    return perSecond <= kBudgetMilliseconds ? 0 : 1;
}
