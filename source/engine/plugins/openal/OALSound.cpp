#include "engine/plugins/openal/OALSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <array>
#include <atomic>
#include <cmath>
#include <utility>

#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/sound/IGlobalSoundVariable.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/engine/sound/IWave.h"
#include "engine/engine/sound/SoundBaseParams.h"
#include "engine/plugins/openal/OALSoundCue.h"
#include "engine/plugins/openal/OALSoundCueWaveListToPlayEntry.h"
#include "engine/plugins/openal/OALSoundParams.h"
#include "engine/plugins/openal/OALWavebank.h"

namespace OpenAL {

namespace {

constinit Engine::LogSource s_log(L"OALSound", L"SOUND");
constinit std::atomic<float> s_streamBufferFactor{1.0f};

constexpr const wchar_t* kInitMethod = L"OpenAL::OALSound::Init";
constexpr const wchar_t* kLoadMethod = L"OpenAL::OALSound::load";

void Write(std::int32_t severity, std::int32_t detail, const wchar_t* method, const std::wstring& text)
{
    if (s_log.IsEnabled(severity, detail))
        Engine::Log(s_log, severity, detail).Get() << method << text;
}

using Vector = Engine::SoundVector;

Vector Subtract(const Vector& a, const Vector& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vector Cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

bool IsFinite(const Vector& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// False for a vector too short to give a direction.
bool Normalize(Vector& v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!std::isfinite(length) || length < 1e-6f)
        return false;
    for (float& component : v)
        component /= length;
    return true;
}

} // namespace

struct OALSound::Device {
    enum class Kind { DEFAULT, NAMED, LOOPBACK };

    Kind kind = Kind::DEFAULT;
    std::string name;
    ALCint frequency = 44100;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;

    void Close()
    {
        if (context != nullptr) {
            if (alcGetCurrentContext() == context)
                alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            context = nullptr;
        }
        if (device != nullptr) {
            alcCloseDevice(device);
            device = nullptr;
        }
        render = nullptr;
    }
};

OALSound::OALSound(Engine::MyEngine* engine, Engine::SoundBaseParams& baseParams)
    : Engine::ISound(L"OALSound", &baseParams)
    , m_engine(engine)
    , m_device(std::make_unique<Device>())
    , m_params(std::make_shared<OALSoundParams>())
    , m_registeredWith(&baseParams)
{
    baseParams.RegisterParams(m_params);
}

OALSound::~OALSound()
{
    {
        const std::lock_guard guard(GetLock());
        // The waves and cues delete their AL objects while the context is current.
        if (m_device->context != nullptr)
            alcMakeContextCurrent(m_device->context);
        m_defaultBank.reset();
        BankMap banks = std::move(m_banks);
        m_banks.clear();
        banks.clear();
        m_device->Close();
    }
    if (m_registeredWith != nullptr)
        m_registeredWith->UnregisterParams(m_params.get());
}

void OALSound::OnParamsReleased(Engine::SoundBaseParams& params)
{
    params.UnregisterParams(m_params.get());
    m_registeredWith = nullptr;
}

void OALSound::UseLoopbackDevice(std::int32_t frequency)
{
    const std::lock_guard guard(GetLock());
    m_device->kind = Device::Kind::LOOPBACK;
    m_device->frequency = frequency;
}

void OALSound::SelectDevice(const std::string& name)
{
    const std::lock_guard guard(GetLock());
    m_device->kind = Device::Kind::NAMED;
    m_device->name = name;
}

bool OALSound::RenderSamples(std::span<std::int16_t> frames)
{
    const std::lock_guard guard(GetLock());
    if (m_device->render == nullptr || m_device->device == nullptr)
        return false;
    m_device->render(m_device->device, frames.data(), static_cast<ALCsizei>(frames.size() / 2));
    return true;
}

bool OALSound::OpenDevice(bool report)
{
    Device& device = *m_device;
    if (device.kind == Device::Kind::LOOPBACK) {
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE) {
            const auto open =
                reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            device.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (open != nullptr && device.render != nullptr)
                device.device = open(nullptr);
        }
    } else {
        device.device = alcOpenDevice(device.kind == Device::Kind::NAMED ? device.name.c_str() : nullptr);
    }
    if (device.device == nullptr) {
        device.Close();
        if (report)
            Write(Engine::LogSeverity::ERR, Engine::LogLevel::L0, kInitMethod, L" alcOpenDevice Failed!");
        return false;
    }

