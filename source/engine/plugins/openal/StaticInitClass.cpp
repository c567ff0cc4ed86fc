#include "engine/plugins/openal/StaticInitClass.h"

#include <memory>

#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/plugins/openal/OALSound.h"

namespace OpenAL {

StaticInitClass::StaticInitClass(Engine::MyEngine& engine)
    : m_engine(engine)
{
    Engine::SoundManager& sounds = *engine.GetSoundManager();
    m_sound = std::make_shared<OALSound>(&engine, sounds.GetBaseParams());
    sounds.InstallSound(m_sound);
}

StaticInitClass::~StaticInitClass()
{
    // A manager the engine has already dropped took the back-end with it.
    try {
        m_engine.GetSoundManager()->UninstallSound(m_sound);
    } catch (const Engine::error&) {
    }
}

} // namespace OpenAL
