// WAV files as a wave bank reads them: the chunks read, the data copied into a slot, and the
// OpenAL format looked up by name.
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine/resources/FileBuffer.h"
#include "engine/plugins/openal/CWaves.h"
#include "fuzz/FuzzTarget.h"

namespace {

std::int32_t KnowsEveryFormat(const char* name)
{
    return std::strncmp(name, "AL_FORMAT_", 10) == 0 ? 1 : 0;
}

void Run(Fuzz::Bytes input)
{
    const auto contents =
        std::make_shared<Engine::FileBuffer>(std::vector<std::uint8_t>(input.begin(), input.end()));
    CWaves waves;
    std::int32_t slot = -1;
    if (waves.LoadFromBuffer(contents, slot) != CWaves::OK)
        return;
    const CWaves::Wave* wave = waves.GetWave(slot);
    Fuzz::Check(wave != nullptr, "a loaded wave has a slot");
    Fuzz::Check(wave->data.size() == wave->dataSize, "the data copy has the data chunk's size");
    Fuzz::Check(std::uint64_t{wave->dataOffset} + wave->dataSize <= input.size(), "the data lies within the file");
    Fuzz::Check(std::memcmp(wave->data.data(), input.data() + wave->dataOffset, wave->dataSize) == 0,
                "the data is the file's data chunk");
    std::int32_t format = 0;
    waves.GetALFormat(slot, &KnowsEveryFormat, &format);
}

const Fuzz::Registration kTarget{"wave_file", Run};

} // namespace