    // No effect slots are used: without auxiliary sends each of the context's voices is smaller
    // (about 0.8 MB in all).
    const std::array<ALCint, 3> attributes = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    const std::array<ALCint, 9> loopbackAttributes = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY,
        device.frequency,         ALC_MAX_AUXILIARY_SENDS, 0, 0};
    device.context = alcCreateContext(
        device.device, device.kind == Device::Kind::LOOPBACK ? loopbackAttributes.data() : attributes.data());
    if (device.context == nullptr) {
        device.Close();
        if (report)
            Write(Engine::LogSeverity::ERR, Engine::LogLevel::L0, kInitMethod, L" alcCreateContext Failed!");
        return false;
    }
    m_sentListener.reset();
    if (alcMakeContextCurrent(device.context) != ALC_TRUE) {
        device.Close();
        if (report)
            Write(Engine::LogSeverity::ERR, Engine::LogLevel::L0, kInitMethod, L" alcMakeContextCurrent Failed!");
        return false;
    }
    if (report)
        Write(Engine::LogSeverity::INFO, Engine::LogLevel::L0, kInitMethod, L" OALSound Initialized!");
    return true;
}

void OALSound::PrepareInit()
{
    const std::lock_guard guard(GetLock());
    if (m_device->context == nullptr)
        m_openedAhead = OpenDevice(false);
}

bool OALSound::Init()
{
    const std::lock_guard guard(GetLock());
    if (std::exchange(m_openedAhead, false))
        Write(Engine::LogSeverity::INFO, Engine::LogLevel::L0, kInitMethod, L" OALSound Initialized!");
    else if (m_device->context != nullptr)
        return true;
    else if (!OpenDevice(true))
        return false;

    // A missing file, or a description that names none, leaves the list empty (the node
    // loader says so): the back-end then runs with no banks.
    Engine::XML::Node list;
    Engine::XML::NodeFile::LoadDescribed(list, GetParams().GetSoundParams());
    if (const Engine::XML::Node* params = list.GetChild(L"OPENAL_PARAMS"))
        return load(*params);
    Write(Engine::LogSeverity::WARN, Engine::LogLevel::L0, kInitMethod, L" OPENAL_PARAMS not found!");
    return true;
}

bool OALSound::load(const Engine::XML::Node& node)
{
    const std::lock_guard guard(GetLock());
    if (m_device->context == nullptr) {
        Write(Engine::LogSeverity::ERR, Engine::LogLevel::L0, kLoadMethod, L" no OpenAL Context found!");
        return false;
    }

    LoadMixers(node);

    const std::size_t bankCount = node.CountChildren(L"WAVE_BANK");
    for (std::size_t index = 0; index < bankCount; ++index) {
        const Engine::XML::Node* bankNode = node.GetNthChild(L"WAVE_BANK", index);
        if (bankNode == nullptr)
            continue;
        auto bank = std::make_shared<OALWavebank>(*this);
        bank->LoadBank(*bankNode);
        const std::wstring name = bank->GetName();
        if (m_banks.contains(name)) {
            Write(Engine::LogSeverity::WARN, Engine::LogLevel::L0, kLoadMethod,
                  L" OALWavebank " + name + L" already exists! SKIP loading");
            continue;
        }
        m_banks.emplace(name, bank);
        if (!m_defaultBank)
            m_defaultBank = bank;
        Write(Engine::LogSeverity::DBG, Engine::LogLevel::L2, kLoadMethod, L" OALWavebank \"" + name + L"\" created!");
    }

    std::wstring defaultBank;
    if (node.GetAttribute(defaultBank, L"DEFAULT_WAVEBANK")) {
        if (const auto found = m_banks.find(defaultBank); found != m_banks.end())
            m_defaultBank = found->second;
    }

    LoadGlobalVariables(node);
    LoadCueVariables(node);

    node.GetAttribute(m_focusVariable, L"FOCUS_VARIABLE");
    node.GetAttribute(m_soundVolumeVariable, L"SOUND_VOLUME_VARIABLE");
    node.GetAttribute(m_musicVolumeVariable, L"MUSIC_VOLUME_VARIABLE");
    float factor = GetStreamBufferFactor();
    if (node.GetAttribute(factor, L"BUFFER_N_SECONDS"))
        SetStreamBufferFactor(factor);

    SetSoundVolume(GetSoundVolume());
    SetMusicVolume(GetMusicVolume());
    const bool focused = m_engine == nullptr || m_engine->HasFocus();
    SetFocus(focused);
    return true;
}

void OALSound::Update(const float& elapsed)
{
    const std::lock_guard guard(GetLock());
    if (m_device->context != nullptr && m_sentListener != m_listenerState) {
        const ListenerState& state = m_listenerState;
        m_sentListener = state;
        alListener3f(AL_POSITION, state.position[0], state.position[1], state.position[2]);
        alListener3f(AL_VELOCITY, state.velocity[0], state.velocity[1], state.velocity[2]);
        const std::array<ALfloat, 6> orientation = {state.at[0], state.at[1], state.at[2],
                                                    state.up[0], state.up[1], state.up[2]};
        alListenerfv(AL_ORIENTATION, orientation.data());
    }
    UpdateGlobalVariables(elapsed);
    for (const auto& [name, bank] : m_banks)
        bank->Update();
}

