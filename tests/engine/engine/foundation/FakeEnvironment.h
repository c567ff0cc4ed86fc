#pragma once

#include <map>
#include <string>

#include "engine/engine/foundation/IEnvironmentLookup.h"

namespace Fake {

// Variables and macros that read conditions and value scripts see while it lives; counts the
// lookups.
class Environment : public Engine::IEnvironmentLookup {
public:
    Environment() { Engine::SetEnvironmentLookup(this); }
    ~Environment() override { Engine::SetEnvironmentLookup(nullptr); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    bool GetText(const std::wstring& key, std::wstring& text) const override
    {
        ++lookups;
        if (const auto variable = variables.find(key); variable != variables.end()) {
            text = variable->second;
            return true;
        }
        if (const auto macro = macros.find(key); macro != macros.end()) {
            text = macro->second;
            return true;
        }
        return false;
    }

    bool GetBool(const std::wstring& key, bool& flag) const override
    {
        ++lookups;
        const auto variable = variables.find(key);
        if (variable == variables.end())
            return false;
        flag = !(variable->second.empty() || variable->second == L"0");
        return true;
    }

    void SetVariable(const std::wstring& key, const std::wstring& value) override { variables[key] = value; }

    std::wstring ExpandTextMacros(const std::wstring& text) const override
    {
        const auto macro = macros.find(text);
        return macro != macros.end() ? macro->second : text;
    }

    std::map<std::wstring, std::wstring> variables;
    std::map<std::wstring, std::wstring> macros;
    mutable int lookups = 0;
};

} // namespace Fake
