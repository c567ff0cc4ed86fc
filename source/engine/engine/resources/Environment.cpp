/*
 * Keeps variables in a map under a reader/writer lock and hands unmatched text lookups on to the
 * text macros. Loading goes through SetVariable, so the lock is taken anew for each variable and
 * readers may see a node half applied.
 */
#include "engine/engine/resources/Environment.h"

#include <mutex>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/TextMacros.h"

namespace Engine {

Environment::~Environment()
{
    // The check keeps the end of one store from removing another that has been installed since.
    if (GetEnvironmentLookup() == this)
        SetEnvironmentLookup(nullptr);
}

void Environment::SetVariable(const std::wstring& key, const std::wstring& value)
{
    std::unique_lock guard(m_lock);
    m_variables.insert_or_assign(key, value);
}

bool Environment::GetBool(const std::wstring& key, bool& flag) const
{
    std::shared_lock guard(m_lock);
    const auto variable = m_variables.find(key);
    // An unknown key leaves the caller's flag untouched, so a default set beforehand survives.
    if (variable == m_variables.end())
        return false;
    flag = !(variable->second.empty() || variable->second == L"0");
    return true;
}

bool Environment::GetText(const std::wstring& key, std::wstring& text) const
{
    {
        std::shared_lock guard(m_lock);
        // The text is copied while the lock is held, since a writer could replace the value right
        // after.
        if (const auto variable = m_variables.find(key); variable != m_variables.end()) {
            text = variable->second;
            return true;
        }
    }
    // Outside the lock: a macro reads other engine objects and may throw.
    return ExpandTextMacrosInto(text, key);
}

std::wstring Environment::ExpandTextMacros(const std::wstring& text) const
{
    return Engine::ExpandTextMacros(text);
}

void Environment::Load(const XML::Node& node)
{
    const std::vector<const XML::Node*> variables = node.GetChildren(L"VARIABLE");
    for (const XML::Node* variable : variables) {
        const XML::Attribute* key = variable->FindAttribute(L"KEY");
        const XML::Attribute* value = variable->FindAttribute(L"VALUE");
        // With a repeated key the later child wins.
        if (key != nullptr && value != nullptr)
            SetVariable(key->GetText(), value->GetText());
    }
}

} // namespace Engine