std::shared_ptr<Engine::ISoundCueWaveListToPlayEntry> OALSound::CreateWaveListEntry(const Engine::XML::Node& node)
{
    return std::make_shared<OALSoundCueWaveListToPlayEntry>(node);
}

void OALSound::SetListenerParams(const Engine::ListenerParams& params)
{
    const std::lock_guard guard(GetLock());
    Engine::ISound::SetListenerParams(params);
    if (IsFinite(params.Position))
        m_listenerState.position = params.Position;
    if (IsFinite(params.Velocity))
        m_listenerState.velocity = params.Velocity;
    Vector at = Subtract(params.Target, params.Position);
    if (!Normalize(at))
        return;
    Vector side = Cross(params.Up, at);
    if (!Normalize(side))
        return;
    m_listenerState.at = at;
    m_listenerState.up = Cross(at, side);
}

OALSound::ListenerState OALSound::GetListenerState() const
{
    const std::lock_guard guard(GetLock());
    return m_listenerState;
}

std::weak_ptr<Engine::ISoundCue> OALSound::PlayCue(const std::wstring& name, const float& delay,
                                                   const Engine::SoundVector&, std::int32_t)
{
    const std::lock_guard guard(GetLock());
    std::weak_ptr<Engine::ISoundCue> cue;
    if (m_defaultBank && m_defaultBank->PlayCue(name, delay, cue))
        return cue;
    for (const auto& [bankName, bank] : m_banks) {
        if (bank != m_defaultBank && bank->PlayCue(name, delay, cue))
            return cue;
    }
    return {};
}

std::weak_ptr<Engine::IWave> OALSound::PlayWave(const std::wstring& name, const float& delay, std::int32_t,
                                                std::int32_t)
{
    const std::lock_guard guard(GetLock());
    std::weak_ptr<Engine::IWave> wave;
    if (m_defaultBank && m_defaultBank->PlayWave(name, delay, wave))
        return wave;
    for (const auto& [bankName, bank] : m_banks) {
        if (bank != m_defaultBank && bank->PlayWave(name, delay, wave))
            return wave;
    }
    return {};
}

void OALSound::SetVariableNow(const std::wstring& name, float value)
{
    if (const std::shared_ptr<Engine::IGlobalSoundVariable> variable = GetGlobalVariable(name).lock())
        variable->SetValue(value, 0.0f, 0.0f);
}

void OALSound::SetSoundVolume(float volume)
{
    const std::lock_guard guard(GetLock());
    Engine::ISound::SetSoundVolume(volume);
    SetVariableNow(m_soundVolumeVariable, volume);
}

void OALSound::SetMusicVolume(float volume)
{
    const std::lock_guard guard(GetLock());
    Engine::ISound::SetMusicVolume(volume);
    SetVariableNow(m_musicVolumeVariable, volume);
}

void OALSound::SetFocus(const bool& focused)
{
    const std::lock_guard guard(GetLock());
    SetVariableNow(m_focusVariable, focused ? 100.0f : 0.0f);
}

void OALSound::PauseAll()
{
    const std::lock_guard guard(GetLock());
    for (const auto& [name, bank] : m_banks) {
        for (const std::shared_ptr<Engine::IWave>& wave : bank->GetActiveWaves())
            wave->Pause(true);
    }
}

void OALSound::ResumeAll()
{
    const std::lock_guard guard(GetLock());
    for (const auto& [name, bank] : m_banks) {
        for (const std::shared_ptr<Engine::IWave>& wave : bank->GetActiveWaves())
            wave->Pause(false);
    }
}

Engine::ISound::CueList OALSound::GetAllCues()
{
    const std::lock_guard guard(GetLock());
    CueList cues;
    for (const auto& [name, bank] : m_banks) {
        for (const std::shared_ptr<OALSoundCue>& cue : bank->GetActiveCues())
            cues.push_back(cue);
    }
    return cues;
}

std::shared_ptr<OALWavebank> OALSound::GetWavebank(const std::wstring& name) const
{
    const std::lock_guard guard(GetLock());
    const auto found = m_banks.find(name);
    return found == m_banks.end() ? nullptr : found->second;
}

std::shared_ptr<OALWavebank> OALSound::GetDefaultWavebank() const
{
    const std::lock_guard guard(GetLock());
    return m_defaultBank;
}

float OALSound::GetStreamBufferFactor()
{
    return s_streamBufferFactor.load(std::memory_order_relaxed);
}

void OALSound::SetStreamBufferFactor(float factor)
{
    s_streamBufferFactor.store(factor, std::memory_order_relaxed);
}

} // namespace OpenAL
