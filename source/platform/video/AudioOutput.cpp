#include "platform/video/AudioOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace Platform::Video {
namespace {

constexpr int kBuffers = 16;

std::atomic<ALCdevice*> s_device{nullptr};
std::atomic<std::int32_t> s_loopbackFrequency{0};

} // namespace

void UseAudioDevice(void* device, std::int32_t loopbackFrequency)
{
    s_loopbackFrequency.store(device != nullptr ? loopbackFrequency : 0);
    s_device.store(static_cast<ALCdevice*>(device));
}

struct AudioOutput::Device {
    ALCdevice* device = nullptr;
    bool ownsDevice = false;
    ALCcontext* context = nullptr;
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;
    ALuint source = 0;
    ALuint buffers[kBuffers] = {};
    std::vector<ALuint> free;
    bool open = false;
    ALsizei rate = 0;
};

AudioOutput::AudioOutput(std::int32_t rate)
    : m_device(std::make_unique<Device>())
{
    Device& out = *m_device;
    out.rate = rate;
    // The sound back-end makes its context current for the whole process; this one is current
    // on this thread only.
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") != ALC_TRUE)
        return;
    out.setThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    if (out.setThreadContext == nullptr)
        return;
    out.device = s_device.load();
    const std::int32_t loopback = s_loopbackFrequency.load();
    if (out.device == nullptr) {
        out.device = alcOpenDevice(nullptr);
        out.ownsDevice = out.device != nullptr;
    }
    if (out.device == nullptr)
        return;
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_SHORT_SOFT,           ALC_FREQUENCY,   loopback,
                                         0};
    out.context = alcCreateContext(out.device, loopback > 0 ? loopbackAttributes : nullptr);
    if (out.context == nullptr || out.setThreadContext(out.context) != ALC_TRUE)
        return;
    alGetError();
    alGenSources(1, &out.source);
    alGenBuffers(kBuffers, out.buffers);
    if (alGetError() != AL_NO_ERROR)
        return;
    alSourcei(out.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(out.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    out.free.assign(out.buffers, out.buffers + kBuffers);
    out.open = true;
}

AudioOutput::~AudioOutput()
{
    Device& out = *m_device;
    if (out.context != nullptr && out.setThreadContext != nullptr) {
        out.setThreadContext(out.context);
        if (out.source != 0) {
            alSourceStop(out.source);
            alSourcei(out.source, AL_BUFFER, 0);
            alDeleteSources(1, &out.source);
        }
        if (out.buffers[0] != 0)
            alDeleteBuffers(kBuffers, out.buffers);
        out.setThreadContext(nullptr);
        alcDestroyContext(out.context);
    }
    if (out.ownsDevice)
        alcCloseDevice(out.device);
}

bool AudioOutput::IsOpen() const
{
    return m_device->open;
}

bool AudioOutput::HasRoom()
{
    Device& out = *m_device;
    if (!out.open)
        return false;
    ALint processed = 0;
    alGetSourcei(out.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(out.source, 1, &buffer);
        out.free.push_back(buffer);
    }
    return !out.free.empty();
}

void AudioOutput::Queue(std::span<const std::int16_t> samples)
{
    Device& out = *m_device;
    if (!out.open || out.free.empty() || samples.size() < 2)
        return;
    const ALuint buffer = out.free.back();
    out.free.pop_back();
    alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(), static_cast<ALsizei>(samples.size_bytes()),
                 out.rate);
    alSourceQueueBuffers(out.source, 1, &buffer);
    ALint state = AL_STOPPED;
    alGetSourcei(out.source, AL_SOURCE_STATE, &state);
    // Started with the first block, and again after running dry.
    if (state != AL_PLAYING)
        alSourcePlay(out.source);
}

bool AudioOutput::IsDrained()
{
    Device& out = *m_device;
    if (!out.open)
        return true;
    HasRoom();
    ALint queued = 0;
    alGetSourcei(out.source, AL_BUFFERS_QUEUED, &queued);
    return queued == 0;
}

void AudioOutput::SetVolume(std::int32_t volume)
{
    Device& out = *m_device;
    if (!out.open)
        return;
    const float gain = volume <= -10000 ? 0.0f : std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
    alSourcef(out.source, AL_GAIN, gain);
}

} // namespace Platform::Video
