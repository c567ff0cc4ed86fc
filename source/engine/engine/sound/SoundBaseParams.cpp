#include "engine/engine/sound/SoundBaseParams.h"

#include <algorithm>
#include <string>

namespace Engine {
namespace {

constexpr const wchar_t* kSoundParamsFile = L"SOUNDPARAMSFILE";

} // namespace

SoundBaseParams::SoundBaseParams() = default;
SoundBaseParams::~SoundBaseParams() = default;

void SoundBaseParams::Load(const XML::Node& node)
{
    const std::lock_guard guard(m_lock);
    if (const XML::Node* soundParams = node.GetChild(kSoundParamsFile))
        m_soundParams = *soundParams;
    bool use3D = GetUse3D();
    if (node.GetAttribute(use3D, L"USE_3D"))
        m_use3D.store(use3D, std::memory_order_relaxed);
    float volume = 0.0f;
    if (node.GetAttribute(volume, L"SOUND_VOLUME"))
        SetSoundVolume(volume);
    if (node.GetAttribute(volume, L"MUSIC_VOLUME"))
        SetMusicVolume(volume);
    for (const std::shared_ptr<Object>& params : m_registered) {
        if (const XML::Node* child = node.GetChild(params->GetName()))
            params->Load(*child);
    }
    m_lastNode = node;
}

void SoundBaseParams::Save(XML::Node& node) const
{
    const std::lock_guard guard(m_lock);
    if (!m_soundParams.IsEmpty(true)) {
        XML::Node soundParams = m_soundParams;
        soundParams.SetName(kSoundParamsFile);
        node.AddChild(std::move(soundParams));
    }
    node.AddAttribute(XML::Attribute(L"USE_3D", GetUse3D()));
    node.AddAttribute(XML::Attribute(L"SOUND_VOLUME", GetSoundVolume()));
    node.AddAttribute(XML::Attribute(L"MUSIC_VOLUME", GetMusicVolume()));
    for (const std::shared_ptr<Object>& params : m_registered) {
        XML::Node child(params->GetName());
        params->Save(child);
        node.AddChild(std::move(child));
    }
}

void SoundBaseParams::RegisterParams(const std::shared_ptr<Object>& params)
{
    if (!params)
        return;
    const std::lock_guard guard(m_lock);
    m_registered.push_back(params);
    if (const XML::Node* child = m_lastNode.GetChild(params->GetName()))
        params->Load(*child);
}

void SoundBaseParams::UnregisterParams(const Object* params)
{
    const std::lock_guard guard(m_lock);
    std::erase_if(m_registered, [&](const std::shared_ptr<Object>& entry) { return entry.get() == params; });
}

} // namespace Engine
