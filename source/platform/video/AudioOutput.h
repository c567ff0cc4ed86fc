#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace Platform::Video {

// Streams 16-bit stereo sound to an OpenAL device through a context that is current only on
// the thread that made the output: the sound back-end's own context, current process-wide, is
// left alone. Every call comes from that one thread.
class AudioOutput {
public:
    // On the device SetAudioDevice chose, else on a default device opened here. IsOpen tells
    // whether that worked; a closed output takes and plays nothing.
    explicit AudioOutput(std::int32_t rate);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool IsOpen() const;
    // Takes back what has been played; true when a block can be queued now.
    bool HasRoom();
    // Queues a block (interleaved stereo) and keeps the source playing.
    void Queue(std::span<const std::int16_t> samples);
    // True once everything queued has been played.
    bool IsDrained();
    // Hundredths of a decibel, -10000 to 0.
    void SetVolume(std::int32_t volume);

private:
    struct Device;
    std::unique_ptr<Device> m_device;
};

// The device the next outputs use (DirectShow.h: SetAudioDevice).
void UseAudioDevice(void* device, std::int32_t loopbackFrequency);

} // namespace Platform::Video
