#include "engine/engine/text/LanguageManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/engine/foundation/IEnvironmentLookup.h"
#include "engine/engine/foundation/Node.h"

namespace Engine {

namespace {
const std::wstring kActiveLanguage = L"ACTIVE_LANGUAGE";
}

LanguageManager::LanguageManager() = default;
LanguageManager::~LanguageManager() = default;

bool LanguageManager::AddLanguage(const std::wstring& name)
{
    if (Get(name))
        return false;
    if (!Add(std::make_shared<Language>(name)))
        return false;
    // An empty pending name means that nothing waits, so a language named "" takes over nothing.
    if (!name.empty() && name == GetPendingLanguage())
        RequestLanguage(name);
    if (!GetActiveLanguage())
        SetActiveLanguage(name);
    return true;
}

bool LanguageManager::RequestLanguage(const std::wstring& name)
{
    {
        std::lock_guard guard(m_lock);
        m_pending.clear();
    }
    if (SetActiveLanguage(name))
        return true;
    std::lock_guard guard(m_lock);
    m_pending = name;
    return false;
}

bool LanguageManager::SetActiveLanguage(const std::wstring& name)
{
    const std::shared_ptr<Language> language = Get(name);
    if (!language)
        return false;
    std::shared_ptr<Language> old;
    {
        std::lock_guard guard(m_lock);
        old = std::exchange(m_active, language);
    }
    if (old) {
        old->SetActive(false);
        old->SignalActivation.emit(*old, false);
    }
    language->SetActive(true);
    language->SignalActivation.emit(*language, true);
    if (IEnvironmentLookup* environment = GetEnvironmentLookup())
        environment->SetVariable(L"LANGUAGE", name);
    LanguageChanged.emit(name);
    return true;
}

bool LanguageManager::NextLanguage(bool forward)
{
    const std::shared_ptr<Language> active = GetActiveLanguage();
    if (!active)
        return false;
    const std::vector<ItemPtr> languages = GetAll();
    const auto found = std::find(languages.begin(), languages.end(), active);
    if (found == languages.end())
        return false;
    const std::size_t count = languages.size();
    const std::size_t index = static_cast<std::size_t>(found - languages.begin());
    const std::size_t chosen = forward ? (index + 1) % count : (index + count - 1) % count;
    return RequestLanguage(languages[chosen]->GetName());
}

std::shared_ptr<Language> LanguageManager::GetActiveLanguage() const
{
    std::lock_guard guard(m_lock);
    return m_active;
}

std::wstring LanguageManager::GetActiveLanguageName() const
{
    const std::shared_ptr<Language> active = GetActiveLanguage();
    return active ? active->GetName() : std::wstring(kDefaultLanguage);
}

std::wstring LanguageManager::GetPendingLanguage() const
{
    std::lock_guard guard(m_lock);
    return m_pending;
}

void LanguageManager::LoadConfig(const XML::Node& node)
{
    const XML::Attribute* attribute = node.FindAttribute(kActiveLanguage);
    if (attribute == nullptr)
        return;
    const std::wstring name = attribute->GetText();
    {
        std::lock_guard guard(m_lock);
        m_pending = name;
    }
    SetActiveLanguage(name);
}

void LanguageManager::SaveConfig(XML::Node& node) const
{
    if (const std::shared_ptr<Language> active = GetActiveLanguage())
        node.AddAttribute(XML::Attribute(kActiveLanguage, active->GetName()));
}

} // namespace Engine
