/*
 * Plays one fully loaded wave on an AL source of its own and keeps the wave's flags in step with
 * the device. Init uploads the data and attaches the buffer to the source, and the Impl methods
 * pass play, pause, stop, volume and pitch on to it. Polling then compares the source's state with
 * the flags and emits a signal when they differ. The streamed wave builds on the same source,
 * flags and polling but manages its own buffers.
 */
#include "engine/plugins/openal/OALWave.h"

#include <AL/al.h>

#include "engine/plugins/openal/ALError.h"
#include "engine/plugins/openal/CWaves.h"
#include "engine/plugins/openal/OALSound.h"
#include "engine/plugins/openal/OALWavebank.h"

namespace OpenAL {

namespace {
std::int32_t LookUpEnum(const char* name)
{
    return alGetEnumValue(name);
}
} // namespace

OALWave::OALWave(OALWavebank& bank, const std::wstring& name)
    : Engine::IWave(name, &bank.GetSound())
    , m_bank(bank)
{
}

OALWave::~OALWave()
{
    // Clear after a failed Init, and after a derived class has released its AL objects itself, so
    // nothing is deleted twice.
    if (!m_initialised)
        return;
    if (m_source != kNone) {
        alDeleteSources(1, &m_source);
        ReportALError(L"OpenAL::OALWave::~OALWave");
    }
    if (m_buffer != kNone) {
        alDeleteBuffers(1, &m_buffer);
        ReportALError(L"OpenAL::OALWave::~OALWave");
    }
}

bool OALWave::Init(std::int32_t slot, const CWaves& waves, const WaveParams& params)
{
    static constexpr const wchar_t* kMethod = L"OpenAL::OALWave::Init";
    m_params = params;
    const CWaves::Wave* wave = waves.GetWave(slot);
    std::int32_t format = 0;
    // The format is resolved before any AL object exists, so returning here needs no cleanup.
    if (wave == nullptr || waves.GetALFormat(slot, &LookUpEnum, &format) != CWaves::OK)
        return false;

    // Serves every later step, since a name stays kNone until AL has generated it. The source is
    // deleted before the buffer because AL refuses to delete an attached buffer.
    const auto fail = [this] {
        if (m_source != kNone) {
            alDeleteSources(1, &m_source);
            ReportALError(kMethod);
            m_source = kNone;
        }
        if (m_buffer != kNone) {
            alDeleteBuffers(1, &m_buffer);
            ReportALError(kMethod);
            m_buffer = kNone;
        }
        return false;
    };

    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (ReportALError(kMethod))
        return fail();
    m_buffer = buffer;
    alBufferData(m_buffer, format, wave->data.data(), static_cast<ALsizei>(wave->dataSize),
                 static_cast<ALsizei>(wave->format.samplesPerSec));
    if (ReportALError(kMethod))
        return fail();
    ALuint source = 0;
    alGenSources(1, &source);
    if (ReportALError(kMethod))
        return fail();
    m_source = source;
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer));
    if (ReportALError(kMethod))
        return fail();
    m_initialised = true;
    return true;
}

bool OALWave::playImpl()
{
    if (m_source == kNone)
        return false;
    alSourcePlay(m_source);
    if (ReportALError(L"OpenAL::OALWave::playImpl"))
        return false;
    m_stopped = false;
    m_playing = true;
    return true;
}

void OALWave::pauseImpl(bool pause)
{
    if (m_source == kNone)
        return;
    if (pause)
        alSourcePause(m_source);
    else
        alSourcePlay(m_source);
    ReportALError(L"OpenAL::OALWave::pauseImpl");
}

bool OALWave::stopImpl()
{
    if (m_source == kNone || m_stopped)
        return false;
    alSourceStop(m_source);
    return !ReportALError(L"OpenAL::OALWave::stopImpl");
}

void OALWave::setVolumeImpl(float volume)
{
    if (m_source == kNone)
        return;
    alSourcef(m_source, AL_GAIN, (m_params.volumeOffset + volume) * m_params.volumeMultiplier);
    ReportALError(L"OpenAL::OALWave::setVolumeImpl");
}

void OALWave::setPitchImpl(float pitch)
{
    if (m_source == kNone)
        return;
    // The pitch argument is relative: 0 with offset 0 and multiplier 1 gives the AL pitch 1, the
    // original speed, while 0.5 gives 1.5.
    alSourcef(m_source, AL_PITCH, (pitch + 1.0f + m_params.pitchOffset) * m_params.pitchMultiplier);
    ReportALError(L"OpenAL::OALWave::setPitchImpl");
}

void OALWave::UpdateStates()
{
    const auto guard = LockSound();
    PollSourceState(L"OpenAL::OALWave::UpdateStates");
}

void OALWave::PollSourceState(const wchar_t* method)
{
    if (m_source != kNone) {
        ALint state = AL_INITIAL;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        ReportALError(method);
        // A source that was never started is still AL_INITIAL and must not count as ended, or a
        // wave made without being started would be dropped by its bank.
        if (state == AL_INITIAL || TakePausedOrPlaying(state))
            return;
    }
    // Keeps later polls of an ended wave from emitting Stopped again.
    if (!m_stopped)
        MarkEnded();
}

bool OALWave::TakePausedOrPlaying(std::int32_t state)
{
    if (state == AL_PAUSED) {
        // The signal goes out only when the flag changes, so polling a source that stays paused or
        // keeps playing is silent.
        if (m_paused <= 0) {
            m_paused = 1;
            Emit(Paused);
        }
    } else if (state == AL_PLAYING) {
        if (m_paused > 0) {
            m_paused = 0;
            Emit(Resumed);
        }
    } else {
        return false;
    }
    m_stopped = false;
    return true;
}

// The flags are set before the signal so that handlers already see the ended state. As m_paused
// stays above zero, a source later seen playing emits Resumed unless the flag was cleared before.
void OALWave::MarkEnded()
{
    m_stopped = true;
    m_playing = false;
    m_paused = 1;
    Emit(Stopped);
}

} // namespace OpenAL
