// MP3 files as a streamed wave plays them: decoded with libmad buffer by buffer into OpenAL
// buffers on a loopback device, until the decoder has nothing left.
#include <AL/al.h>

#include <memory>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/sound/SoundBaseParams.h"
#include "engine/plugins/openal/OALSound.h"
#include "engine/plugins/openal/OALStreamWave.h"
#include "engine/plugins/openal/OALWavebank.h"
#include "fuzz/FuzzTarget.h"

namespace {

// One device for the whole run: opening one per input would be most of the work.
struct Device {
    Device()
    {
        sound->UseLoopbackDevice(44100);
        Engine::XML::Node bank(L"WAVE_BANK");
        bank.AddAttribute(Engine::XML::Attribute(L"NAME", L"FUZZ"));
        Engine::XML::Node list(L"OPENAL_PARAMS");
        list.AddChild(bank);
        ready = sound->Init() && sound->load(list);
        alGenBuffers(1, &spare);
    }
    ~Device()
    {
        alDeleteBuffers(1, &spare);
    }

    Engine::SoundBaseParams params;
    std::shared_ptr<OpenAL::OALSound> sound = std::make_shared<OpenAL::OALSound>(nullptr, params);
    bool ready = false;
    ALuint spare = 0;
};

void Run(Fuzz::Bytes input)
{
    static Device device;
    Fuzz::Check(device.ready, "the loopback device opens");
    const Engine::FileBuffer file(std::vector<std::uint8_t>(input.begin(), input.end()));
    OpenAL::OALStreamWave stream(*device.sound->GetWavebank(L"FUZZ"), L"fuzz");
    if (!stream.Init({}, OpenAL::OALStreamWave::PadForDecoder(file)))
        return;
    while (stream.StreamBuffer(device.spare)) {
    }
}

const Fuzz::Registration kTarget{"mp3_stream", Run};

} // namespace
