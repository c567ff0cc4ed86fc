// Starting a 1 s WAV wave: a new AL buffer with the PCM uploaded, a new source, play. Budget:
// 1 ms per start.

#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "engine/engine/sound/IWave.h"

namespace {
constexpr int kStarts = 400;
// Stopped waves are dropped this often, well below the device's source limit.
constexpr int kBatch = 50;
constexpr double kBudgetMilliseconds = 1.0;
} // namespace

int main()
{
    const TestSupport::Bytes wav = TestSupport::WavFile(TestSupport::Sine(1.0, 440.0, 0.5, 44100, 2), 2, 44100);
    OpenALBench::LoopbackBank bench(L"one.wav", wav, OpenALBench::Entry(L"one", L"one.wav"));
    if (!bench.ok) {
        std::printf("openal wave start: no loopback device\n");
        return 1;
    }

    double total = 0.0;
    for (int started = 0; started < kStarts; started += kBatch) {
        std::shared_ptr<Engine::IWave> waves[kBatch];
        const double start = OpenALBench::ThreadCpuMs();
        for (auto& wave : waves)
            wave = bench.sound->PlayWave(L"one", 0.0f, 0, 0).lock();
        total += OpenALBench::ThreadCpuMs() - start;
        for (auto& wave : waves) {
            if (!wave)
                return 1;
            wave->Stop();
            wave.reset();
        }
        bench.sound->Update(0.0f);
    }

    const double perStart = total / kStarts;
    std::printf("openal wave start: 1 s stereo 16-bit WAV (%zu bytes): %.3f ms per start (budget %.0f ms)\n",
                wav.size(), perStart, kBudgetMilliseconds);
    return perStart <= kBudgetMilliseconds ? 0 : 1;
}
