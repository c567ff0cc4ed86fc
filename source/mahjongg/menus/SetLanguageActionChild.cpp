/*
 * Loads a language name and an optional direction from a menu node, and on start asks the language
 * manager either for that language or for its neighbour.
 */
#include "mahjongg/menus/SetLanguageActionChild.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageManager.h"

namespace Menues {

bool SetLanguageActionChild::Load(const Engine::XML::Node& node)
{
    node.GetAttribute(m_language, L"LANGUAGE");
    std::wstring next;
    // Without the key m_next keeps its former value.
    if (node.GetAttribute(next, L"NEXT"))
        m_next = Engine::TriState::FromString(next);
    return true;
}

void SetLanguageActionChild::CopyFields(const SetLanguageActionChild& other)
{
    m_language = other.m_language;
    m_next = other.m_next;
}

void SetLanguageActionChild::doStart()
{
    Engine::LanguageManager* languages = Engine::MyEngine::Instance().GetLanguageManager();
    if (languages == nullptr)
        return;
    // A direction wins over a name: with NEXT set to TRUE or FALSE, m_language is not used.
    if (m_next == Engine::TriState::T_NONE)
        languages->RequestLanguage(m_language);
    else
        languages->NextLanguage(m_next == Engine::TriState::T_TRUE);
}

void SetLanguageActionChild::doStop() {}

} // namespace Menues
