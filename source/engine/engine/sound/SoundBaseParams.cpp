#include "engine/engine/sound/SoundBaseParams.h"

#include <set>
#include <string>

namespace Engine {

SoundBaseParams::SoundBaseParams()
    : m_settings(L"SOUND")
{
}

void SoundBaseParams::Load(const XML::Node& node)
{
    for (const XML::Attribute& attribute : node.GetAttributes()) {
        if (XML::Attribute* kept = m_settings.FindAttribute(attribute.GetName()))
            kept->SetText(attribute.GetText());
        else
            m_settings.AddAttribute(attribute);
    }
    std::set<std::wstring> replaced;
    for (const XML::Node& child : node.GetChildNodes()) {
        // An empty name would remove every child.
        if (!child.GetName().empty() && replaced.insert(child.GetName()).second)
            m_settings.RemoveChildren(child.GetName(), true);
        m_settings.AddChild(child);
    }
}

void SoundBaseParams::Save(XML::Node& node) const
{
    for (const XML::Attribute& attribute : m_settings.GetAttributes())
        node.AddAttribute(attribute);
    for (const XML::Node& child : m_settings.GetChildNodes())
        node.AddChild(child);
}

} // namespace Engine
