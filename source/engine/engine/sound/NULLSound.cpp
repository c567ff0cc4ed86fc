#include "engine/engine/sound/NULLSound.h"

#include "engine/engine/sound/ISoundCuePrefab.h"
#include "engine/engine/sound/NULLSoundCue.h"
#include "engine/engine/sound/NULLWave.h"

namespace NullS {

NULLSound::NULLSound(Engine::SoundBaseParams* params)
    : Engine::ISound(L"NULLSOUND", params)
    , m_defaultPrefab(std::make_shared<Engine::ISoundCuePrefab>())
{
}

NULLSound::~NULLSound() = default;

std::weak_ptr<Engine::ISoundCue> NULLSound::PlayCue(const std::wstring&, const float&, const Engine::SoundVector&,
                                                    std::int32_t)
{
    const std::lock_guard guard(GetLock());
    return std::make_shared<NULLSoundCue>(*this, m_defaultPrefab);
}

std::weak_ptr<Engine::IWave> NULLSound::PlayWave(const std::wstring&, const float&, std::int32_t, std::int32_t)
{
    const std::lock_guard guard(GetLock());
    return std::make_shared<NULLWave>(this);
}

} // namespace NullS
