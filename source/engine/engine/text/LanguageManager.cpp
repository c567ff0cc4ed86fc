#include "engine/engine/text/LanguageManager.h"

#include <optional>

#include "engine/engine/foundation/IEnvironmentLookup.h"
#include "engine/engine/foundation/Node.h"

namespace Engine {

namespace {
const std::wstring kActiveLanguage = L"ACTIVE_LANGUAGE";
}

LanguageManager::LanguageManager() = default;
LanguageManager::~LanguageManager() = default;

bool LanguageManager::Add(const ItemPtr& item)
{
    std::optional<std::wstring> activated;
    {
        std::lock_guard guard(m_lock);
        if (!BaseManagerSharedPtr::Add(item))
            return false;
        if (!m_pending.empty() && item->GetName() == m_pending)
            activated = Activate(item);
    }
    if (activated)
        LanguageChanged.emit(*activated);
    return true;
}

void LanguageManager::RequestLanguage(const std::wstring& name)
{
    std::optional<std::wstring> activated;
    {
        std::lock_guard guard(m_lock);
        if (const ItemPtr language = Get(name))
            activated = Activate(language);
        else
            m_pending = name;
    }
    if (activated)
        LanguageChanged.emit(*activated);
}

std::wstring LanguageManager::Activate(const std::shared_ptr<Language>& language)
{
    m_active = language;
    m_pending.clear();
    const std::wstring name = language->GetName();
    if (IEnvironmentLookup* environment = GetEnvironmentLookup())
        environment->SetVariable(L"LANGUAGE", name);
    return name;
}

std::shared_ptr<Language> LanguageManager::GetActiveLanguage() const
{
    std::lock_guard guard(m_lock);
    return m_active;
}

std::wstring LanguageManager::GetPendingLanguage() const
{
    std::lock_guard guard(m_lock);
    return m_pending;
}

void LanguageManager::LoadConfig(const XML::Node& node)
{
    std::wstring name;
    if (node.GetAttribute(name, kActiveLanguage))
        RequestLanguage(name);
}

void LanguageManager::SaveConfig(XML::Node& node) const
{
    const std::shared_ptr<Language> active = GetActiveLanguage();
    if (active)
        node.AddAttribute(XML::Attribute(kActiveLanguage, active->GetName()));
}

} // namespace Engine
