/*
 * Reads a sound name from a menu node and hands it to the engine's sound object each time the
 * action child starts; stopping does nothing.
 */
#include "mahjongg/menus/PlaySoundActionChild.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/ISound.h"

namespace Menues {

bool PlaySoundActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    node.GetAttribute(m_sound, L"SOUND");
    return true;
}

void PlaySoundActionChild::CopyFields(const PlaySoundActionChild& other)
{
    m_sound = other.m_sound;
}

void PlaySoundActionChild::doStart()
{
    // Without a sound object the start passes silently.
    if (Engine::ISound* sound = Engine::MyEngine::Instance().GetSound())
        sound->Play(m_sound, 0.0f);
}

void PlaySoundActionChild::doStop() {}

} // namespace Menues
