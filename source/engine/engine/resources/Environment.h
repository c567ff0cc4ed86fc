#pragma once

#include <map>
#include <shared_mutex>
#include <string>

#include "engine/engine/foundation/IEnvironmentLookup.h"

namespace Engine {

namespace XML {
class Node;
}

// The engine's store of named text variables. Keys are case-sensitive. Read conditions and
// value scripts reach it through the process-wide lookup once the engine installs it; a text
// lookup that names no variable falls back to the text macros.
//
// Value scripts on a loop worker write while conditions on the main thread read, so every
// access takes the store's reader/writer lock.
class Environment final : public IEnvironmentLookup {
public:
    Environment() = default;
    // Uninstalls itself as the process-wide lookup when it still is one.
    ~Environment() override;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    void SetVariable(const std::wstring& key, const std::wstring& value) override;
    // False for the empty text and "0" only, so "false" and "00" read as true.
    bool GetBool(const std::wstring& key, bool& flag) const override;
    // A variable wins over a macro of the same name. A macro that needs an engine object that
    // is missing throws that getter's Engine::error.
    bool GetText(const std::wstring& key, std::wstring& text) const override;
    std::wstring ExpandTextMacros(const std::wstring& text) const override;

    // Applies the node's "VARIABLE" children (attributes "KEY" and "VALUE") in order. Which
    // children are read is decided before the first is applied, so a child's condition never
    // sees a variable set by an earlier one. A child without either attribute is skipped.
    void Load(const XML::Node& node);

private:
    mutable std::shared_mutex m_lock;
    std::map<std::wstring, std::wstring> m_variables;
};

} // namespace Engine
